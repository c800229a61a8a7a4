/*
 * Implements the online profile. While it lives, its save record is registered with the file
 * manager so that save segment writes and reads reach Write and Read; destruction unregisters it.
 * SetMsgToRead queues a message id once, then FlushReadMarks tries to send every queued id in one
 * request. The message is marked read locally whether or not that send goes out. LogOut drops the
 * queued ids together with the account.
 */
#include "online/NetworkProfileImpl.h"

#include <algorithm>

#include "game/FileManager.h"
#include "online/CircuitInboxMessage.h"
#include "online/DRXRequests.h"
#include "songs/FileSegmentStream.h"

// Without a file manager no record is registered, so nothing routes save segment traffic to this
// profile.
NetworkProfileImpl::NetworkProfileImpl() {
    if (FileManager* files = FileManager::Get()) {
        files->SetRecord(FileManager::kNetworkProfile, &mRecord);
    }
}

NetworkProfileImpl::~NetworkProfileImpl() {
    if (FileManager* files = FileManager::Get()) {
        files->SetRecord(FileManager::kNetworkProfile, nullptr);
    }
}

NetworkProfileImpl* NetworkProfileImpl::Get() {
    return dynamic_cast<NetworkProfileImpl*>(NetworkProfile::Get());
}

void NetworkProfileImpl::LogOut() {
    mAccountId = String();
    mUserId = String();
    mLastLoginAccountId = String();
    mUnsentReads.clear();
}

bool NetworkProfileImpl::IsMsgRead(const CircuitInboxMessage* message) const {
    return message != nullptr && message->GetMsgState() == CircuitInboxMessage::kRead;
}

void NetworkProfileImpl::SetMsgToRead(CircuitInboxMessage* message) {
    if (message == nullptr) {
        return;
    }
    const String id = message->GetMsgId();
    // An empty id has nothing to send, and an id already waiting is not queued twice; the local
    // mark below still happens.
    if (!id.IsEmpty() && !IsReadMarkWaiting(id)) {
        mUnsentReads.push_back(id);
    }
    FlushReadMarks();
    message->OnRead();
}

bool NetworkProfileImpl::IsReadMarkWaiting(const String& messageId) const {
    return std::find(mUnsentReads.begin(), mUnsentReads.end(), messageId) != mUnsentReads.end();
}

void NetworkProfileImpl::FlushReadMarks() {
    if (mUnsentReads.empty()) {
        return;
    }
    const DRXOutcome outcome = InboxMarkReadMessages::Send(mUnsentReads);
    // A held request goes out later carrying these ids, so sent and held both empty the queue; any
    // other outcome keeps the ids for the next flush.
    if (outcome == DRXOutcome::kSent || outcome == DRXOutcome::kHeld) {
        mUnsentReads.clear();
    }
}

void NetworkProfileImpl::Write(FileSegmentStream* segment) const {
    segment->WriteLong(mTotalFans);
    // A longer id would not fit the segment's 20 units; an empty one keeps it whole.
    const bool fits = mLastLoginAccountId.GetLength() <= kAccountIdCapacity;
    segment->WritePaddedString(fits ? mLastLoginAccountId : String(), kAccountIdCapacity);
    segment->SetValidDataFlag(true);
}

// A segment without valid data changes no field.
void NetworkProfileImpl::Read(FileSegmentStream* segment) {
    if (!segment->HasValidData()) {
        return;
    }
    mTotalFans = segment->ReadLong();
    mLastLoginAccountId = segment->ReadPaddedString(kAccountIdCapacity);
}
