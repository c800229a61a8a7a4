/*
 * Holds the values every inbox message shares and reads them from a decoder. The constructors of
 * the message kinds call ExtractCommon first, then SetPlayer for each slot they fill. The slot
 * accessors check the index.
 */
#include "online/CircuitInboxMessage.h"

#include "game/DRXDecoder.h"
#include "game/FacebookManager.h"

String CircuitInboxMessage::GetPlayerName(int32_t instrument) const {
    return IsSlot(instrument) ? mPlayerNames[instrument] : String();
}

void CircuitInboxMessage::SetPlayerName(const String& name, int32_t instrument) {
    if (IsSlot(instrument)) {
        mPlayerNames[instrument].Assign(name);
    }
}

String CircuitInboxMessage::GetPlayerId(int32_t instrument) const {
    return IsSlot(instrument) ? mPlayerIds[instrument] : String();
}

bool CircuitInboxMessage::IsPlayerFriend(int32_t instrument) const {
    return IsSlot(instrument) && mFriends[instrument];
}

bool CircuitInboxMessage::SetStateFromString(const String& text) {
    // Only the texts N and R are accepted; any other text leaves the state as it was.
    if (text.Equals(String(u"N"))) {
        mState = kNew;
        return true;
    }
    if (text.Equals(String(u"R"))) {
        mState = kRead;
        return true;
    }
    return false;
}

int32_t CircuitInboxMessage::SongIdFromValue(int32_t value) {
    if (value >= 0 && value <= 255) {
        return value;
    }
    // The signed-byte form of songs 128 to 254; -1 stays the mark of no song.
    if (value >= -128 && value <= -2) {
        // Example: -128 gives 128 and -2 gives 254.
        return value + 256;
    }
    return kNoSong;
}

bool CircuitInboxMessage::ExtractCommon(DRXDecoder& decoder) {
    mMsgId = decoder.ReadString();
    // A bad state stops the reading right there, so the date, song and later values keep their
    // defaults.
    if (!SetStateFromString(decoder.ReadString())) {
        MarkInvalid();
        return false;
    }
    mDate = decoder.ReadString();
    // The title and band arrive as one value split at the song-title delimiter, and a second
    // decoder reads it: title first, then band.
    DRXDecoder song;
    song.Decode(decoder.ReadString(), DRXDecoder::kSongTitleBand);
    mSongTitle = song.ReadString();
    mBandName = song.ReadString();
    mPackSellId = decoder.ReadInt();
    mSongId = SongIdFromValue(decoder.ReadInt());
    return true;
}

void CircuitInboxMessage::SetPlayer(int32_t slot, const String& userId) {
    String name;
    bool isFriend = false;
    if (const FacebookManager* social = FacebookManager::Get()) {
        // A friend's id takes the friend's name. Only an id that is not a friend's is compared
        // with the player's own, and an empty id never matches. Without a manager the slot gets
        // the id, an empty name and no friend mark.
        if (social->IsFriend(userId)) {
            name = social->GetFriendName(userId);
            isFriend = true;
        } else if (!userId.IsEmpty() && userId.Equals(social->GetMyUserId())) {
            name = social->GetMyUsername();
            isFriend = true;
        }
    }
    mPlayerIds[slot].Assign(userId);
    mPlayerNames[slot].Assign(name);
    mFriends[slot] = isFriend;
}
