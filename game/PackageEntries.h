#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/EntryReads.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"

// Entry points of a package taken only when they hold an object of the expected class (or a
// class derived from it, by the type table's base ids): a package whose entry holds something
// else, or nothing, gives null instead of an object of the wrong kind. The game reads screens,
// popups and fonts through these, so that a wrong or damaged package cannot make it use an
// integer cell as a component.
namespace PackageEntries {

inline void* OfType(Package* package, int32_t index, int typeId) {
    EntryReads::Note(package, index, typeId, false);
    if (package == nullptr || !package->IsLoaded() || index < 0 ||
        index >= package->GetEntryCount()) {
        return nullptr;
    }
    const int kind = package->GetEntryKind(index);
    if (kind <= 0 || !TypeTable::IsKindOf(kind, typeId)) {
        return nullptr;
    }
    return package->GetEntryPoint(index);
}

template <class T> T* As(Package* package, int32_t index, int typeId = T::kTypeId) {
    return static_cast<T*>(OfType(package, index, typeId));
}

// The same for a package the game library holds loaded (null when nobody holds it).
template <class T> T* As(PackageId id, int32_t index, int typeId = T::kTypeId) {
    PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
    Package* package = source != nullptr ? source->GetPreLoadedPackage(id) : nullptr;
    if (package == nullptr && EntryReads::IsOn()) {
        // Not held loaded: noted by the library entry of its id (bits 15-29).
        EntryReads::NoteEntry(static_cast<int32_t>((static_cast<uint32_t>(id) & 0x3fffffffu) >> 15),
                              index, typeId, false);
    }
    return As<T>(package, index, typeId);
}

} // namespace PackageEntries
