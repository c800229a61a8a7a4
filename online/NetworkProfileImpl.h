#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"
#include "game/NetworkProfile.h"
#include "songs/SaveRecord.h"

class CircuitInboxMessage;
class FileSegmentStream;

// The player's online identity for one run: the game-server account id (the player is logged
// in while it is set), the social-network user id and name, the online fans with the fans
// gained since the last login, and the new invitations of the last login. The working form of
// the game's NetworkProfile, made by the online services' manager factory.
//
// Only the total fans and the account id of the last login outlive the run, in save segment 4
// (52 bytes, big-endian): total fans, then the last-login account id as a padded text of 20
// UTF-16 units (its length, the count 20, the id and "0" up to 20 units). An id longer than 20
// units does not fit and is not stored: the segment then holds an empty id (the next run's
// first login counts no fans gained) and keeps its size. A segment without valid data leaves
// total fans 0 and the id empty. While it lives, the profile is the save store's record of
// segment 4 (FileManager::SetRecord); it must be created after the store.
//
// Marking a message read marks it at once and asks the game server to mark it read
// ("markReadMessagesSocial"). A request the client cannot take now (another one pending with
// a follow-up already held, or no network) is not lost: its message id waits, and every later
// mark and every inbox reply (FlushReadMarks) send the waiting ids together. Logging out
// forgets them with the account.
//
// Main thread only.
class NetworkProfileImpl : public NetworkProfile {
public:
    static constexpr int32_t kAccountIdCapacity = 20;

    NetworkProfileImpl();
    ~NetworkProfileImpl() override;
    NetworkProfileImpl(const NetworkProfileImpl&) = delete;
    NetworkProfileImpl& operator=(const NetworkProfileImpl&) = delete;

    // The live profile when it is this working form, else null.
    static NetworkProfileImpl* Get();

    bool IsLoggedIn() const { return !mAccountId.IsEmpty(); }
    String GetAccountId() const override { return mAccountId; }
    void SetAccountId(const String& id) { mAccountId.Assign(id); }
    const String& GetUserId() const { return mUserId; }
    void SetUserId(const String& id) { mUserId.Assign(id); }
    String GetUserName() const override { return mUserName; }
    void SetUserName(const String& name) { mUserName.Assign(name); }
    int32_t GetTotalFans() const override { return mTotalFans; }
    void SetTotalFans(int32_t fans) { mTotalFans = fans; }
    int32_t GetFansGained() const { return mFansGained; }
    void SetFansGained(int32_t fans) { mFansGained = fans; }
    int32_t GetNewInviteMsgCount() const { return mNewInvites; }
    void SetInviteMsgCount(int32_t count) { mNewInvites = count; }
    const String& GetLastLoginAccountId() const { return mLastLoginAccountId; }
    void SetLastLoginAccountId(const String& id) { mLastLoginAccountId.Assign(id); }

    // Account id, user id and last-login account id empty; the name and the fans stay.
    void LogOut() override;

    // True when the message is read (state 0); null is not read.
    bool IsMsgRead(const CircuitInboxMessage* message) const;
    void SetMsgToRead(CircuitInboxMessage* message);
    // Whether a message id waits for its read mark to reach the game server.
    bool IsReadMarkWaiting(const String& messageId) const;
    int32_t GetWaitingReadMarkCount() const { return static_cast<int32_t>(mUnsentReads.size()); }
    // Hands the waiting read marks to the client in one request; they stay waiting when it
    // cannot take it.
    void FlushReadMarks();

    void Write(FileSegmentStream* segment) const;
    void Read(FileSegmentStream* segment);

private:
    String mAccountId;
    String mUserId;
    String mUserName;
    int32_t mNewInvites = 0;
    int32_t mTotalFans = 0;
    int32_t mFansGained = 0;
    String mLastLoginAccountId;
    std::vector<String> mUnsentReads;
    SaveRecordOf<NetworkProfileImpl> mRecord{this};
};
