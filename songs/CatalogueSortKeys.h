#pragma once

#include <cstdint>

#include "songs/SongSort.h"

class SongManager;

// The song list sort's keys read from a catalogue: a song's title and difficulty level by
// id; a song the catalogue does not hold has no title and level -1. Holds the catalogue by
// reference (it must outlive the keys). No state of its own.
class CatalogueSortKeys : public SongSortKeys {
public:
    explicit CatalogueSortKeys(const SongManager& catalogue) : mCatalogue(catalogue) {}
    const String* GetTitle(int32_t songId) const override;
    int32_t GetDifficultyLevel(int32_t songId) const override;

private:
    const SongManager& mCatalogue;
};
