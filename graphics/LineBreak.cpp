#include "graphics/LineBreak.h"

#include "graphics/Characters.h"

namespace {

constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kSoftHyphen = 173;

// Line states: 0 the line ends, 1 after a space break, 2 after a break between two
// characters, 3 after an optional word break, 4 no break opportunity yet.
enum State { kEndLine = 0, kAfterSpace = 1, kAfterCharBreak = 2, kAfterOptional = 3, kNoBreak = 4 };

void AddRecord(Array<int32_t>& records, int32_t start, int32_t end, int32_t width) {
    const int32_t needed = records.GetCount() + LineBreaker::kRecordSize;
    if (needed > records.GetCapacity()) {
        records.Reserve(needed);
    }
    records.Add(start);
    records.Add(end);
    records.Add(width);
}

} // namespace

int32_t LineBreaker::Wrap(const char16_t* text, int32_t length, int32_t width,
                          const Metrics& metrics, Array<int32_t>& records) {
    records.SetCount(0);
    if (records.GetStep() < kRecordGrowth) {
        records.SetStep(kRecordGrowth);
    }
    records.Reserve(kRecordGrowth);
    if (text == nullptr || length <= 0) {
        AddRecord(records, 0, 0, 0);
        AddRecord(records, 1, -1, 0);
        return 1;
    }

    int32_t lines = 0;
    int32_t lineStart = 0;
    while (lineStart < length) {
        int state = kNoBreak;
        int32_t sum = 0;
        int32_t breakPos = -1;
        int32_t breakWidth = 0;
        int32_t trim = 0;
        bool carriageReturn = false;

        int32_t i = lineStart;
        for (;;) {
            const char16_t b = text[i];
            const char16_t n = i + 1 < length ? text[i + 1] : char16_t{0};
            const uint32_t typeB = Characters::GetCharType(b);
            const uint32_t typeN = Characters::GetCharType(n);
            const bool first = sum == 0;
            const int32_t lastWidth = metrics.CharWidth(i, b, first, true);
            const int32_t advance = metrics.CharWidth(i, b, first, false);

            bool fits;
            if (sum + lastWidth < width) {
                fits = true;
            } else if (sum + lastWidth == width) {
                fits = (typeN & Characters::kWordSeparator) != 0;
            } else {
                fits = false;
            }
            sum += advance;

            if (b == kCarriageReturn && n == kLineFeed) {
                carriageReturn = true;
                ++i;
                continue;
            }

            // Classify b: the new state, whether a break may follow it and what to trim there.
            int newState = state;
            int32_t newTrim = trim;
            bool breakAfter = false;
            if ((typeB & Characters::kLineSeparator) != 0) {
                breakAfter = true;
                newState = kEndLine;
                newTrim = 1 + (carriageReturn ? 1 : 0);
                // Spaces right before the newline go with it.
                if (state == kAfterSpace && breakPos == i - 1 - (carriageReturn ? 1 : 0)) {
                    newTrim += trim;
                }
            } else if ((typeB & Characters::kWordSeparator) != 0) {
                if (b != kSoftHyphen || fits) {
                    // A soft hyphen stays at the line end (drawn as "-"), spaces are dropped.
                    const int32_t own = b == kSoftHyphen ? 0 : 1;
                    breakAfter = true;
                    newState = kAfterSpace;
                    newTrim = own;
                    if (state == kAfterSpace && breakPos == i - 1) {
                        newTrim = own + trim;
                    }
                }
            } else if ((typeB & Characters::kOptionalWordBreak) != 0 &&
                       (state == kAfterOptional || state == kNoBreak)) {
                breakAfter = true;
                newState = kAfterOptional;
                newTrim = 1;
            }
            const bool ownBreak = breakAfter;

            if (fits) {
                if ((newState == kAfterCharBreak || newState == kAfterOptional ||
                     newState == kNoBreak) &&
                    (typeB & Characters::kWrapAfter) != 0 &&
                    (typeN & Characters::kWrapBefore) != 0) {
                    breakAfter = true;
                    newState = kAfterCharBreak;
                    newTrim = 0;
                }
                if (i + 1 == length && newState != kEndLine) {
                    breakAfter = true;
                    newState = kEndLine;
                    if (!ownBreak) {
                        newTrim = 0;
                    }
                }
            } else if (newState == kNoBreak) {
                // No opportunity on this line: break before b, or, when b alone is wider than
                // the line, after it.
                if (i > lineStart) {
                    breakPos = i - 1;
                    breakWidth = sum - advance;
                    newTrim = 0;
                } else {
                    breakAfter = true;
                    newTrim = 0;
                }
            }
            if (breakAfter) {
                breakPos = i;
                breakWidth = sum;
            }
            trim = newTrim;
            state = newState;

            if (state == kEndLine || !fits) {
                int32_t lineWidth = breakWidth;
                int32_t last = breakPos;
                for (int32_t k = 0; k < trim && last >= lineStart; ++k, --last) {
                    lineWidth -= metrics.CharWidth(last, text[last], last == lineStart, false);
                }
                if (last > lineStart) {
                    lineWidth += metrics.CharWidth(last, text[last], false, true) -
                                 metrics.CharWidth(last, text[last], false, false);
                }
                AddRecord(records, lineStart, last, lineWidth);
                ++lines;
                lineStart = breakPos + 1;
                break;
            }
            ++i;
        }
    }
    AddRecord(records, length, -1, 0);
    return lines;
}
