#include "songs/TWSession.h"

#include "songs/FileSegmentStream.h"

int32_t TWSession::GetInstrument(TWTypes::Player) const {
    return GetInstrumentLocal();
}

int32_t TWSession::GetDifficulty(TWTypes::Player) const {
    return GetDifficultyLocal();
}

int32_t TWSession::GetDifficulty(TWTypes::Instruments) const {
    return mDifficulty;
}

TWTypes::Venues TWSession::GetVenue() const {
    return TWTypes::GetRandomVenue();
}

void TWSession::Reset() {
    mSongId = -1;
    mInstrument = -1;
    mDifficulty = -1;
    mSuccess = false;
    mUnlocked.Reset();
    ClearScore();
}

void TWSession::Write(FileSegmentStream& segment) const {
    segment.WriteByte(static_cast<int8_t>(mSongId));
    segment.WriteByte(static_cast<int8_t>(mInstrument));
    segment.WriteByte(static_cast<int8_t>(mDifficulty));
    segment.SetValidDataFlag(true);
}

void TWSession::Read(FileSegmentStream& segment) {
    if (!segment.HasValidData()) {
        return;
    }
    mSongId = segment.ReadByte();
    mInstrument = segment.ReadByte();
    mDifficulty = segment.ReadByte();
}
