/*
 * Holds the folder that sound file names are resolved against, in a function-local static built on
 * first use. The base sound implementation creates and owns a data blob and a data source. It also
 * reads a file name from a package record and prefixes that folder.
 */
#include "audio/BaseSound.h"

#include <vector>

#include "audio/OggBlob.h"
#include "audio/SoundDataSource.h"
#include "framework/ObjectManager.h"
#include "framework/Package.h"

namespace {

String& ResourceFolder() {
    static String folder;
    return folder;
}

} // namespace

namespace SoundFiles {
void SetResourceFolder(String const& folder) {
    ResourceFolder() = folder;
}
String const& GetResourceFolder() {
    return ResourceFolder();
}
} // namespace SoundFiles

BaseSoundImp::BaseSoundImp() : mBlob(new OggBlob) {}

BaseSoundImp::~BaseSoundImp() {
    if (mBlob != nullptr) {
        SafeRelease(mBlob);
    }
    delete mSource;
    mSource = nullptr;
}

// The record is an int16 unit count followed by that many 16-bit units. Example: a count of 3
// reads 6 bytes into a 4-unit buffer whose last unit stays zero. A negative count or a short read
// fails the load.
bool BaseSoundImp::ReadFileName(Package& package) {
    int16_t count = 0;
    package.SerializeBytes(&count, 2);
    if (package.IsReadFailing() || count < 0) {
        package.FailLoad();
        return false;
    }
    std::vector<char16_t> units(static_cast<size_t>(count) + 1, 0);
    package.SerializeBytes(units.data(), count * 2);
    if (package.IsReadFailing()) {
        package.FailLoad();
        return false;
    }
    units[static_cast<size_t>(count)] = 0;
    mFileName = SoundFiles::GetResourceFolder() + units.data();
    return true;
}

void BaseSoundImp::OnSerialize(Package& package) {
    ReadFileName(package);
}

// Passing the current blob again does not release it; otherwise the old blob is released and the
// new one is owned.
void BaseSoundImp::SetDataBlob(OggBlob* blob) {
    if (mBlob != blob && mBlob != nullptr) {
        SafeRelease(mBlob);
    }
    mBlob = blob;
}
