/*
 * Take reads the background, the palette and three decorations from consecutive package entries,
 * and it asks for the palette with kind 33. Show applies each part on its own, so a missing entry
 * leaves the others working.
 */
#include "menus/results/ResultsFailureLook.h"

#include "game/PackageEntries.h"
#include "graphics/Bitmap.h"
#include "graphics/Palette.h"
#include "graphics/Sprite.h"

namespace {
constexpr int kPaletteType = 33;
} // namespace

void ResultsFailureLook::Take(Package* package, int32_t backgroundEntry, int32_t coloursEntry,
                              int32_t firstDecorationEntry) {
    background = PackageEntries::As<Bitmap>(package, backgroundEntry);
    colours = PackageEntries::As<Palette>(package, coloursEntry, kPaletteType);
    for (int32_t i = 0; i < 3; ++i) {
        decorations[i] = PackageEntries::As<Sprite>(package, firstDecorationEntry + i);
    }
}

void ResultsFailureLook::Show() const {
    // Both pieces are needed to recolour the background, while each decoration shows whenever its
    // own pointer is set.
    if (background != nullptr && colours != nullptr) {
        background->SetPalette(colours);
    }
    for (Sprite* decoration : decorations) {
        if (decoration != nullptr) {
            decoration->SetVisible(true);
        }
    }
}
