#include "gameplay/hud/HudEntries.h"

#include <cstdio>

#include "framework/Package.h"
#include "game/PackageEntries.h"

namespace HudEntries {

bool Check(const char* piece, PackageId id, std::initializer_list<Span> spans) {
    PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
    return Check(piece, source != nullptr ? source->GetPreLoadedPackage(id) : nullptr, id, spans);
}

bool Check(const char* piece, Package* package, PackageId id, std::initializer_list<Span> spans) {
    const auto hex = static_cast<unsigned>(id);
    if (package == nullptr || !package->IsLoaded()) {
        std::fprintf(stderr, "tarnwick: %s: package 0x%x is not loaded; it is not shown\n", piece,
                     hex);
        return false;
    }
    for (const Span& span : spans) {
        for (int32_t index = span.first; index <= span.last; ++index) {
            if (PackageEntries::OfType(package, index, span.typeId) == nullptr) {
                std::fprintf(stderr,
                             "tarnwick: %s: entry %d of package 0x%x is missing or not of type %d; "
                             "it is not shown\n",
                             piece, static_cast<int>(index), hex, span.typeId);
                return false;
            }
        }
    }
    return true;
}

} // namespace HudEntries
