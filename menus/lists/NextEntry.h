#pragma once

#include "framework/Package.h"
#include "game/PackageEntries.h"

// The package's next entry in stream order (the cursor moves on either way, so the entries a
// subclass reads after it keep their places), when it holds an object of class T; null
// otherwise, or without a loaded package.
template <class T> T* TakeNextEntry(Package* package) {
    if (package == nullptr || !package->IsLoaded()) {
        return nullptr;
    }
    void* next = package->GetEntryPoint(-1);
    if (next == nullptr) {
        return nullptr;
    }
    for (int32_t i = 0; i < package->GetEntryCount(); ++i) {
        if (package->GetEntryPoint(i) == next) {
            return PackageEntries::As<T>(package, i);
        }
    }
    return nullptr;
}
