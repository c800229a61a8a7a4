#include "graphics/LineBreak.h"

#include "graphics/Characters.h"

#include <array>
#include <climits>
#include <cstddef>

namespace {

constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kSoftHyphen = 173;

// Classes that need the full rules: the character ends a word or a line or may break.
constexpr uint32_t kSpecial =
    Characters::kLineSeparator | Characters::kWordSeparator | Characters::kOptionalWordBreak;

// Line states: 0 the line ends, 1 after a space break, 2 after a break between two
// characters, 3 after an optional word break, 4 no break opportunity yet.
enum State { kEndLine = 0, kAfterSpace = 1, kAfterCharBreak = 2, kAfterOptional = 3, kNoBreak = 4 };

// The classes of the units below 256, read once from the class table: the breaker looks up
// two units per character.
const uint32_t* Latin1Types() {
    static const auto table = [] {
        std::array<uint32_t, 256> types{};
        for (int c = 0; c < 256; ++c) {
            types[static_cast<std::size_t>(c)] = Characters::GetCharType(static_cast<char16_t>(c));
        }
        return types;
    }();
    return table.data();
}

inline uint32_t TypeOf(const uint32_t* latin1, char16_t c) {
    return c < 256 ? latin1[c] : Characters::GetCharType(c);
}

// The widths of one wrap. With widths that depend on the character alone, those of the units
// below 256 are asked once each (per first/last combination) and kept in a table; other
// units, and widths that depend on the index, are asked every time.
class Widths {
public:
    explicit Widths(const LineBreaker::Metrics& metrics)
        : mMetrics(metrics), mByCharacter(metrics.WidthsDependOnCharacterOnly()) {
        if (mByCharacter) {
            mTable = metrics.PersistentWidthTable();
            if (mTable == nullptr) {
                mOwnTable.fill(kUnknown);
                mTable = mOwnTable.data();
            }
        }
    }

    int32_t Get(int32_t index, char16_t ch, bool first, bool last) {
        if (!mByCharacter || ch >= 256) {
            return mMetrics.CharWidth(index, ch, first, last);
        }
        return Row(index, ch, first)[last ? 1 : 0];
    }

    // For a unit below 256 when the widths are kept by character: its advance and its width
    // as the last character, side by side.
    bool ByCharacter() const { return mByCharacter; }
    const int32_t* Row(int32_t index, char16_t ch, bool first) {
        int32_t* row = &mTable[static_cast<std::size_t>(ch) * 4 + (first ? 2 : 0)];
        if (row[0] == kUnknown) {
            Fill(row, index, ch, first);
        }
        return row;
    }
    // The table itself, for a loop that reads it directly (Fill supplies missing rows).
    int32_t* Table() const { return mTable; }
    __attribute__((noinline, cold)) void Fill(int32_t* row, int32_t index, char16_t ch,
                                              bool first) const {
        row[0] = mMetrics.CharWidth(index, ch, first, false);
        row[1] = mMetrics.CharWidth(index, ch, first, true);
    }

private:
    static constexpr int32_t kUnknown = LineBreaker::kUnknownWidth;

    const LineBreaker::Metrics& mMetrics;
    const bool mByCharacter;
    int32_t* mTable = nullptr;
    std::array<int32_t, LineBreaker::kWidthTableSize> mOwnTable;
};

// The state of the line being broken.
struct LineState {
    int state;
    int32_t sum;
    int32_t breakPos;
    int32_t breakWidth;
    int32_t trim;
};

// Steps over the characters from i that the full rules would only add to the line's width, or
// (a space that fits) record as a break opportunity; returns the index of the first character
// the full rules must see. Kept apart from them so that this loop keeps its values in
// registers.
__attribute__((noinline)) int32_t StepOverOrdinary(const char16_t* text, int32_t i, int32_t length,
                                                   int32_t width, const uint32_t* latin1,
                                                   Widths& widths, LineState& line) {
    int state = line.state;
    int32_t sum = line.sum;
    int32_t breakPos = line.breakPos;
    int32_t breakWidth = line.breakWidth;
    int32_t trim = line.trim;
    int32_t* const table = widths.Table();
    auto row = [&](char16_t b) {
        int32_t* r = table + static_cast<std::size_t>(b) * 4 + (sum == 0 ? 2 : 0);
        if (__builtin_expect(r[0] == LineBreaker::kUnknownWidth, 0)) {
            widths.Fill(r, i, b, sum == 0);
        }
        return r;
    };
    while (i + 1 < length && text[i] < 256) {
        const char16_t b = text[i];
        const uint32_t typeB = latin1[b];
        if ((typeB & kSpecial) != 0) {
            if ((typeB & kSpecial) != Characters::kWordSeparator || b == kSoftHyphen) {
                break;
            }
            const int32_t* r = row(b);
            if (sum + r[1] >= width) {
                break;
            }
            sum += r[0];
            trim = state == kAfterSpace && breakPos == i - 1 ? trim + 1 : 1;
            state = kAfterSpace;
            breakPos = i;
            breakWidth = sum;
            ++i;
            continue;
        }
        // A break between two characters (Chinese, Japanese, Thai) needs the full rules.
        if (state != kAfterSpace && (typeB & Characters::kWrapAfter) != 0 &&
            (TypeOf(latin1, text[i + 1]) & Characters::kWrapBefore) != 0) {
            break;
        }
        const int32_t* r = row(b);
        if (sum + r[1] >= width) {
            break;
        }
        sum += r[0];
        ++i;
    }
    line = LineState{state, sum, breakPos, breakWidth, trim};
    return i;
}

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

int32_t LineBreaker::WrapString(const char16_t* text, int32_t length, int32_t width,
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

    const uint32_t* latin1 = Latin1Types();
    Widths widths(metrics);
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
            if (widths.ByCharacter()) {
                LineState line{state, sum, breakPos, breakWidth, trim};
                i = StepOverOrdinary(text, i, length, width, latin1, widths, line);
                state = line.state;
                sum = line.sum;
                breakPos = line.breakPos;
                breakWidth = line.breakWidth;
                trim = line.trim;
            }
            const char16_t b = text[i];
            const char16_t n = i + 1 < length ? text[i + 1] : char16_t{0};
            const uint32_t typeB = TypeOf(latin1, b);
            const uint32_t typeN = TypeOf(latin1, n);
            const bool first = sum == 0;
            const int32_t lastWidth = widths.Get(i, b, first, true);
            const int32_t advance = widths.Get(i, b, first, false);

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
                    lineWidth -= widths.Get(last, text[last], last == lineStart, false);
                }
                if (last > lineStart) {
                    lineWidth += widths.Get(last, text[last], false, true) -
                                 widths.Get(last, text[last], false, false);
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
