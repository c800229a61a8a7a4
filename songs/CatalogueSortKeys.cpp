/*
 * Looks each song up in the catalogue by id and answers its title or its difficulty level.
 */
#include "songs/CatalogueSortKeys.h"

#include "songs/Song.h"
#include "songs/SongManager.h"

const String* CatalogueSortKeys::GetTitle(int32_t songId) const {
    const Song* song = mCatalogue.GetSong(songId);
    // The pointer refers to the title held inside the catalogue's song, not to a copy.
    return song != nullptr ? &song->GetTitle() : nullptr;
}

int32_t CatalogueSortKeys::GetDifficultyLevel(int32_t songId) const {
    const Song* song = mCatalogue.GetSong(songId);
    return song != nullptr ? song->GetDifficultyLevel() : -1;
}
