#include "graphics/Characters.h"

namespace {

// One row per range of code units, sorted; the value of a unit is the one of the last row
// whose first unit is at or below it.
struct Range {
    char16_t first;
    uint16_t type;
};

constexpr Range kRanges[] = {
    {0x0000, 0x0E},  {0x0001, 0x884}, {0x0009, 0x0E},  {0x000A, 0x1E},  {0x000B, 0x884},
    {0x000D, 0x1E},  {0x000E, 0x884}, {0x001D, 0x0E},  {0x001E, 0x884}, {0x001F, 0x20},
    {0x0020, 0x0E},  {0x0021, 0x884}, {0x0030, 0x484}, {0x003A, 0x884}, {0x0041, 0x284},
    {0x005B, 0x884}, {0x0061, 0x284}, {0x007B, 0x884}, {0x00AD, 0x0E},  {0x00AE, 0x884},
    {0x00C0, 0x284}, {0x04FA, 0x06},  {0x0E46, 0x04},  {0x0E4F, 0x406}, {0x0E5A, 0x06},
    {0x0E5C, 0x284}, {0x2000, 0x884}, {0x27BF, 0x104}, {0x3001, 0x144}, {0x3003, 0x104},
    {0x3041, 0x146}, {0x3095, 0x144}, {0x309D, 0x146}, {0xFA2E, 0x886}, {0xFF02, 0x884},
    {0xFF03, 0x886}, {0xFF07, 0x884}, {0xFF08, 0x886}, {0xFF09, 0x884}, {0xFF0A, 0x886},
    {0xFF0C, 0x884}, {0xFF0D, 0x886}, {0xFF0E, 0x884}, {0xFF0F, 0x886}, {0xFF10, 0x486},
    {0xFF1A, 0x884}, {0xFF21, 0x286}, {0xFF3B, 0x886}, {0xFF3D, 0x884}, {0xFF3E, 0x886},
    {0xFF41, 0x286}, {0xFF5B, 0x886}, {0xFF5F, 0x144}, {0xFF6B, 0x104}, {0xFF9E, 0x144},
    {0xFFA0, 0x886}, {0xFFE6, 0x884},
};

constexpr int kRangeCount = static_cast<int>(sizeof(kRanges) / sizeof(kRanges[0]));

// The row search for any unit.
constexpr uint32_t SearchType(char16_t ch) {
    int lo = 0;
    int hi = kRangeCount - 1;
    // Last row whose first unit is <= ch (row 0 starts at 0, so there always is one).
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (kRanges[mid].first <= ch) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return kRanges[lo].type;
}

// Latin-1 units, the bulk of most texts, are looked up directly.
struct Latin1Table {
    uint16_t types[256] = {};
};

constexpr Latin1Table MakeLatin1Table() {
    Latin1Table table;
    for (int i = 0; i < 256; ++i) {
        table.types[i] = static_cast<uint16_t>(SearchType(static_cast<char16_t>(i)));
    }
    return table;
}

constexpr Latin1Table kLatin1 = MakeLatin1Table();

} // namespace

uint32_t Characters::GetCharType(char16_t ch) {
    return ch < 256 ? kLatin1.types[ch] : SearchType(ch);
}
