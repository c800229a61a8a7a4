#pragma once

#include <cstdint>

class String;

// What the song sort needs of the catalogue: a song's title (null reads as empty) and its
// difficulty level.
class SongSortKeys {
public:
    virtual ~SongSortKeys() = default;
    virtual const String* GetTitle(int32_t songId) const = 0;
    virtual int32_t GetDifficultyLevel(int32_t songId) const = 0;
};

// The exchange sort of the song lists. No state.
class SongSort {
public:
    enum Category : int32_t { kByTitle = 0, kByDifficulty = 1 };

    // Sorts song ids in place, ascending: for each position i, each later j, the ids swap
    // when the song at i comes after the song at j. By title, code unit by code unit as
    // unsigned numbers, a title that is a prefix of the other counting as equal (not a
    // strict weak ordering: no library sort may be used); by difficulty level, the greater
    // level comes after. Another category changes nothing; a count of 0 or less does nothing.
    static void BubbleSort(int32_t* songIds, int32_t count, int32_t category,
                           const SongSortKeys& keys);
};
