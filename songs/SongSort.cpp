#include "songs/SongSort.h"

#include <utility>
#include <vector>

#include "framework/String.h"

namespace {

// Whether the first title comes after the second: the first differing unit decides, as an
// unsigned number; a title that is a prefix of the other is equal to it.
bool TitleComesAfter(const String* a, const String* b) {
    const char16_t* x = a != nullptr ? a->GetData() : u"";
    const char16_t* y = b != nullptr ? b->GetData() : u"";
    for (; *x != 0 && *y != 0; ++x, ++y) {
        if (*x != *y) {
            return *x > *y;
        }
    }
    return false;
}

} // namespace

void SongSort::BubbleSort(int32_t* songIds, int32_t count, int32_t category,
                          const SongSortKeys& keys) {
    if ((category != kByTitle && category != kByDifficulty) || count <= 0) {
        return;
    }
    // The keys are looked up once and move with their ids.
    std::vector<const String*> titles;
    std::vector<int32_t> levels;
    for (int32_t i = 0; i < count; ++i) {
        if (category == kByTitle) {
            titles.push_back(keys.GetTitle(songIds[i]));
        } else {
            levels.push_back(keys.GetDifficultyLevel(songIds[i]));
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j) {
            if (category == kByTitle) {
                if (TitleComesAfter(titles[i], titles[j])) {
                    std::swap(songIds[i], songIds[j]);
                    std::swap(titles[i], titles[j]);
                }
            } else if (levels[i] > levels[j]) {
                std::swap(songIds[i], songIds[j]);
                std::swap(levels[i], levels[j]);
            }
        }
    }
}
