#include "songs/PrivatePartySession.h"

#include "songs/FileSegmentStream.h"
#include "songs/SessionCommands.h"

namespace {

const String& Empty() {
    static const String empty;
    return empty;
}

} // namespace

int32_t PrivatePartySession::GetSubmitTrackSelectionCommand() const {
    return SessionCommands::kNetworkRequestCreatePrivateParty;
}

void PrivatePartySession::Reset() {
    mCount = 0;
    mNext = 0;
    OpenJamSession::Reset();
}

bool PrivatePartySession::AddPlayerInfo(const String& name, const String& id) {
    if (mNext < 0 || mNext >= kMaxPlayers) {
        return false;
    }
    mNames[mNext].Assign(name);
    mIds[mNext].Assign(id);
    ++mNext;
    ++mCount;
    return true;
}

const String& PrivatePartySession::GetPlayerName(int32_t index) const {
    return index >= 0 && index < kMaxPlayers ? mNames[index] : Empty();
}

const String& PrivatePartySession::GetPlayerId(int32_t index) const {
    return index >= 0 && index < kMaxPlayers ? mIds[index] : Empty();
}

void PrivatePartySession::Write(FileSegmentStream& segment) const {
    segment.WriteByte(static_cast<int8_t>(mCount));
    for (int32_t i = 0; i < mCount && i < kMaxPlayers; ++i) {
        segment.WritePaddedString(mNames[i], kTextCapacity);
        segment.WritePaddedString(mIds[i], kTextCapacity);
    }
    OpenJamSession::Write(segment);
}

void PrivatePartySession::Read(FileSegmentStream& segment) {
    if (!segment.HasValidData()) {
        return;
    }
    const int32_t stored = segment.ReadByte();
    mCount = 0;
    for (int32_t i = 0; i < stored; ++i) {
        String name = segment.ReadPaddedString(kTextCapacity);
        String id = segment.ReadPaddedString(kTextCapacity);
        if (i < kMaxPlayers) {
            mNames[i].Assign(name);
            mIds[i].Assign(id);
            ++mCount;
        }
    }
    mNext = mCount;
    OpenJamSession::Read(segment);
}
