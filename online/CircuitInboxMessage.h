#pragma once

#include <cstdint>

#include "framework/String.h"

class DRXDecoder;

// One message of the online inbox, as the game server keeps it for the player: an invitation
// to a friend's private party (type 0) or the result of a co-op song played with friends
// (type 1). The two kinds derive from this base; CircuitInboxMessageExtractor makes them from
// one element of the inbox reply.
//
// Every message names a song (title, band, pack sell id, song id) and up to four players,
// one slot per instrument (0 guitar, 1 bass, 2 drums, 3 vocals): display name, social-network
// user id and whether the player is a friend (or the player himself). Its state is 1 new or
// 0 read.
//
// Element form (values split at "~", no type words): type, message id, state "N" or "R",
// date, title "#" band, pack sell id, song id, then the values of the kind. A song id is
// read as the number the server sends: 0 to 255 as they stand, and a signed-byte form of a
// song above 127 (-128 to -2) as that song (so -56 is song 200). Every other value, -1
// included, leaves the message without a valid song (-1): it failed to decode, and the
// inbox reply drops it and asks the server to delete it.
//
// Players' names come from the social-network manager (FacebookManager): a friend's name,
// or the player's own name for his own id; any other player keeps an empty name. Indexes
// outside 0 to 3 read as an empty text, -1 or false. Main thread only.
class CircuitInboxMessage {
public:
    enum Type : int32_t { kInvite = 0, kResultCoop = 1 };
    enum State : int32_t { kRead = 0, kNew = 1 };
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kNoSong = -1;

    CircuitInboxMessage() = default;
    virtual ~CircuitInboxMessage() = default;
    CircuitInboxMessage(const CircuitInboxMessage&) = delete;
    CircuitInboxMessage& operator=(const CircuitInboxMessage&) = delete;

    virtual int32_t GetType() const = 0;

    String GetMsgId() const { return mMsgId; }
    int32_t GetMsgState() const { return mState; }
    String GetDate() const { return mDate; }
    int32_t GetSongId() const { return mSongId; }
    int32_t GetSongPackSellId() const { return mPackSellId; }
    String GetSongTitle() const { return mSongTitle; }
    String GetSongBandName() const { return mBandName; }
    int32_t GetPlayerCount() const { return mPlayerCount; }
    String GetPlayerName(int32_t instrument) const;
    void SetPlayerName(const String& name, int32_t instrument);
    String GetPlayerId(int32_t instrument) const;
    bool IsPlayerFriend(int32_t instrument) const;

    // The player has read the message.
    void OnRead() { mState = kRead; }
    // "N": new, "R": read (true); any other text changes nothing (false).
    bool SetStateFromString(const String& text);
    // Reads the values every kind shares, after the type; on a bad state text the message
    // gets no valid song and the answer is false.
    bool ExtractCommon(DRXDecoder& decoder);

    // The song id of a value as the server sends it (see above), -1 when it names no song.
    static int32_t SongIdFromValue(int32_t value);

protected:
    static bool IsSlot(int32_t instrument) { return instrument >= 0 && instrument < kSlots; }
    // Fills a slot with a player's user id and the name the social network gives it.
    void SetPlayer(int32_t slot, const String& userId);
    void MarkInvalid() { mSongId = kNoSong; }

    String mMsgId = String(u"0");
    String mDate = String(u"0");
    String mBandName;
    int32_t mSongId = kNoSong;
    int32_t mPackSellId = -1;
    String mSongTitle;
    int32_t mPlayerCount = 0;
    String mPlayerNames[kSlots];
    String mPlayerIds[kSlots];
    bool mFriends[kSlots] = {};
    int32_t mState = kNew;
};
