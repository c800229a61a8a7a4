/*
 * Static helpers with no state of their own: they act only on the scrollers, time systems,
 * strings, fonts and viewports passed in. The animation helpers set a time system's clock, tick it
 * once at that time and start or stop it, and the Start variants register it in global time first.
 * The scroller helpers shift and restack elements, scroll the content window and compare its
 * offset with the scroll limits. The rest are number and text helpers for merging, easing,
 * parsing, replacing and fitting text to a width, where TextWidth is the one width measure the
 * shortening loops test against.
 */
#include "game/Utilities.h"

#include <algorithm>

#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/Node.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"

namespace {

// Merged values carry this tag in bits 28-31; since 5 leaves bit 31 clear and the other fields
// stay below bit 28, a merged value is never negative.
constexpr int32_t kMergeTag = 5;
// The low 24 bits: a quantity up to 16777215 survives a merge unchanged, a larger or negative one
// keeps only these bits.
constexpr int32_t kQuantityMask = 0x00FFFFFF;

// The scrolled content's offset along the scroller's axis (0 without a content viewport).
int16_t ContentOffset(const Scroller& scroller) {
    const Viewport* window = scroller.GetWindow();
    // Without a content viewport the offset reads 0, so neither scroll limit is ever passed.
    if (window == nullptr) {
        return 0;
    }
    return scroller.IsVertical() ? window->GetOffset().y : window->GetOffset().x;
}

void PlayFrom(TimeSystem& ts, int32_t t, float speed) {
    // Registration comes first, so the time system is already in global time when it is started
    // and ticked at t.
    ts.RegisterInGlobalTime();
    Utilities::PlayTimeSystemFrom(ts, t, speed);
}

// p = 100 (time - start) / (end - start), truncated towards zero; the products below stay
// exact for any 16-bit inputs.
__int128 Progress(int16_t time, int16_t startTime, int16_t endTime) {
    return static_cast<__int128>(100) * (time - startTime) / (endTime - startTime);
}

// Keeps only the low 16 bits, so a result of 70000 wraps to 4464.
int16_t CutTo16(__int128 value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value)));
}

} // namespace

int32_t Utilities::InstrumentMerge(int32_t quantity, int32_t instrument) {
    // Example: quantity 300 (0x12C) and instrument 3 give 0x5300012C.
    const uint32_t value = (static_cast<uint32_t>(kMergeTag) << 28) |
                           ((static_cast<uint32_t>(instrument) & 0xF) << 24) |
                           (static_cast<uint32_t>(quantity) & kQuantityMask);
    return static_cast<int32_t>(value);
}

int32_t Utilities::InstrumentUnmerge(int32_t value, int32_t& instrument) {
    // The tag is not checked: -1 unmerges to instrument 15 and quantity 16777215.
    instrument = static_cast<int32_t>((static_cast<uint32_t>(value) >> 24) & 0xF);
    return value & kQuantityMask;
}

void Utilities::StartAnimationTimeSystem(TimeSystem& ts, int32_t t) {
    PlayFrom(ts, t, 1.0f);
}

void Utilities::StartAnimationTimeSystemInverse(TimeSystem& ts, int32_t t) {
    PlayFrom(ts, t, -1.0f);
}

void Utilities::PlayTimeSystemFrom(TimeSystem& ts, int32_t t, float speed) {
    // The total time is set through the whole tree before Start, so the clock begins at t whatever
    // it held before.
    ts.SetTotalTimeRecursively(t);
    ts.SetTimeFlowSpeed(VnFixed::FromFloat(speed));
    ts.Start();
    // One tick without elapsed time: every controller takes its value at t.
    ts.OnTime(t, 0);
    ts.RefreshAllControllersIncluded();
}

void Utilities::StopAnimationTimeSystem(TimeSystem& ts) {
    ts.Stop();
    ts.UnRegisterInGlobalTime();
}

void Utilities::ResetAndStopAnimationTimeSystem(TimeSystem& ts, int32_t t) {
    // The clock is set to t and started before the tick, so the tick reaches the controllers
    // (a stopped system ignores ticks) and they take their values at t.
    ts.SetTotalTimeRecursively(t);
    ts.Start();
    ts.OnTime(t, 0);
    ts.Stop();
    ts.UnRegisterInGlobalTime();
}

int Utilities::GetSelectionIndexFromCommand(Scroller* scroller, int32_t command) {
    if (scroller == nullptr) {
        return -1;
    }
    for (int i = 0; i < scroller->GetNumElements(); ++i) {
        // Elements that are not selections come back null from AsKind and are skipped.
        const Selection* selection = AsKind<Selection>(scroller->GetElementAt(i));
        if (selection != nullptr && selection->GetCommand() == command) {
            return i;
        }
    }
    return -1;
}

int Utilities::GetSingleSelection(Scroller* scroller) {
    if (scroller == nullptr) {
        return -1;
    }
    for (int i = 0; i < scroller->GetNumElements(); ++i) {
        const Selection* selection = AsKind<Selection>(scroller->GetElementAt(i));
        if (selection != nullptr && selection->IsSelected()) {
            return i;
        }
    }
    return -1;
}

void Utilities::AddElement(Scroller* scroller, Component* element, int index) {
    if (scroller == nullptr || element == nullptr) {
        return;
    }
    const int count = scroller->GetNumElements();
    // An index past the end appends: count 3 with index 9 inserts at 3.
    index = std::clamp(index, 0, count);
    element->SetVisible(true);
    // Capacity is raised first, so the new count never exceeds it.
    if (scroller->GetMaxNumElements() < count + 1) {
        scroller->SetMaxNumElements(count + 1);
    }
    scroller->SetNumElements(count + 1);
    const int height = element->GetHeight();
    // Slots are shifted from the end down, so each is read before it is overwritten; all are
    // restacked with the new element's height. Example: count 3, index 1, height 40 moves slot 2
    // to slot 3 at y 120 and slot 1 to slot 2 at y 80, then the new element goes to slot 1 at y
    // 40.
    for (int i = count; i > index; --i) {
        Component* moved = scroller->GetElementAt(i - 1);
        scroller->SetElementAt(i, moved);
        if (moved != nullptr) {
            moved->SetTopLeft(0, static_cast<int16_t>(i * height));
        }
    }
    element->SetTopLeft(0, static_cast<int16_t>(index * height));
    scroller->SetElementAt(index, element);
    scroller->UpdateScroller();
}

void Utilities::RemoveElement(Scroller* scroller, int index) {
    if (scroller == nullptr) {
        return;
    }
    const int count = scroller->GetNumElements();
    if (index < 0 || index >= count) {
        return;
    }
    // The removed element's height spaces the elements that move up.
    int height = 0;
    if (Component* removed = scroller->GetElementAt(index)) {
        removed->SetVisible(false);
        height = removed->GetHeight();
    }
    // Later elements move up one slot, front to back, so each is read before its slot is
    // overwritten.
    for (int i = index; i < count - 1; ++i) {
        Component* moved = scroller->GetElementAt(i + 1);
        scroller->SetElementAt(i, moved);
        if (moved != nullptr) {
            moved->SetTopLeft(0, static_cast<int16_t>(i * height));
        }
    }
    // The last slot is cleared before the count shrinks, so it no longer points at the element now
    // one slot higher.
    scroller->SetElementAt(count - 1, nullptr);
    scroller->SetNumElements(count - 1);
    scroller->UpdateScroller();
}

void Utilities::RemoveElement(Scroller* scroller, Component* element) {
    if (scroller == nullptr || element == nullptr) {
        return;
    }
    // Only the first slot holding the element is removed.
    for (int i = 0; i < scroller->GetNumElements(); ++i) {
        if (scroller->GetElementAt(i) == element) {
            RemoveElement(scroller, i);
            return;
        }
    }
}

void Utilities::ScrollVertically(Scroller* scroller, int16_t delta) {
    // Nothing is moved and no message is sent for a null scroller, a zero distance or a missing
    // window.
    if (scroller == nullptr || delta == 0 || scroller->GetWindow() == nullptr) {
        return;
    }
    // The sum wraps to 16 bits, and the offset on the other axis is set to 0.
    const auto moved = static_cast<int16_t>(ContentOffset(*scroller) + delta);
    if (scroller->IsVertical()) {
        scroller->GetWindow()->OffsetTo(0, moved);
    } else {
        scroller->GetWindow()->OffsetTo(moved, 0);
    }
    scroller->SendMsg(scroller, FrameworkMsg::kScrolled, 0);
}

int Utilities::GetBottomScrollOffsetLimit(Scroller* scroller, int margin) {
    if (scroller == nullptr) {
        return 0;
    }
    // Both sizes are read as unsigned 16-bit values. Example: total 400, visible 160, margin 10
    // give 400 - 150 = 250, so an offset above 250 has passed the bottom.
    const int total = static_cast<uint16_t>(scroller->GetTotalScrollingSize());
    const int visible = static_cast<uint16_t>(scroller->GetVisibleWindowSize());
    return static_cast<int16_t>(total - (visible - margin));
}

bool Utilities::HasVerticalScrollerPassedTopScrollLimit(Scroller* scroller) {
    // The top limit is 0, so any negative offset has passed it.
    return scroller != nullptr && ContentOffset(*scroller) < 0;
}

bool Utilities::HasVerticalScrollerPassedBottomScrollLimit(Scroller* scroller, int margin) {
    return scroller != nullptr &&
           ContentOffset(*scroller) > GetBottomScrollOffsetLimit(scroller, margin);
}

void Utilities::EmptyGroupNode(GroupNode* node) {
    if (node == nullptr) {
        return;
    }
    // Index 0 is removed each pass, and the child count is read again before each pass.
    while (node->GetNumChildren() > 0) {
        node->RemoveChildAt(0);
    }
}

int Utilities::Clip(int value, int low, int high) {
    return std::min(std::max(value, low), high);
}

int Utilities::FindMaxValueIndex(const int32_t* values, int count) {
    int best = 0;
    // Only a strictly larger value moves the index, so ties keep the first: {3, 7, 7} gives 1.
    for (int i = 1; i < count; ++i) {
        if (values[i] > values[best]) {
            best = i;
        }
    }
    return best;
}

int16_t Utilities::InterpolateIncreasingExponentially(int16_t time, int16_t startTime, int16_t from,
                                                      int16_t endTime, int16_t to) {
    // A zero-length interval would divide by zero in Progress; a time equal to the start already
    // gives to.
    if (endTime == startTime) {
        return time < startTime ? from : to;
    }
    // Example: time 50 of 0..100, from 0, to 1000: p = 50, 125000 x 1000 / 1000000 = 125. Outside
    // the interval p leaves 0..100 and the value runs past the ends.
    const __int128 p = Progress(time, startTime, endTime);
    return CutTo16(from + p * p * p * (to - from) / 1000000);
}

int16_t Utilities::InterpolateDecreasingExponentially(int16_t time, int16_t startTime, int16_t from,
                                                      int16_t endTime, int16_t to) {
    if (endTime == startTime) {
        return time < startTime ? from : to;
    }
    // Same example: q = 50, so 1000 - 1000 x 125000 / 1000000 = 875, the mirror image of the
    // increasing curve.
    const __int128 q = 100 - Progress(time, startTime, endTime);
    return CutTo16(to - static_cast<__int128>(to - from) * q * q * q / 1000000);
}

int32_t Utilities::ParseInt(const String& text) {
    // Sums beyond 2^40 cannot come back into the 32-bit range: the sum and the place value
    // stop growing there, so nothing overflows however long the text.
    constexpr int64_t kCap = int64_t{1} << 40;
    const int32_t length = text.GetLength();
    int64_t sum = 0;
    int64_t place = 1;
    // Characters are read from last to first, so each one's place is ten to the power of its
    // distance from the end. Example: "-12" sums to 12 with the '-' adding 0 at place 100, then is
    // negated to -12; "1-2" gives 102.
    for (int32_t i = length - 1; i >= 0; --i) {
        const char16_t ch = text.GetCharAt(i);
        int digit = 0;
        if (ch >= u'0' && ch <= u'9') {
            digit = ch - u'0';
        } else if (ch >= u'A' && ch <= u'Z') {
            digit = ch - u'A' + 10;
        }
        // A digit times the place is at most 35 x 2^40, well inside 64 bits.
        sum = std::min(sum + digit * place, kCap);
        place = std::min(place * 10, kCap);
    }
    // The leading '-' also took a place with digit 0; only its position decides the sign.
    if (length > 0 && text.GetCharAt(0) == u'-') {
        sum = -sum;
    }
    // Example: "99999999999" sums past the 32-bit range and clamps to 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int Utilities::GetKeyValue(int32_t key) {
    // Example: key 12 gives 5; key 6 and key 17 give -1.
    return key >= 7 && key <= 16 ? key - 7 : -1;
}

int32_t Utilities::LastIndexOf(const String& text, char16_t ch) {
    for (int32_t p = text.GetLength() - 1; p >= 1; --p) {
        if (text.GetCharAt(p) == ch) {
            return p;
        }
    }
    return -1;
}

void Utilities::RightTrim(String& text) {
    int32_t length = text.GetLength();
    while (length > 0 && text.GetCharAt(length - 1) == u' ') {
        --length;
    }
    // With no trailing spaces the count is 0 and nothing is removed.
    text.RemoveCharAt(length, text.GetLength() - length);
}

void Utilities::ReplaceCharInString(String& text, char16_t ch, const String& replacement) {
    const int32_t pos = text.FindChar(ch, 0);
    if (pos >= 0) {
        // Exactly one character is replaced, whatever the replacement's length.
        text.ReplaceStringAt(pos, replacement, 1);
    }
}

String* Utilities::ReplaceCharByValueInString(String* text, char16_t ch, int32_t value) {
    if (text != nullptr) {
        // The value becomes its decimal text before replacing.
        ReplaceCharInString(*text, ch, String(static_cast<int>(value)));
    }
    return text;
}

String Utilities::Replace(const String& text, const String& what, const String& with) {
    String result(text);
    const int32_t whatLength = what.GetLength();
    if (whatLength == 0) {
        return result;
    }
    // A replacement that holds the searched text would be found again at once: resume after it.
    const bool skipInserted = with.FindSubstring(what, 0) >= 0;
    const int32_t withLength = with.GetLength();
    int32_t pos = result.FindSubstring(what, 0);
    while (pos >= 0) {
        result.ReplaceStringAt(pos, with, whatLength);
        // Example: Replace("aaa", "a", "ba") skips inserted text: "baaa" searched from 2, "babaa"
        // from 4, "bababa" from 6, where nothing is found. Without the skip, Replace("abab", "ab",
        // "x") searches "xab" again from 0 and gives "xx".
        pos = result.FindSubstring(what, skipInserted ? pos + withLength : pos);
    }
    return result;
}

int Utilities::TextWidth(const String& text, const Font& font) {
    const int32_t length = text.GetLength();
    return length == 0 ? 0 : font.GetLineWidth(text, 0, length, false, true);
}

void Utilities::Trunc(String* text, int maxWidth, const Font& font) {
    // A text that already fits is left as it is.
    if (text == nullptr || TextWidth(*text, font) <= maxWidth) {
        return;
    }
    RightTrim(*text);
    // The text was all spaces: it becomes one space, without an ellipsis.
    if (text->IsEmpty()) {
        text->AddAssign(u" ");
        return;
    }
    text->AddAssign(u"...");
    // The comparison is >=, so a text exactly maxWidth wide is still shortened; the loop stops
    // once only "..." is left.
    while (text->GetLength() > 3 && TextWidth(*text, font) >= maxWidth) {
        text->RemoveCharAt(text->GetLength() - 4, 1);
    }
    // Spaces now directly before the ellipsis are removed, so it follows a character.
    while (text->GetLength() > 3 && text->GetCharAt(text->GetLength() - 4) == u' ') {
        text->RemoveCharAt(text->GetLength() - 4, 1);
    }
}

void Utilities::UpdateLongStringWithEllipsis(String* text, const Font* font, int maxWidth) {
    if (text == nullptr || font == nullptr || TextWidth(*text, *font) <= maxWidth) {
        return;
    }
    // Whole words go first, from the end.
    for (;;) {
        int32_t space = -1;
        // The scan finds the last space and stops there.
        for (int32_t p = text->GetLength() - 1; p >= 0 && space < 0; --p) {
            if (text->GetCharAt(p) == u' ') {
                space = p;
            }
        }
        // A single word is left: only character removal can shorten it further.
        if (space < 0) {
            break;
        }
        // The cut drops the space with it. Example: "one two three" becomes "one two", then "one"
        // while still too wide.
        text->RemoveCharAt(space, text->GetLength() - space);
        if (TextWidth(*text, *font) <= maxWidth) {
            break;
        }
    }
    const String* localised = EntryPoint::GetString(kApplicationTextPackage, kEllipsisText);
    // Without the loaded text the plain three dots are used.
    const String ellipsis = localised != nullptr ? *localised : String(u"...");
    const int32_t ellipsisLength = ellipsis.GetLength();
    text->AddAssign(ellipsis);
    // Then single characters before the ellipsis.
    while (text->GetLength() > ellipsisLength && TextWidth(*text, *font) > maxWidth) {
        // This is the character just before the ellipsis; the loop stops when only the ellipsis is
        // left.
        text->RemoveCharAt(text->GetLength() - ellipsisLength - 1, 1);
    }
}

String* Utilities::GetMenuString(int index) {
    return EntryPoint::GetString(kMenuTextPackage, index);
}

void Utilities::DisplayBadgeNumberInViewport(Viewport* viewport, int32_t badgeNumber) {
    if (viewport == nullptr) {
        return;
    }
    const bool twoDigits = badgeNumber > 9;
    viewport->SetVisible(badgeNumber > 0);
    // Example: badge 12 shows frame 1 in a 28-pixel viewport, badge 5 frame 0 in 26 pixels; 0 and
    // negative numbers are hidden but still laid out.
    if (auto* background = AsKind<IndexedSprite>(viewport->GetChild(0))) {
        background->SetCurrentFrame(twoDigits ? 1 : 0);
    }
    viewport->SetSize(twoDigits ? 28 : 26, viewport->GetHeight());
    if (auto* text = AsKind<Text>(viewport->GetChild(1))) {
        auto* caption = new String(static_cast<int>(badgeNumber));
        const Font* font = text->GetFont();
        // Without a font the text gets no size and sits at half the viewport width.
        const int width = font != nullptr ? TextWidth(*caption, *font) : 0;
        const int height = font != nullptr ? font->GetLineHeight() : 0;
        text->SetSize(static_cast<int16_t>(width), static_cast<int16_t>(height));
        // The viewport width read here is the one just set, so the text is centred in the resized
        // badge.
        text->SetTopLeft(static_cast<int16_t>(viewport->GetWidth() / 2 - width / 2),
                         text->GetTop());
        text->SetCaption(caption, false);
    }
    viewport->Invalidate();
}
