/*
 * Resolves package entries from a given package or, for an identifier, through the one catalogue
 * held in a file-scope pointer. A lookup that finds nothing gives null, which the int reads turn
 * into 0.
 */
#include "framework/EntryPoint.h"

#include "framework/Package.h"

namespace {
PreLoadedPackageSource* gSource = nullptr;
} // namespace

void EntryPoint::SetPackageSource(PreLoadedPackageSource* source) {
    gSource = source;
}

PreLoadedPackageSource* EntryPoint::GetPackageSource() {
    return gSource;
}

void* EntryPoint::GetEntry(Package* package, int index) {
    return package == nullptr ? nullptr : package->GetEntryPoint(index);
}

void* EntryPoint::GetEntry(PackageId id, int index) {
    // A missing catalogue and an unknown identifier both end in null.
    return gSource == nullptr ? nullptr : GetEntry(gSource->GetPreLoadedPackage(id), index);
}

int32_t EntryPoint::GetInt(Package* package, int index) {
    const auto* cell = static_cast<const int32_t*>(GetEntry(package, index));
    return cell == nullptr ? 0 : *cell;
}

int32_t EntryPoint::GetInt(PackageId id, int index) {
    const auto* cell = static_cast<const int32_t*>(GetEntry(id, index));
    return cell == nullptr ? 0 : *cell;
}
