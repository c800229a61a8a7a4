/*
 * Keeps a process-wide table of package buffer ranges sorted by start address, so the package
 * holding any pointer is found by binary search. The first Register hands ObjectManager hooks that
 * send owner lookups to FindOwner and delete requests to the owning package's DeleteRequest.
 * UnloadAll walks a snapshot because each Unload changes the table.
 */
#include "framework/PackageRegistry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/ObjectManager.h"
#include "framework/Package.h"

namespace {

struct Span {
    uintptr_t start;
    uintptr_t end; // one past the last byte
    Package* package;
};

// Never destroyed: packages that live in static storage may unload during exit, after
// a table destroyed at exit would already be gone.
std::vector<Span>& Spans() {
    static auto* spans = new std::vector<Span>();
    return *spans;
}

Package* OwnerHook(const void* p) {
    return PackageRegistry::FindOwner(p);
}

bool DeleteRequestHook(Package* owner, const void* p) {
    return owner->DeleteRequest(p);
}

// Static storage keeps the pointer given to SetOwnershipHooks valid for the whole run.
const ObjectManager::OwnershipHooks kHooks = {&OwnerHook, &DeleteRequestHook};

void InstallHooks() {
    static bool installed = false;
    if (!installed) {
        ObjectManager::SetOwnershipHooks(&kHooks);
        installed = true;
    }
}

} // namespace

void PackageRegistry::Register(Package* package) {
    InstallHooks();
    const auto start = reinterpret_cast<uintptr_t>(package->GetBuffer());
    const Span span{start, start + static_cast<uintptr_t>(package->GetBufferSize()), package};
    auto& spans = Spans();
    // Inserting at the lower bound keeps the starts ascending; a zero-size buffer gives start ==
    // end, so FindOwner never matches it.
    auto at = std::lower_bound(spans.begin(), spans.end(), start,
                               [](const Span& s, uintptr_t value) { return s.start < value; });
    spans.insert(at, span);
}

void PackageRegistry::Unregister(Package* package) {
    auto& spans = Spans();
    // Searching from the back erases only the last span of a package that was registered twice.
    for (auto it = spans.end(); it != spans.begin();) {
        --it;
        if (it->package == package) {
            spans.erase(it);
            return;
        }
    }
}

Package* PackageRegistry::FindOwner(const void* p) {
    if (p == nullptr) {
        return nullptr;
    }
    const auto address = reinterpret_cast<uintptr_t>(p);
    const auto& spans = Spans();
    // The last span that starts at or before the address.
    auto it = std::upper_bound(spans.begin(), spans.end(), address,
                               [](uintptr_t value, const Span& s) { return value < s.start; });
    if (it == spans.begin()) {
        return nullptr;
    }
    --it;
    // Example: spans at 0x1000 (size 0x100) and 0x2000; for 0x1080 the upper bound is the 0x2000
    // span, one step back is 0x1000, and 0x1080 < 0x1100 gives its package, while 0x1180 gives
    // null.
    return address < it->end ? it->package : nullptr;
}

int32_t PackageRegistry::GetCount() {
    return static_cast<int32_t>(Spans().size());
}

bool PackageRegistry::IsRegistered(const Package* package) {
    for (const Span& s : Spans()) {
        if (s.package == package) {
            return true;
        }
    }
    return false;
}

Package* PackageRegistry::GetAt(int32_t index) {
    const auto& spans = Spans();
    return index >= 0 && static_cast<size_t>(index) < spans.size()
               ? spans[static_cast<size_t>(index)].package
               : nullptr;
}

void PackageRegistry::UnloadAll() {
    // A copy of the list: each unload takes its package out of the table.
    std::vector<Package*> packages;
    for (const Span& s : Spans()) {
        packages.push_back(s.package);
    }
    for (Package* package : packages) {
        // Skips any package that an earlier unload already took out.
        if (IsRegistered(package)) {
            package->Unload();
        }
    }
}
