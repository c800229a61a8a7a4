#pragma once

#include <cstdint>

class MetaPackage;

// Checked access to the entries of a package held through the game library: an entry is
// answered only when the handle's package is loaded and the entry's object is of the class
// the caller expects, so a package whose entries are not what its reader takes gives null
// (or false) instead of an object of the wrong class.
class PackageEntries {
public:
    // Type ids of the entries the song catalogue's readers take.
    static constexpr int kInt32 = 5;

    // The object of entry `index` when it is of class `typeId` (read inline or referenced);
    // null otherwise.
    static void* Get(const MetaPackage* handle, int index, int typeId);
    template <class T> static T* Get(const MetaPackage* handle, int index) {
        return static_cast<T*>(Get(handle, index, T::kTypeId));
    }
    // The integer of an int32 entry; false (value left alone) for any other entry.
    static bool GetInt(const MetaPackage* handle, int index, int32_t& value);
    // The number of entries of the held, loaded package; 0 otherwise.
    static int32_t Count(const MetaPackage* handle);
};
