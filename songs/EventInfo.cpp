/*
 * Answers a mystery event's song with a fresh random pick from its shared mystery song pool.
 */
#include "songs/EventInfo.h"

#include "framework/VnMath.h"
#include "songs/SongPool.h"

TWTypes::SongId MysteryEventInfo::GetSongId() const {
    const int32_t count = mPool.Count();
    if (count <= 0) {
        return -1;
    }
    return mPool.GetSongId(VnMath::Rand(false) % count);
}
