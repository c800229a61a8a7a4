/*
 * Implements the bitmap font. Package reading keeps the 17-byte header and each 8-byte kerning
 * record in place in the package buffer. A character becomes a glyph by mapping control and space
 * codes, then by a binary search of the glyph table on the code stored in each element. Measuring
 * and drawing walk the text, adding each glyph's advance, the recede of every glyph after the
 * first, and the kerning between neighbours, so GetLineWidth and DrawString agree on spacing.
 */
#include "graphics/FontBlob.h"

#include <cstddef>

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "framework/String.h"
#include "graphics/BitmapMap.h"

namespace {

constexpr char16_t kSpace = 32;
constexpr char16_t kHyphen = 45;
constexpr char16_t kSoftHyphen = 173;

// The range [start, start + count) of a text clipped to the text; count < 0 runs to the end.
void ClipRange(const String& text, int& start, int& count) {
    // Example: length 5, start 7, count 2 gives start 5, count 0; start 1, count -1 gives count 4.
    const int length = text.GetLength();
    if (start < 0) {
        start = 0;
    }
    if (start > length) {
        start = length;
    }
    if (count < 0 || count > length - start) {
        count = length - start;
    }
}

} // namespace

ClassRecord const* VnFontBlob::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

ClassRecord const* VnFontBlob::GetClass() const {
    return AsClass();
}

// ---------------------------------------------------------------------------------------------

VnKerningPair::~VnKerningPair() {
    SafeReleaseBlock(mRecord);
}

void VnKerningPair::OnSerialize(Package& package) {
    // When no space is placed, mRecord stays null, GetKey returns 0, and the blob leaves the pair
    // out of its table.
    void* at = package.PlaceData(static_cast<int32_t>(sizeof(Record)));
    if (at == nullptr) {
        return;
    }
    package.SerializeBytes(at, static_cast<int32_t>(sizeof(Record)));
    mRecord = static_cast<Record*>(at);
}

// ---------------------------------------------------------------------------------------------

ClassRecord const* VnBitmapFontBlob::AsClass() {
    // Passes the base record as parent so the class chain leads from the bitmap blob to
    // VnFontBlob.
    return LinkClass(kTypeId, VnFontBlob::AsClass());
}

ClassRecord const* VnBitmapFontBlob::GetClass() const {
    return AsClass();
}

VnBitmapFontBlob::~VnBitmapFontBlob() {
    SafeReleaseBlock(mHeader);
    ReleasePairs();
}

// The count is reset together with the pointer, so a second call walks nothing.
void VnBitmapFontBlob::ReleasePairs() {
    for (int i = 0; i < mPairCount; ++i) {
        SafeRelease(mPairs[i]);
    }
    delete[] mPairs;
    mPairs = nullptr;
    mPairCount = 0;
}

void VnBitmapFontBlob::OnSerialize(Package& package) {
    mGlyphs =
        static_cast<BitmapMapBlob*>(package.SerializePointer(BitmapMapBlob::kTypeId, false, false));
    // These four bytes are read only to keep the stream position.
    int32_t ignored = 0;
    package.SerializeBytes(&ignored, 4);
    void* at = package.PlaceData(kHeaderSize);
    if (at == nullptr) {
        return;
    }
    package.SerializeBytes(at, kHeaderSize);
    mHeader = static_cast<signed char*>(at);
    // Before version 4 the header ends the record, and mPairs stays null.
    if (GetVersion() < kKerningVersion) {
        return;
    }
    int16_t count = 0;
    package.SerializeBytes(&count, 2);
    if (package.IsReadFailing()) {
        return;
    }
    // A negative count fails the load instead of sizing the array.
    if (count < 0) {
        package.FailLoad();
        return;
    }
    if (count == 0) {
        return;
    }
    // The array has room for count entries, but mPairCount counts only the pairs kept. Entries
    // start null.
    mPairs = new VnKerningPair*[static_cast<size_t>(count)]();
    for (int i = 0; i < count; ++i) {
        auto* pair = static_cast<VnKerningPair*>(
            package.SerializePointer(VnKerningPair::kTypeId, false, false));
        // On failure the pairs kept so far remain, and mPairCount matches the filled entries, so
        // ReleasePairs stays in range.
        if (package.IsReadFailing()) {
            return;
        }
        // A null reference has no record to compare: it is left out of the table.
        if (pair != nullptr && pair->GetRecord() != nullptr) {
            mPairs[mPairCount++] = pair;
        }
    }
}

// Codes 0, 10, 13, 29, 31 and 255 get no glyph; 30 and 160 draw as a space. A soft hyphen shows as
// "-" only in the last position.
char16_t VnBitmapFontBlob::MapCharacter(char16_t ch, bool last) {
    switch (ch) {
    case 0:
    case 10:
    case 13:
    case 29:
    case 31:
    case 255:
        return 0;
    case 30:
    case 160:
        return kSpace;
    case kSoftHyphen:
        return last ? kHyphen : char16_t{0};
    default:
        return ch;
    }
}

// The count is capped at kNoGlyph so a found index never equals the sentinel. Codes compare as
// unsigned 16-bit. Example: codes [32, 65, 66], search 66: probe 1 finds 65, so lo becomes 2;
// probe 2 matches and returns 2. A null element ends the search.
int VnBitmapFontBlob::FindGlyph(char16_t code) const {
    if (mGlyphs == nullptr) {
        return kNoGlyph;
    }
    int count = mGlyphs->GetBitmapCount();
    if (count > kNoGlyph) {
        count = kNoGlyph;
    }
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi) {
        const int probe = (lo + hi) / 2;
        const BitmapMapElement* element = mGlyphs->GetElement(probe);
        if (element == nullptr) {
            return kNoGlyph;
        }
        const auto probeCode = static_cast<uint16_t>(element->publicSizeY);
        if (probeCode == code) {
            return probe;
        }
        if (probeCode > code) {
            hi = probe - 1;
        } else {
            lo = probe + 1;
        }
    }
    return kNoGlyph;
}

int VnBitmapFontBlob::Glyph(char16_t ch, bool last) const {
    const char16_t mapped = MapCharacter(ch, last);
    return mapped == 0 ? kNoGlyph : FindGlyph(mapped);
}

uint32_t VnBitmapFontBlob::KeyCode(char16_t ch, bool lastMeasured) {
    switch (ch) {
    case 10:
    case 13:
    case 29:
    case 31:
    case 255:
        return 0;
    case 30:
    case 160:
        return kSpace;
    case kSoftHyphen:
        return lastMeasured ? kHyphen : 0;
    default:
        return ch;
    }
}

int32_t VnBitmapFontBlob::FindKerning(char16_t left, char16_t right) const {
    // Example: left 65 and right 86 give key 65 << 16 | 86 = 4259926. The pairs must be sorted
    // ascending by key as signed 32-bit. The raw adjustment is returned, not its low 16 bits.
    const auto key = static_cast<int32_t>((uint32_t{left} << 16) | right);
    int lo = 0;
    int hi = mPairCount - 1;
    while (lo <= hi) {
        const int probe = (lo + hi) / 2;
        const int32_t probeKey = mPairs[probe]->GetKey();
        if (probeKey == key) {
            return mPairs[probe]->GetRawAdjustment();
        }
        if (probeKey > key) {
            hi = probe - 1;
        } else {
            lo = probe + 1;
        }
    }
    return 0;
}

int32_t VnBitmapFontBlob::Kerning(char16_t left, char16_t right, bool rightIsLast) const {
    if (mPairCount == 0 || GetVersion() < kKerningVersion) {
        return 0;
    }
    return FindKerning(static_cast<char16_t>(KeyCode(left, false)),
                       static_cast<char16_t>(KeyCode(right, rightIsLast)));
}

int VnBitmapFontBlob::GetCharWidth(const BitmapMap& atlas, char16_t ch, bool first, bool last,
                                   bool exact) const {
    const int glyph = Glyph(ch, last);
    if (glyph == kNoGlyph) {
        return 0;
    }
    // With last and exact, the final glyph counts its source width rather than its advance. Every
    // glyph that is not first adds its x offset, matching DrawString.
    int width = last && exact ? atlas.GetSourceWidthAt(glyph) : atlas.GetPublicSizeXAt(glyph);
    if (!first) {
        width += atlas.GetOffsetXAt(glyph);
    }
    return width;
}

int VnBitmapFontBlob::GetCharHeight(const BitmapMap& atlas, char16_t ch, bool last) const {
    const int glyph = Glyph(ch, last);
    return glyph == kNoGlyph ? 0 : atlas.GetSourceHeightAt(glyph);
}

int VnBitmapFontBlob::GetCharRecede(const BitmapMap& atlas, char16_t ch, bool last) const {
    const int glyph = Glyph(ch, last);
    return glyph == kNoGlyph ? 0 : atlas.GetOffsetXAt(glyph);
}

int VnBitmapFontBlob::GetLineWidth(const BitmapMap& atlas, const String& text, int start, int count,
                                   bool exact, bool first) const {
    ClipRange(text, start, count);
    // Trailing line feeds and characters without a glyph are not measured.
    while (count > 0 && Glyph(text.GetCharAt(start + count - 1), true) == kNoGlyph) {
        --count;
    }
    if (count <= 0) {
        return 0;
    }
    const int last = start + count - 1;
    int width = 0;
    // Example "AV" with first true: advance of A, plus kerning(A, V), plus the width of V (its
    // source width when exact) plus its x offset.
    for (int k = start; k < last; ++k) {
        const char16_t ch = text.GetCharAt(k);
        width += GetCharWidth(atlas, ch, first && k == start, false, exact);
        width += Kerning(ch, text.GetCharAt(k + 1), k + 1 == last);
    }
    width += GetCharWidth(atlas, text.GetCharAt(last), first && count == 1, true, exact);
    return width;
}

void VnBitmapFontBlob::DrawString(const BitmapMap& atlas, DisplayContext& context,
                                  const String& text, int16_t x, int16_t y, int start, int count,
                                  int16_t opacity) const {
    // Zero returns before clipping, because after ClipRange a negative count means the whole rest
    // of the text.
    if (count == 0) {
        return;
    }
    ClipRange(text, start, count);
    const int end = start + count;
    bool firstDrawn = true;
    for (int k = start; k < end; ++k) {
        const char16_t ch = text.GetCharAt(k);
        const bool last = k == end - 1;
        const int glyph = Glyph(ch, last);
        if (glyph == kNoGlyph) {
            continue;
        }
        const int16_t advance = atlas.GetPublicSizeXAt(glyph);
        const int16_t recede = atlas.GetOffsetXAt(glyph);
        // Example: x 10, first glyph advance 8, recede 1: drawn at 9, then x becomes 18. Next
        // glyph advance 7, recede 2: drawn at 18, then x becomes 27.
        const auto drawX = static_cast<int16_t>(firstDrawn ? x - recede : x);
        atlas.DrawElementAt(glyph, context, drawX, y, advance, atlas.GetPublicSizeYAt(glyph), false,
                            false, opacity, false, false);
        x = static_cast<int16_t>(x + advance + (firstDrawn ? 0 : recede));
        firstDrawn = false;
        // No kerning follows the last character. A glyphless character is skipped before this
        // step, so it adds no kerning on its left side.
        if (!last) {
            x = static_cast<int16_t>(x + Kerning(ch, text.GetCharAt(k + 1), k + 1 == end - 1));
        }
    }
}

void VnBitmapFontBlob::SetLeading(signed char leading) {
    if (mHeader == nullptr) {
        return;
    }
    // Example: leading 4, line height 20, SetLeading(2): d is 2, so the line height becomes 18
    // and, from version 4 on, the baseline also drops by 2.
    const auto d = static_cast<signed char>(mHeader[2] - leading);
    mHeader[1] = static_cast<signed char>(mHeader[1] - d);
    if (GetVersion() >= kKerningVersion) {
        mHeader[5] = static_cast<signed char>(mHeader[5] - d);
    }
}

bool VnBitmapFontBlob::ValidateString(const String* text) const {
    if (text == nullptr) {
        return true;
    }
    const int length = text->GetLength();
    for (int i = 0; i < length; ++i) {
        // FindGlyph is used without MapCharacter, so a code that drawing would map (for example
        // 160 to a space) fails here unless it has its own element.
        if (FindGlyph(text->GetCharAt(i)) == kNoGlyph) {
            return false;
        }
    }
    return true;
}
