/*
 * Holds one gig's best result and links it to the tour context. Opening is asked of the context,
 * mystery songs move between the gig and the context's pool, and titles and song locks go through
 * the song manager. Update folds a session's score into the best values and, for a mystery gig,
 * keeps the first valid song played; Reset undoes this by returning that song to the pool. Write
 * and Read handle the 20-byte record in the same field order, and Read checks each field before
 * taking it.
 */
#include "songs/CircuitEvent.h"

#include <algorithm>
#include <iterator>

#include "framework/String.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitSession.h"
#include "songs/EventInfo.h"
#include "songs/FileSegmentStream.h"
#include "songs/SessionCommands.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongPool.h"
#include "songs/texts/MenuText.h"

namespace {

constexpr int32_t kMysteryCaption = 78;
// The played-song byte of "none".
constexpr uint8_t kNoSong = 0xFF;

// A missing song manager or an unknown song gives null, which leaves the description texts empty.
const Song* SongOf(TWTypes::SongId id) {
    const SongManager* songs = SongManager::Get();
    return songs != nullptr ? songs->GetSong(id) : nullptr;
}

} // namespace

CircuitEvent::~CircuitEvent() {
    delete mInfo;
}

void CircuitEvent::SetInfo(EventInfo* info) {
    delete mInfo;
    mInfo = info;
}

CircuitTypes::Events CircuitEvent::GetEventId() const {
    return mInfo != nullptr ? mInfo->GetEventId() : -1;
}

int32_t CircuitEvent::GetStarsRequired() const {
    return mInfo != nullptr ? mInfo->GetStarsRequired() : 0;
}

TWTypes::Venues CircuitEvent::GetVenue() const {
    return mInfo != nullptr ? mInfo->GetVenue() : -1;
}

TWTypes::SongId CircuitEvent::GetSongId() const {
    // Once a mystery gig is won, its played song replaces the description's song, so texts and
    // song locks show the won song.
    if (mPlayedSong != -1) {
        return mPlayedSong;
    }
    return mInfo != nullptr ? mInfo->GetSongId() : -1;
}

int32_t CircuitEvent::GetFans(int32_t instrument) const {
    return TWTypes::IsValidInstrument(instrument) ? mFans[instrument] : 0;
}

bool CircuitEvent::IsMystery() const {
    // Any star ends the mystery, and a normal gig is never one.
    return mInfo != nullptr && EventInfo::IsMysteryInfo(*mInfo) && mStars == 0;
}

bool CircuitEvent::IsUnlocked() const {
    return mContext.IsUnlocked(*this);
}

int32_t CircuitEvent::GetCommand() const {
    // A locked gig answers access denied before the mystery test is made.
    if (!IsUnlocked()) {
        return SessionCommands::kAccessDenied;
    }
    return IsMystery() ? SessionCommands::kSelectMysteryEvent : SessionCommands::kSelectNormalEvent;
}

String* CircuitEvent::GetFirstDescriptionString() const {
    auto* text = new String();
    if (IsMystery()) {
        MenuText::Append(kMysteryCaption, *text);
    } else if (const Song* song = SongOf(GetSongId())) {
        text->Assign(song->GetTitle());
    }
    return text;
}

String* CircuitEvent::GetSecondDescriptionString() const {
    auto* text = new String();
    if (!IsMystery()) {
        if (const Song* song = SongOf(GetSongId())) {
            text->Assign(song->GetBandName());
        }
    }
    return text;
}

void CircuitEvent::UpdateSongStatus(bool locked) const {
    // Only normal gigs take part. A mystery gig's song is unlocked through OnMysterySongSuccess
    // instead.
    if (mInfo == nullptr || !EventInfo::IsNormalInfo(*mInfo)) {
        return;
    }
    if (SongManager* songs = SongManager::Get()) {
        songs->SetLocked(mInfo->GetSongId(), locked);
    }
}

void CircuitEvent::Update(const CircuitSession& session) {
    const TWScore* score = session.GetScore();
    if (score == nullptr) {
        return;
    }
    // Stars only rise, so a weaker result never lowers the best.
    if (score->GetStars() > mStars) {
        mStars = score->GetStars();
    }
    const int32_t instrument = session.GetInstrumentLocal();
    if (TWTypes::IsValidInstrument(instrument)) {
        mFans[instrument] = std::max(mFans[instrument], session.GetFans());
    }
    // This comparison runs after mStars has been raised. With a best of 4 stars on difficulty 0, a
    // new 3-star result on difficulty 2 is ignored (3 < 4). A 5-star result on difficulty 1 raises
    // mStars to 5 and then sets difficulty 1.
    if (score->GetDifficulty() > mDifficulty && score->GetStars() >= mStars) {
        mDifficulty = score->GetDifficulty();
    }
    if (mInfo != nullptr && EventInfo::IsMysteryInfo(*mInfo)) {
        OnMysterySongSuccess(session);
    }
}

void CircuitEvent::OnMysterySongSuccess(const CircuitSession& session) {
    const TWTypes::SongId song = session.GetSongId();
    // Only the first valid song is kept. Later wins leave it as it is, and an invalid session song
    // changes nothing.
    if (TWTypes::IsValidSong(mPlayedSong) || !TWTypes::IsValidSong(song)) {
        return;
    }
    mPlayedSong = song;
    // Leaving the pool means no other mystery gig can draw this song, and the song is unlocked in
    // the catalogue.
    mContext.GetMysterySongPool().Remove(song);
    if (SongManager* songs = SongManager::Get()) {
        songs->SetLocked(song, false);
    }
}

TWTypes::SongId CircuitEvent::CompleteWithFiveStars() {
    TWTypes::SongId drawn = -1;
    if (mInfo != nullptr && EventInfo::IsMysteryInfo(*mInfo) && mPlayedSong == -1) {
        const TWTypes::SongId song = GetSongId();
        // The range 0 to 254 is what the one-byte record can keep, since 0xFF means none.
        if (song >= 0 && song <= 254) {
            mContext.GetMysterySongPool().Remove(song);
            mPlayedSong = song;
            drawn = song;
        }
    }
    // The stars become 5 whether or not a song was drawn.
    mStars = TWTypes::kMaxStars;
    return drawn;
}

void CircuitEvent::Reset() {
    // Only a mystery gig hands its played song back; it goes to the pool before the song is
    // cleared.
    if (mInfo != nullptr && EventInfo::IsMysteryInfo(*mInfo) && mPlayedSong != -1) {
        mContext.GetMysterySongPool().Add(mPlayedSong);
    }
    mPlayedSong = -1;
    mDifficulty = -1;
    mStars = 0;
    mNew = true;
    std::fill(std::begin(mFans), std::end(mFans), 0);
}

void CircuitEvent::Write(FileSegmentStream& segment) const {
    // The cast writes -1 as the byte 0xFF, which Read takes as none.
    segment.WriteByte(static_cast<int8_t>(mPlayedSong));
    segment.WriteByte(static_cast<int8_t>(mStars));
    for (int32_t fans : mFans) {
        segment.WriteLong(fans);
    }
    segment.WriteBoolean(mNew);
    segment.WriteByte(static_cast<int8_t>(mDifficulty));
}

void CircuitEvent::Read(FileSegmentStream& segment) {
    // Only a mystery gig keeps the song it was won with, and only a song of the mystery pool
    // (a normal gig always plays its own; a song the pool does not hold, or no longer holds
    // because another gig won it, would later be given to the pool as if it had been taken).
    const auto played = static_cast<uint8_t>(segment.ReadByte());
    const bool mystery = mInfo != nullptr && EventInfo::IsMysteryInfo(*mInfo);
    // The byte is read unsigned, so none compares equal to 0xFF rather than to -1.
    mPlayedSong = mystery && played != kNoSong && mContext.GetMysterySongPool().Contains(played)
                      ? played
                      : -1;
    const int32_t stars = segment.ReadByte();
    // For example, a byte that reads as -3 or as 9 gives 0 stars.
    mStars = stars >= 0 && stars <= TWTypes::kMaxStars ? stars : 0;
    for (int32_t& fans : mFans) {
        fans = std::max(segment.ReadLong(), 0);
    }
    mNew = segment.ReadBoolean();
    const int32_t difficulty = segment.ReadByte();
    mDifficulty = TWTypes::IsValidDifficulty(difficulty) ? difficulty : -1;
    if (mystery && TWTypes::IsValidSong(mPlayedSong)) {
        // Removing the song here means later gigs' reads and later draws no longer find it in the
        // pool.
        mContext.GetMysterySongPool().Remove(mPlayedSong);
    }
}
