/*
 * Splits an already sorted list of song ids into groups, by the first letter found in the title or
 * by difficulty level, and puts a header row before the first song of each group. InitialOf maps a
 * title to its letter group. Build finds every song's group and the per-group totals in a first
 * pass, then emits the rows in a second pass.
 */
#include "menus/road/SongListGroups.h"

#include <cstddef>

#include "songs/SongSort.h"

int32_t SongListGroups::InitialOf(const String& title) {
    // Non-letters are skipped, so "99 Red" gives R, 17; a title with no ASCII letter, or an empty
    // one, gives kNoGroup.
    for (int32_t i = 0; i < title.GetLength(); ++i) {
        char16_t c = title.GetCharAt(i);
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
        if (c >= u'A' && c <= u'Z') {
            return c - u'A';
        }
    }
    return kNoGroup;
}

std::vector<SongListGroups::Row> SongListGroups::Build(const int32_t* songIds, int32_t count,
                                                       Order order, const SongSortKeys& keys) {
    constexpr int32_t kGroups = 26;
    int32_t counts[kGroups] = {};
    std::vector<int32_t> groups(static_cast<size_t>(count > 0 ? count : 0), kNoGroup);
    for (int32_t i = 0; i < count; ++i) {
        int32_t group = kNoGroup;
        if (order == kByTitle) {
            const String* title = keys.GetTitle(songIds[i]);
            group = title != nullptr ? InitialOf(*title) : kNoGroup;
        } else {
            const int32_t level = keys.GetDifficultyLevel(songIds[i]);
            group = level >= 0 && level < kLevelCount ? level : kNoGroup;
        }
        groups[static_cast<size_t>(i)] = group;
        if (group != kNoGroup) {
            ++counts[group];
        }
    }
    std::vector<Row> rows;
    // There is at most one header per group, and 26 covers both the letters and the 7 levels.
    rows.reserve(static_cast<size_t>(count) + kGroups);
    bool placed[kGroups] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t group = groups[static_cast<size_t>(i)];
        if (group != kNoGroup && !placed[group]) {
            placed[group] = true;
            Row header;
            header.header = true;
            header.group = group;
            header.count = counts[group];
            rows.push_back(header);
        }
        Row song;
        song.songId = songIds[i];
        song.group = group;
        rows.push_back(song);
    }
    return rows;
}
