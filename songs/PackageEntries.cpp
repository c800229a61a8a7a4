/*
 * Gates every package read through Get, which checks the handle, that the package is loaded, the
 * index range and the entry's class before handing out the entry's storage; GetInt and Count build
 * on the same loaded-package lookup.
 */
#include "songs/PackageEntries.h"

#include "framework/EntryReads.h"
#include "framework/Package.h"
#include "songs/MetaPackage.h"

namespace {

Package* LoadedPackage(const MetaPackage* handle) {
    // A null handle and a package that is not loaded both count as no package.
    Package* package = handle != nullptr ? handle->GetPackage() : nullptr;
    return package != nullptr && package->IsLoaded() ? package : nullptr;
}

} // namespace

void* PackageEntries::Get(const MetaPackage* handle, int index, int typeId) {
    Package* package = LoadedPackage(handle);
    // The read is noted before any check, so lookups that fail are noted too, even with a null
    // package.
    EntryReads::Note(package, index, typeId, true);
    if (package == nullptr || index < 0 || index >= package->GetEntryCount() ||
        package->GetEntryKind(index) != typeId) {
        return nullptr;
    }
    return package->GetEntryPoint(index);
}

bool PackageEntries::GetInt(const MetaPackage* handle, int index, int32_t& value) {
    const auto* cell = static_cast<const int32_t*>(Get(handle, index, kInt32));
    if (cell == nullptr) {
        return false;
    }
    // The value is written only on success.
    value = *cell;
    return true;
}

int32_t PackageEntries::Count(const MetaPackage* handle) {
    Package* package = LoadedPackage(handle);
    return package != nullptr ? package->GetEntryCount() : 0;
}
