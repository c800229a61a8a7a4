/*
 * Checks the character classification table and the line breaker built on it. The table test walks
 * ranges that must tile all 16-bit units in order, sampling each range at its first, last and
 * middle unit. TestMetrics supplies fixed widths, and WrapWith runs LineBreaker::WrapString and
 * unpacks its flat records into start, end and width triples. Wrap runs every text in both width
 * modes and requires the same lines. One test checks exact lines for chosen texts; the other
 * checks only structural rules over thousands of random texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/Array.h"
#include "graphics/Characters.h"
#include "graphics/LineBreak.h"

namespace {

TEST(Characters, ClassTableAtEveryBoundary) {
    struct Row {
        char16_t first;
        char16_t last;
        uint32_t value;
    };
    // Every range of the classification, first matching row, with its single-unit rows.
    const std::vector<Row> rows = {
        {0x0000, 0x0000, 0x0E},  {0x0001, 0x0008, 0x884}, {0x0009, 0x0009, 0x0E},
        {0x000A, 0x000A, 0x1E},  {0x000B, 0x000C, 0x884}, {0x000D, 0x000D, 0x1E},
        {0x000E, 0x001C, 0x884}, {0x001D, 0x001D, 0x0E},  {0x001E, 0x001E, 0x884},
        {0x001F, 0x001F, 0x20},  {0x0020, 0x0020, 0x0E},  {0x0021, 0x002F, 0x884},
        {0x0030, 0x0039, 0x484}, {0x003A, 0x0040, 0x884}, {0x0041, 0x005A, 0x284},
        {0x005B, 0x0060, 0x884}, {0x0061, 0x007A, 0x284}, {0x007B, 0x00AC, 0x884},
        {0x00AD, 0x00AD, 0x0E},  {0x00AE, 0x00BF, 0x884}, {0x00C0, 0x04F9, 0x284},
        {0x04FA, 0x0E45, 0x06},  {0x0E46, 0x0E4E, 0x04},  {0x0E4F, 0x0E59, 0x406},
        {0x0E5A, 0x0E5B, 0x06},  {0x0E5C, 0x1FFF, 0x284}, {0x2000, 0x27BE, 0x884},
        {0x27BF, 0x3000, 0x104}, {0x3001, 0x3002, 0x144}, {0x3003, 0x3040, 0x104},
        {0x3041, 0x3094, 0x146}, {0x3095, 0x309C, 0x144}, {0x309D, 0xFA2D, 0x146},
        {0xFA2E, 0xFF01, 0x886}, {0xFF02, 0xFF02, 0x884}, {0xFF03, 0xFF06, 0x886},
        {0xFF07, 0xFF07, 0x884}, {0xFF08, 0xFF08, 0x886}, {0xFF09, 0xFF09, 0x884},
        {0xFF0A, 0xFF0B, 0x886}, {0xFF0C, 0xFF0C, 0x884}, {0xFF0D, 0xFF0D, 0x886},
        {0xFF0E, 0xFF0E, 0x884}, {0xFF0F, 0xFF0F, 0x886}, {0xFF10, 0xFF19, 0x486},
        {0xFF1A, 0xFF20, 0x884}, {0xFF21, 0xFF3A, 0x286}, {0xFF3B, 0xFF3C, 0x886},
        {0xFF3D, 0xFF3D, 0x884}, {0xFF3E, 0xFF40, 0x886}, {0xFF41, 0xFF5A, 0x286},
        {0xFF5B, 0xFF5E, 0x886}, {0xFF5F, 0xFF6A, 0x144}, {0xFF6B, 0xFF9D, 0x104},
        {0xFF9E, 0xFF9F, 0x144}, {0xFFA0, 0xFFE5, 0x886}, {0xFFE6, 0xFFFF, 0x884},
    };
    // Each row must begin one past the previous row's last unit, so a gap or overlap between
    // ranges fails here.
    char16_t expectedNext = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.first));
        EXPECT_EQ(row.first, expectedNext); // the table covers every unit once
        EXPECT_EQ(Characters::GetCharType(row.first), row.value);
        EXPECT_EQ(Characters::GetCharType(row.last), row.value);
        // Only three points per range are sampled; for 0x0030..0x0039 the middle is (0x30 + 0x39)
        // / 2 = 0x34.
        EXPECT_EQ(Characters::GetCharType(static_cast<char16_t>((row.first + row.last) / 2)),
                  row.value);
        expectedNext = static_cast<char16_t>(row.last + 1);
    }
    EXPECT_TRUE(Characters::IsLineSeparator(u'\n'));
    EXPECT_TRUE(Characters::IsWordSeparator(u' '));
    EXPECT_TRUE(Characters::IsOptionalWordBreak(0x1F));
    EXPECT_FALSE(Characters::CanWrapBefore(0x3002));
    EXPECT_TRUE(Characters::CanWrapAfter(0x3002));
    EXPECT_FALSE(Characters::CanWrapBefore(0x0E46));
}

// Widths of a simple font: letters advance 10 and draw 8, 'W' is 50 wide, spaces advance 5
// and draw nothing, kana, ideographs and Thai are 10, the soft hyphen is nothing inside a
// line and a 4-pixel hyphen at its end, newlines and code 31 are nothing.
// With `byCharacter` the breaker may keep the widths in its table (they depend on the character
// alone); without it, it asks for every one.
class TestMetrics : public LineBreaker::Metrics {
public:
    explicit TestMetrics(bool byCharacter) : mByCharacter(byCharacter) {}
    bool WidthsDependOnCharacterOnly() const override { return mByCharacter; }
    // The last flag marks the character that ends a line, so a trailing letter counts 8 instead of
    // 10: "abcde" ending a line measures 4 * 10 + 8 = 48.
    int32_t CharWidth(int32_t, char16_t ch, bool, bool last) const override {
        switch (ch) {
        case u' ':
            return last ? 0 : 5;
        case u'W':
            return 50;
        case 0xAD:
            return last ? 4 : 0;
        case u'\n':
        case u'\r':
        case 0x1F:
            return 0;
        default:
            // Units from 0x0E00 up (Thai, kana, the ideographic full stop) keep 10 even at a line
            // end, so two kana make a 20-wide line.
            if (ch >= 0x0E00) {
                return 10;
            }
            return last ? 8 : 10;
        }
    }

private:
    bool mByCharacter;
};

// Defaulted equality lets Wrap compare whole line lists from the two width modes.
struct Line {
    int32_t start, end, width;
    bool operator==(const Line&) const = default;
};

std::vector<Line> WrapWith(const std::u16string& text, int width, bool byCharacter) {
    Array<int32_t> records;
    const TestMetrics metrics(byCharacter);
    // The returned count n is the number of lines; records holds three entries per line, followed
    // by a closing record.
    const int32_t n = LineBreaker::WrapString(text.data(), static_cast<int32_t>(text.size()), width,
                                              metrics, records);
    std::vector<Line> lines;
    for (int32_t k = 0; k < n; ++k) {
        lines.push_back({records[3 * k], records[3 * k + 1], records[3 * k + 2]});
    }
    // After the n triples comes a record whose first entry is the text length (1 for empty text)
    // and whose second is -1.
    EXPECT_EQ(records[3 * n], text.empty() ? 1 : static_cast<int32_t>(text.size()));
    EXPECT_EQ(records[3 * n + 1], -1);
    return lines;
}

// The lines, which are the same whether the widths come from the breaker's table or not.
std::vector<Line> Wrap(const std::u16string& text, int width) {
    // Runs the uncached mode first and the cached mode second; any difference between them fails
    // the calling test.
    const std::vector<Line> lines = WrapWith(text, width, false);
    EXPECT_EQ(lines, WrapWith(text, width, true));
    return lines;
}

TEST(LineBreak, Cases) {
    struct Case {
        const char* name;
        std::u16string text;
        int width;
        std::vector<Line> lines;
    };
    // Traced for "abcdefgh" at 35: "abc" measures 10 + 10 + 8 = 28, while adding 'd' gives 3 * 10
    // + 8 = 38 > 35, so the first line is 0..2. In "ab c" at 18, 'b' ending the line measures 8,
    // so a + b = 18 fits exactly.
    const std::vector<Case> cases = {
        {"two words, the space dropped", u"abcde fghij", 60, {{0, 4, 48}, {6, 10, 48}}},
        {"a long word breaks before the character that does not fit",
         u"abcdefgh",
         35,
         {{0, 2, 28}, {3, 5, 28}, {6, 7, 18}}},
        {"a character filling the line stays when a space follows",
         u"ab c",
         18,
         {{0, 1, 18}, {3, 3, 10}}},
        {"... and moves on otherwise", u"abc", 18, {{0, 0, 10}, {1, 2, 18}}},
        {"CR LF ends the line and is dropped", u"a\r\nb", 100, {{0, 0, 10}, {3, 3, 10}}},
        {"a trailing newline adds no line", u"a\n", 100, {{0, 0, 10}}},
        {"two newlines give an empty line", u"a\n\nb", 100, {{0, 0, 10}, {2, 1, 0}, {3, 3, 10}}},
        {"spaces before a newline are not measured", u"ab  \ncd", 100, {{0, 1, 18}, {5, 6, 18}}},
        {"soft hyphen at the line end stays and is measured as a hyphen",
         u"abc\u00ADdef",
         40,
         {{0, 3, 34}, {4, 6, 28}}},
        {"soft hyphen inside a line has no width", u"ab\u00ADcd", 100, {{0, 4, 38}}},
        {"Japanese breaks between kana, never before the full stop",
         u"\u3042\u3044\u3046\u3002",
         35,
         {{0, 1, 20}, {2, 3, 20}}},
        {"Thai breaks between characters, never before a mark",
         u"\u0E01\u0E02\u0E04\u0E46",
         35,
         {{0, 1, 20}, {2, 3, 20}}},
        {"code 31 is a break opportunity and is dropped",
         u"abc\x1F"
         u"def",
         45,
         {{0, 2, 28}, {4, 6, 28}}},
        {"a glyph wider than the line gets a line of its own",
         u"aWb",
         30,
         {{0, 0, 10}, {1, 1, 50}, {2, 2, 10}}},
        {"an empty text is one empty line", u"", 30, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrap also requires the cached and uncached modes to agree before the lines are compared.
        const std::vector<Line> lines = Wrap(c.text, c.width);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].start, c.lines[i].start) << i;
            EXPECT_EQ(lines[i].end, c.lines[i].end) << i;
            EXPECT_EQ(lines[i].width, c.lines[i].width) << i;
        }
    }
}

// White space dropped at line ends; a soft hyphen right after a space break is counted into
// that break's run of dropped characters.
bool Droppable(char16_t ch) {
    // 0xA0 appears in the random alphabet but not here, so the breaker must never drop it at a
    // line end.
    return ch == u' ' || ch == u'\n' || ch == u'\r' || ch == 0x1F || ch == 0xAD;
}

TEST(LineBreak, RandomTextsAlwaysEndAndCoverTheText) {
    const char16_t alphabet[] = {u'a', u'b',   u'W',   u' ',   u' ',   u'\n', u'\r',
                                 0xAD, 0x3042, 0x3002, 0x0E01, 0x0E46, 0x1F,  0xA0};
    // The fixed seed repeats the same texts each run, and the trace prints each unit as a number
    // so a failing round can be rebuilt.
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            text.push_back(alphabet[random() % (sizeof(alphabet) / sizeof(alphabet[0]))]);
        }
        // Widths run from 1 to 80, so many are narrower than one letter, which forces one-glyph
        // lines that exceed the width.
        const int width = 1 + static_cast<int>(random() % 80);
        std::string shown;
        for (char16_t ch : text) {
            shown += std::to_string(static_cast<int>(ch)) + " ";
        }
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << " width " << width << ": " << shown);
        const std::vector<Line> lines = Wrap(text, width);
        if (text.empty()) {
            continue;
        }
        ASSERT_FALSE(lines.empty());
        // Each line starts strictly after the previous one (checked below), so there can be at
        // most one line per unit.
        ASSERT_LE(lines.size(), text.size());
        int32_t expectedStart = 0;
        for (size_t k = 0; k < lines.size(); ++k) {
            const Line& line = lines[k];
            // Lines must follow each other with no gap: each starts exactly where the previous
            // one's dropped run ended.
            ASSERT_EQ(line.start, expectedStart) << k;
            // An end of start - 1 marks an empty line, as in {2, 1, 0} from "a\n\nb".
            ASSERT_GE(line.end, line.start - 1) << k;
            const int32_t next =
                k + 1 < lines.size() ? lines[k + 1].start : static_cast<int32_t>(text.size());
            ASSERT_GT(next, line.start) << k;
            // Together with the loop below, every unit either belongs to a line or is dropped
            // white space before the next line.
            ASSERT_LT(line.end, next) << k;
            // Whatever lies between a line's end and the next line is dropped white space.
            for (int32_t i = line.end + 1; i < next; ++i) {
                ASSERT_TRUE(Droppable(text[static_cast<size_t>(i)])) << k << " at " << i;
            }
            // A one-unit line may be wider than the limit (a 50-wide 'W' alone), so only lines of
            // two or more units are held to the width.
            if (line.end > line.start) {
                ASSERT_LE(line.width, width) << k;
            }
            expectedStart = next;
        }
    }
}

} // namespace
