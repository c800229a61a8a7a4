#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"

class SongSortKeys;

// Where the header rows of the song list go. Given the song ids in list order (already
// sorted), each song's group and, for every group with at least one song, a header placed
// directly above the first song of that group in the list, with the number of songs of the
// group. Groups are the initial letter for the title order (the first character of the
// upper-cased title between "A" and "Z"; a title without one belongs to no group and gets no
// header) and the difficulty level (0 to 6) for the difficulty order. When every title starts
// with an upper-case letter each header stands above exactly the songs of its group; titles
// starting otherwise sort apart from their letter, and the header still goes to the first of
// them, never above a song of another group. No state; main thread or any.
class SongListGroups {
public:
    enum Order : int32_t { kByTitle = 0, kByDifficulty = 1 };
    static constexpr int32_t kNoGroup = -1;
    static constexpr int32_t kLevelCount = 7;

    struct Row {
        bool header = false;
        int32_t songId = -1; // song rows
        int32_t group = kNoGroup;
        int32_t count = 0; // header rows: songs of the group
    };

    // The group of a title: 0 for "A" to 25 for "Z", kNoGroup without a letter.
    static int32_t InitialOf(const String& title);

    // The rows of the list: the songs in the given order with their headers inserted.
    static std::vector<Row> Build(const int32_t* songIds, int32_t count, Order order,
                                  const SongSortKeys& keys);
};
