#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/FixedPoint.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/wire/WireBytes.h"

class Component;
class Font;
class GroupNode;
class Scroller;
class String;
class TimeSystem;
class Viewport;

// Static helpers shared by the whole game; no state. Main thread only.
//
// - Little-endian byte writers and readers of the wire messages (see WireBytes: readers take
//   the end of the data and fail with WireBytes::kFailed instead of reading past it).
// - The tagged message parameter carrying an instrument and a 24-bit quantity.
// - The one way package animations are started, reversed and stopped.
// - Scroller, scene-graph, number and text helpers of the menus and gameplay.
//
// Nothing here reports errors: null scrollers, nodes and viewports are ignored, indexes out
// of range do nothing, and every loop ends whatever the input (an empty search text, a
// zero width, a zero-length interval).
class Utilities {
public:
    // The menu and application text packages of the game's catalogue.
    static constexpr PackageId kMenuTextPackage = PackageIds::kMenuTexts;
    static constexpr PackageId kApplicationTextPackage = PackageIds::kAppTexts;
    // The application text holding the localised ellipsis.
    static constexpr int kEllipsisText = 3;

    // Byte writers and readers.
    static int WriteByte(int8_t* buffer, int pos, int32_t value) {
        return WireBytes::WriteByte(buffer, pos, value);
    }
    static int WriteShort(int8_t* buffer, int pos, int32_t value) {
        return WireBytes::WriteShort(buffer, pos, value);
    }
    static int WriteLong(int8_t* buffer, int pos, int32_t value) {
        return WireBytes::WriteLong(buffer, pos, value);
    }
    static int WriteBool(int8_t* buffer, int pos, bool value) {
        return WireBytes::WriteBool(buffer, pos, value);
    }
    static int WriteData(int8_t* buffer, int pos, const int8_t* data, int32_t count) {
        return WireBytes::WriteData(buffer, pos, data, count);
    }
    static int WriteString(int8_t* buffer, int pos, const String& text) {
        return WireBytes::WriteString(buffer, pos, text);
    }
    static int ReadByte(const int8_t* buffer, int pos, int end, int8_t& out) {
        return WireBytes::ReadByte(buffer, pos, end, out);
    }
    static int ReadShort(const int8_t* buffer, int pos, int end, int16_t& out) {
        return WireBytes::ReadShort(buffer, pos, end, out);
    }
    static int ReadLong(const int8_t* buffer, int pos, int end, int32_t& out) {
        return WireBytes::ReadLong(buffer, pos, end, out);
    }
    static int ReadBool(const int8_t* buffer, int pos, int end, bool& out) {
        return WireBytes::ReadBool(buffer, pos, end, out);
    }
    static int ReadData(const int8_t* buffer, int pos, int end, int8_t* out, int32_t count) {
        return WireBytes::ReadData(buffer, pos, end, out, count);
    }
    static int ReadString(const int8_t* buffer, int pos, int end, String& out) {
        return WireBytes::ReadString(buffer, pos, end, out);
    }

    // Tag 5 in bits 28-31, the instrument's low 4 bits in bits 24-27, the quantity's low 24
    // bits in bits 0-23.
    static int32_t InstrumentMerge(int32_t quantity, int32_t instrument);
    // Stores bits 24-27 as the instrument and returns bits 0-23.
    static int32_t InstrumentUnmerge(int32_t value, int32_t& instrument);

    // Registers the time system in global time and plays it forward (or backward) from t:
    // every controller below it takes its value at t at once.
    static void StartAnimationTimeSystem(TimeSystem& ts, int32_t t);
    static void StartAnimationTimeSystemInverse(TimeSystem& ts, int32_t t);
    // The same without registering it anywhere, at a speed (negative: backwards), for a time
    // system that runs in a clock of its owner's.
    static void PlayTimeSystemFrom(TimeSystem& ts, int32_t t, float speed);
    // Stops it and takes it out of global time.
    static void StopAnimationTimeSystem(TimeSystem& ts);
    // Shows the state at t, then stops it and takes it out of global time; the animated
    // objects stay as they are at t.
    static void ResetAndStopAnimationTimeSystem(TimeSystem& ts, int32_t t);

    // Index of the first element that is a selection with that command, -1 if none.
    static int GetSelectionIndexFromCommand(Scroller* scroller, int32_t command);
    // Index of the first element in the selected state, -1 if none.
    static int GetSingleSelection(Scroller* scroller);
    // Inserts a component at an index (clamped to 0..count); elements are stacked one element
    // height apart from y 0.
    static void AddElement(Scroller* scroller, Component* element, int index);
    // Removes (and hides, without destroying) the element at an index or the given element.
    static void RemoveElement(Scroller* scroller, int index);
    static void RemoveElement(Scroller* scroller, Component* element);
    // Moves the scrolled content by a distance along the scroller's axis and sends the
    // scroller its scroll message (-105, parameter 0); nothing for 0.
    static void ScrollVertically(Scroller* scroller, int16_t delta);
    static int GetTopScrollOffsetLimit(Scroller*) { return 0; }
    // total scrolling size - (visible window size - margin), as a signed 16-bit value.
    static int GetBottomScrollOffsetLimit(Scroller* scroller, int margin);
    static bool HasVerticalScrollerPassedTopScrollLimit(Scroller* scroller);
    static bool HasVerticalScrollerPassedBottomScrollLimit(Scroller* scroller, int margin);

    // Removes the first child of the node until it has none.
    static void EmptyGroupNode(GroupNode* node);

    // max(value, low), then min with high: high when the bounds cross.
    static int Clip(int value, int low, int high);
    // Index of the first largest value; 0 for count 1 or less.
    static int FindMaxValueIndex(const int32_t* values, int count);
    // Eased values between from (at startTime) and to (at endTime): slow then fast, or fast
    // then slow, with p = 100 (time - startTime) / (endTime - startTime). Computed wide and
    // cut to 16 bits; an interval of no length gives from before it and to from its end.
    static int16_t InterpolateIncreasingExponentially(int16_t time, int16_t startTime, int16_t from,
                                                      int16_t endTime, int16_t to);
    static int16_t InterpolateDecreasingExponentially(int16_t time, int16_t startTime, int16_t from,
                                                      int16_t endTime, int16_t to);
    // The framework's scalar is a float: precisions change nothing.
    static VnFixed ChangeFixedPointPrecision(VnFixed value, int, int) { return value; }
    // Reads the text from its last character with a place value growing tenfold per
    // character: digits add digit x place, 'A'-'Z' add (10-35) x place, anything else only
    // takes its place; a leading '-' negates. Saturates at the 32-bit range; "" gives 0.
    static int32_t ParseInt(const String& text);
    // The digit of a digit key (codes 7-16), else -1.
    static int GetKeyValue(int32_t key);

    // Largest position p, 1 <= p < length, holding the character; -1 when none.
    static int32_t LastIndexOf(const String& text, char16_t ch);
    // Removes trailing spaces (U+0020 only).
    static void RightTrim(String& text);
    // Replaces the first occurrence of the character by a text; no occurrence, no change.
    static void ReplaceCharInString(String& text, char16_t ch, const String& replacement);
    // Replaces the first occurrence by the decimal text of the value; returns the same string.
    static String* ReplaceCharByValueInString(String* text, char16_t ch, int32_t value);
    // A copy of text with every occurrence of what replaced by with. Each search resumes where
    // the last replacement began, or after it when with contains what (so it ends); an empty
    // what replaces nothing.
    static String Replace(const String& text, const String& what, const String& with);
    // Shortens a text wider than maxWidth: trailing spaces go, "..." is appended and the
    // characters before it are removed while the width is maxWidth or more (an all-space
    // text becomes one space).
    static void Trunc(String* text, int maxWidth, const Font& font);
    // Shortens a text wider than maxWidth at word boundaries, then appends the localised
    // ellipsis (application text 3, "..." without the catalogue) and removes characters
    // before it while still too wide.
    static void UpdateLongStringWithEllipsis(String* text, const Font* font, int maxWidth);
    // Text i of the menu text package (owned by the package), null when not loaded.
    static String* GetMenuString(int index);
    // Shows a badge number in a viewport whose child 0 is an indexed sprite (frame 1 above 9)
    // and child 1 a text: visible only above 0, 28 pixels wide above 9, else 26, the text
    // centred horizontally.
    static void DisplayBadgeNumberInViewport(Viewport* viewport, int32_t badgeNumber);

    // Width of a whole text in a font, 0 for an empty text.
    static int TextWidth(const String& text, const Font& font);
};
