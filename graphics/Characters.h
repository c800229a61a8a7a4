#pragma once

#include <cstdint>

// Line-breaking classes of UTF-16 code units. GetCharType returns a bit set; the five
// predicates each test one of its bits. The other bits classify the unit (letter, digit,
// punctuation, ideograph, ...) and are kept as part of the table although no rule reads them.
class Characters {
public:
    enum Types : uint32_t {
        kWrapBefore = 0x2,         // a line may start with this unit
        kWrapAfter = 0x4,          // a line may end with this unit
        kWordSeparator = 0x8,      // a word ends here (space-like)
        kLineSeparator = 0x10,     // forces a line end
        kOptionalWordBreak = 0x20, // an invisible break opportunity
        kIdeographic = 0x40,
        kClassified = 0x80,
        kWide = 0x100,
        kLetter = 0x200,
        kDigit = 0x400,
        kPunctuation = 0x800,
    };

    static uint32_t GetCharType(char16_t ch);

    static bool CanWrapBefore(char16_t ch) { return (GetCharType(ch) & kWrapBefore) != 0; }
    static bool CanWrapAfter(char16_t ch) { return (GetCharType(ch) & kWrapAfter) != 0; }
    static bool IsWordSeparator(char16_t ch) { return (GetCharType(ch) & kWordSeparator) != 0; }
    static bool IsLineSeparator(char16_t ch) { return (GetCharType(ch) & kLineSeparator) != 0; }
    static bool IsOptionalWordBreak(char16_t ch) {
        return (GetCharType(ch) & kOptionalWordBreak) != 0;
    }
};
