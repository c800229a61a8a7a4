/*
 * Font holds a font blob, a glyph atlas and three decoration components. Its measuring calls
 * forward to the blob together with the atlas, and give 0 when either is missing. Each setter
 * releases the old object only when a different pointer arrives, so passing the current one again
 * keeps it alive. SetBlobAndAtlas and OnSerialize both end in ShareGlyphTable, which puts a bitmap
 * font blob's glyph table into the atlas so that glyph lookups by character code and the atlas's
 * drawing use the same element records.
 */
#include "graphics/Font.h"

#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "graphics/BitmapMap.h"
#include "graphics/Component.h"

Font::~Font() {
    SafeRelease(mBlob);
    SafeRelease(mAtlas);
    SafeRelease(mBackground);
    SafeRelease(mOverlay1);
    SafeRelease(mOverlay2);
}

int Font::GetLineWidth(const String& text, int start, int count, bool exact, bool first) const {
    if (mBlob == nullptr || mAtlas == nullptr) {
        return 0;
    }
    return mBlob->GetLineWidth(*mAtlas, text, start, count, exact, first);
}

int Font::GetCharWidth(char16_t ch, bool first, bool last, bool exact) const {
    if (mBlob == nullptr || mAtlas == nullptr) {
        return 0;
    }
    return mBlob->GetCharWidth(*mAtlas, ch, first, last, exact);
}

int Font::GetCharRecede(char16_t ch, bool last) const {
    if (mBlob == nullptr || mAtlas == nullptr) {
        return 0;
    }
    return mBlob->GetCharRecede(*mAtlas, ch, last);
}

// Does nothing unless AsKind yields a bitmap font blob and an atlas exists. The old table is
// released only when it differs from the installed one, so sharing the same table twice leaves it
// untouched.
void Font::ShareGlyphTable() {
    auto* bitmapBlob = AsKind<VnBitmapFontBlob>(mBlob);
    if (bitmapBlob == nullptr || mAtlas == nullptr) {
        return;
    }
    BitmapMapBlob* table = bitmapBlob->GetGlyphTable();
    BitmapMapBlob* previous = mAtlas->GetBitmapMapBlob();
    mAtlas->SetBitmapMapBlob(table);
    // A table of the atlas's own that the glyph table replaces goes by the release rule (a
    // package's table stays with its package).
    if (previous != nullptr && previous != table) {
        SafeRelease(previous);
    }
}

void Font::SetBlobAndAtlas(VnFontBlob* blob, BitmapMap* atlas) {
    // The comparison comes first so that giving back the current blob or atlas does not release
    // the object being kept.
    if (blob != mBlob) {
        SafeRelease(mBlob);
        mBlob = blob;
    }
    if (atlas != mAtlas) {
        SafeRelease(mAtlas);
        mAtlas = atlas;
    }
    // Runs after both assignments because a change on either side alters which table the atlas
    // should hold.
    ShareGlyphTable();
}

void Font::SetBackground(Component* background) {
    if (background != mBackground) {
        SafeRelease(mBackground);
        mBackground = background;
    }
}

void Font::SetOverlay1(Component* overlay, int8_t yOffset, int8_t height) {
    if (overlay != mOverlay1) {
        SafeRelease(mOverlay1);
        mOverlay1 = overlay;
    }
    // Offset and height are stored even when the overlay is unchanged or null.
    mOverlay1Offset = yOffset;
    mOverlay1Height = height;
}

void Font::SetOverlay2(Component* overlay, int8_t yOffset, int8_t height) {
    if (overlay != mOverlay2) {
        SafeRelease(mOverlay2);
        mOverlay2 = overlay;
    }
    mOverlay2Offset = yOffset;
    mOverlay2Height = height;
}

void Font::OnSerialize(Package& package) {
    mBlob = static_cast<VnFontBlob*>(package.SerializePointer(VnFontBlob::kTypeId, true, false));
    mAtlas = static_cast<BitmapMap*>(package.SerializePointer(BitmapMap::kTypeId, true, false));
    // On a failed read no further fields are consumed, and the glyph table is not shared from a
    // partly read blob or atlas.
    if (package.IsReadFailing()) {
        return;
    }
    ShareGlyphTable();
    mBackground =
        static_cast<Component*>(package.SerializePointer(Component::kTypeId, true, false));
    mOverlay1 = static_cast<Component*>(package.SerializePointer(Component::kTypeId, true, false));
    // The offset and height bytes follow only a non-null overlay reference. A null overlay keeps
    // the earlier values, which are 0 by default.
    if (mOverlay1 != nullptr) {
        package.SerializeBytes(&mOverlay1Offset, 1);
        package.SerializeBytes(&mOverlay1Height, 1);
    }
    mOverlay2 = static_cast<Component*>(package.SerializePointer(Component::kTypeId, true, false));
    if (mOverlay2 != nullptr) {
        package.SerializeBytes(&mOverlay2Offset, 1);
        package.SerializeBytes(&mOverlay2Height, 1);
    }
}

// VnFontBlob is registered as the size-only abstract base before VnBitmapFontBlob names it as
// parent.
void RegisterFontTypes() {
    TypeTable::RegisterSizeOnly<VnFontBlob>(VnFontBlob::kTypeId);
    TypeTable::RegisterClass<VnBitmapFontBlob>(VnBitmapFontBlob::kTypeId, VnFontBlob::kTypeId);
    TypeTable::RegisterClass<VnKerningPair>(VnKerningPair::kTypeId);
    TypeTable::RegisterClass<Font>(Font::kTypeId);
    VnBitmapFontBlob::AsClass();
}
