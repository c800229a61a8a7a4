/*
 * Checks that each entry a HUD piece names in a package holds an object of the expected type,
 * before the piece takes any of them. The first overload looks the package up in the pre-loaded
 * package source and hands it to the second. When entry-read tracking is on, the second notes
 * every entry first, then stops at the first fault with one message on standard error.
 */
#include "gameplay/hud/HudEntries.h"

#include <cstdio>

#include "framework/EntryReads.h"
#include "framework/Package.h"
#include "game/PackageEntries.h"

namespace HudEntries {

bool Check(const char* piece, PackageId id, std::initializer_list<Span> spans) {
    PreLoadedPackageSource* source = EntryPoint::GetPackageSource();
    // With no package source, a null package is passed, so the check reports the package as not
    // loaded.
    return Check(piece, source != nullptr ? source->GetPreLoadedPackage(id) : nullptr, id, spans);
}

bool Check(const char* piece, Package* package, PackageId id, std::initializer_list<Span> spans) {
    const auto hex = static_cast<unsigned>(id);
    if (EntryReads::IsOn()) {
        // Every entry the piece takes is noted, also those after a first fault.
        for (const Span& span : spans) {
            for (int32_t index = span.first; index <= span.last; ++index) {
                // A package without a library is noted through an index taken from bits of the id
                // instead of through the package object.
                if (package != nullptr && package->GetLibrary() != nullptr) {
                    EntryReads::Note(package, index, span.typeId, false);
                } else {
                    EntryReads::NoteEntry(static_cast<int32_t>((hex & 0x3fffffffu) >> 15), index,
                                          span.typeId, false);
                }
            }
        }
    }
    // Tracking runs before this test, so entries of an unloaded package are still noted.
    if (package == nullptr || !package->IsLoaded()) {
        std::fprintf(stderr, "tarnwick: %s: package 0x%x is not loaded; it is not shown\n", piece,
                     hex);
        return false;
    }
    for (const Span& span : spans) {
        for (int32_t index = span.first; index <= span.last; ++index) {
            // Spans are checked in order, so only the first bad entry is reported.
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
