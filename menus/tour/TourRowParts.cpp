/*
 * Helpers shared by the tour screen's rows. SelectedLook builds a nine-piece highlight in its own
 * viewport: Create loads the pieces, Layout sizes them to a row, and Destroy unparents and
 * releases them. Layout reads a language-dependent value through a Constants member pointer. Place
 * and Detach move components in and out of a parent viewport, and the other functions set fonts,
 * captions and the lock and new marker.
 */
#include "menus/tour/TourRowParts.h"

#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "game/Constants.h"
#include "game/FConstantsManager.h"
#include "game/GameAppImpl.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "songs/PackageIdsGenerated.h"

namespace tourrows {

namespace {

constexpr int32_t kLinesAtlas = 31;
constexpr int32_t kFillAtlas = 32;
constexpr int16_t kLineLeftW = 48;
constexpr int16_t kLineRightW = 87;
constexpr int16_t kFillLeftW = 48;
constexpr int16_t kFillRightW = 88;
constexpr int16_t kLineH = 2;

} // namespace

void SelectedLook::Create() {
    viewport = new Viewport();
    // Pieces 0-2 are the top line and 3-5 the bottom line (atlas 31), 6-8 the fill (atlas 32). i %
    // 3 picks the left, middle or right frame; the middle column tiles horizontally and the fill
    // row vertically.
    for (int i = 0; i < 9; ++i) {
        pieces[i] = new IndexedSprite();
        pieces[i]->SetBitmapMap(
            EntryPoint::GetBitmapMap(PackageIds::kTourScreen, i < 6 ? kLinesAtlas : kFillAtlas));
        pieces[i]->SetCurrentFrame(i % 3);
        pieces[i]->SetTileableX(i % 3 == 1);
        pieces[i]->SetTileableY(i >= 6);
        pieces[i]->SetViewport(viewport);
    }
}

void SelectedLook::Layout(int16_t w, int16_t h) {
    if (viewport == nullptr) {
        return;
    }
    viewport->SetRect(0, 0, w, h);
    // For w 400 and h 67, the lines sit at y 0 and 65, with the middle line from 48 to 313 (265
    // wide) and the right line from 313. The fill is 63 high from y 2, with a 264-wide middle and
    // the right part from 312.
    const int16_t rows[2] = {0, static_cast<int16_t>(h - kLineH)};
    for (int line = 0; line < 2; ++line) {
        IndexedSprite** p = &pieces[3 * line];
        p[0]->SetRect(0, rows[line], kLineLeftW, kLineH);
        p[1]->SetRect(kLineLeftW, rows[line], static_cast<int16_t>(w - kLineLeftW - kLineRightW),
                      kLineH);
        p[2]->SetRect(static_cast<int16_t>(w - kLineRightW), rows[line], kLineRightW, kLineH);
    }
    const int16_t fillH = static_cast<int16_t>(h - 2 * kLineH);
    pieces[6]->SetRect(0, kLineH, kFillLeftW, fillH);
    pieces[7]->SetRect(kFillLeftW, kLineH, static_cast<int16_t>(w - kFillLeftW - kFillRightW),
                       fillH);
    pieces[8]->SetRect(static_cast<int16_t>(w - kFillRightW), kLineH, kFillRightW, fillH);
}

void SelectedLook::Destroy() {
    for (IndexedSprite*& piece : pieces) {
        if (piece != nullptr) {
            piece->SetViewport(nullptr);
            SafeRelease(piece);
        }
    }
    if (viewport != nullptr) {
        viewport->SetViewport(nullptr);
        SafeRelease(viewport);
    }
}

int32_t Layout(Getter getter) {
    const GameAppImpl* registry = GameAppImpl::Get();
    const FConstantsManager* manager =
        registry != nullptr ? registry->GetConstantsManager() : nullptr;
    const Constants* constants = manager != nullptr ? manager->GetConstants() : nullptr;
    // Falls back to one default-built Constants, made on first use, when the app, its manager or
    // its constants are missing.
    if (constants != nullptr) {
        return (constants->*getter)();
    }
    static const Constants english;
    return (english.*getter)();
}

const Font* PackageFont(int32_t index) {
    return EntryPoint::GetFont(PackageIds::kTourScreen, index);
}

const Font* MenuFont(int32_t index) {
    return EntryPoint::GetFont(PackageIds::kMenuFonts, index);
}

void SetCaptionAndFit(Text& text, const String* caption) {
    // The caption is copied, so the caller keeps ownership of its own string.
    text.SetCaption(caption != nullptr ? new String(*caption) : nullptr, false);
    // Measure on one line as wide as it needs.
    text.SetSize(4000, text.GetHeight());
    // A null or empty caption gives width 0, without asking the text for a line.
    const int16_t width = caption != nullptr && !caption->IsEmpty() ? text.GetLineWidth(0) : 0;
    text.SetSize(width, text.GetLineHeight());
}

void InitializeLockAndNewMarker(Sprite& lock, Text& marker) {
    constexpr int32_t kLockBitmap = 33;
    constexpr int32_t kNewText = 139;
    constexpr int32_t kNewFont = MenuFontsEntries::kMarker;
    constexpr int16_t kMarkerH = 18;
    lock.SetBitmap(EntryPoint::GetBitmap(PackageIds::kTourScreen, kLockBitmap));
    lock.SizeToBitmap();
    const String* text = EntryPoint::GetString(PackageIds::kMenuTexts, kNewText);
    marker.SetFont(MenuFont(kNewFont));
    marker.SetCaption(text != nullptr ? new String(*text) : nullptr, false);
    marker.SetSize(static_cast<int16_t>(
                       Layout(&Constants::eventListMenuEventTemplateSelectionCityNewIconTextWFct)),
                   kMarkerH);
}

void Place(Component& component, Viewport& parent, bool shown) {
    component.SetVisible(shown);
    if (shown) {
        // The parent is only reset when it differs, and only cleared when one is set.
        if (component.GetViewport() != &parent) {
            component.SetViewport(&parent);
        }
    } else if (component.GetViewport() != nullptr) {
        component.SetViewport(nullptr);
    }
}

void Detach(Component* component) {
    // Accepts null; it hides before unparenting and leaves the object allocated.
    if (component != nullptr) {
        component->SetVisible(false);
        component->SetViewport(nullptr);
    }
}

} // namespace tourrows
