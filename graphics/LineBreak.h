#pragma once

#include <climits>
#include <cstdint>

#include "framework/Array.h"

// Word wrapping of UTF-16 text into lines of at most a given pixel width, following the
// character classes of Characters: a line ends at the last space before the character that
// does not fit (the spaces are dropped), between two characters that allow it (Chinese,
// Japanese and Thai text, while no space break was found on the line), after a code 31, or
// inside a word without any break opportunity; a newline (LF, CR or CR LF) always ends the
// line and a trailing newline adds no empty line. A character wider than the whole width gets
// a line of its own, so wrapping always ends and every character lands on exactly one line.
class LineBreaker {
public:
    // Widths of the characters as the line breaker needs them.
    class Metrics {
    public:
        // Width of the character at `index`: its advance, or its drawn width when `last`;
        // plus its recede unless `first` (the line's width so far is 0).
        virtual int32_t CharWidth(int32_t index, char16_t ch, bool first, bool last) const = 0;
        // True when the widths depend on the character alone, not on its index (one font):
        // the breaker then keeps those of the units below 256 in a table for the whole text.
        virtual bool WidthsDependOnCharacterOnly() const { return false; }
        // With widths by character: a table of kWidthTableSize entries that outlives the wrap
        // (its owner wraps the same font again), kUnknownWidth where a width is not known yet.
        // Null: the breaker fills a table of its own for each wrap.
        virtual int32_t* PersistentWidthTable() const { return nullptr; }

    protected:
        ~Metrics() = default;
    };

    // The table of widths by character: four entries (first/not first, last/not last) for
    // each unit below 256.
    static constexpr int32_t kWidthTableSize = 256 * 4;
    static constexpr int32_t kUnknownWidth = INT32_MIN;

    // Entries per line record in the records array: start, end (inclusive), width.
    static constexpr int32_t kRecordSize = 3;
    // Room the records array is given at first and grown by.
    static constexpr int32_t kRecordGrowth = 192;

    // Breaks text[0 .. length) into lines no wider than `width`. The records array receives
    // one {start, end, width} record per line (an empty line has end = start - 1) and one
    // closing record {length, -1, 0}. Returns the number of lines (1 for an empty text, whose
    // line is {0, 0, 0} and whose closing record starts at 1).
    static int32_t WrapString(const char16_t* text, int32_t length, int32_t width,
                              const Metrics& metrics, Array<int32_t>& records);
};
