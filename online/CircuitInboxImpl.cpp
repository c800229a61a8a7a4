/*
 * Keeps inbox messages in two lists by type and in a trash list. Receive files a message by type,
 * Trash moves it from its list to the trash, and EmptyTrash sends the trashed ids to the server
 * and clears the trash. The index getters read the lists with bounds checks.
 */
#include "online/CircuitInboxImpl.h"

#include <vector>

#include "online/DRXRequests.h"

namespace {

// Null for any index outside 0 to count minus 1.
template <class T> T* At(const TWArray<T>& list, int32_t index) {
    return index >= 0 && index < list.GetCount() ? list[index] : nullptr;
}

// The last place of a message in a list, -1 when it is not there.
template <class T> int32_t LastIndexOf(const TWArray<T>& list, const CircuitInboxMessage* message) {
    for (int32_t i = list.GetCount() - 1; i >= 0; --i) {
        if (list[i] == message) {
            return i;
        }
    }
    return -1;
}

} // namespace

CircuitInboxImpl::~CircuitInboxImpl() {
    DeleteAll();
    mTrash.FreeMemory();
}

CircuitInboxImpl* CircuitInboxImpl::Get() {
    // The dynamic cast answers null when the live inbox is not this type.
    return dynamic_cast<CircuitInboxImpl*>(CircuitInbox::Get());
}

CircuitInboxResultCoopMessage* CircuitInboxImpl::GetResultsMessage(int32_t index) const {
    return At(mResults, index);
}

CircuitInboxInviteMessage* CircuitInboxImpl::GetInviteMessage(int32_t index) const {
    return At(mInvites, index);
}

CircuitInboxMessage* CircuitInboxImpl::GetTrashMessage(int32_t index) const {
    return At(mTrash, index);
}

void CircuitInboxImpl::Receive(CircuitInboxMessage* message) {
    if (message == nullptr) {
        return;
    }
    // Every type other than a co-op result goes to the invitation list, not only invitations.
    if (message->GetType() == CircuitInboxMessage::kResultCoop) {
        mResults.Add(static_cast<CircuitInboxResultCoopMessage*>(message));
    } else {
        mInvites.Add(static_cast<CircuitInboxInviteMessage*>(message));
    }
}

bool CircuitInboxImpl::IsInTrash(const CircuitInboxMessage* message) const {
    return LastIndexOf(mTrash, message) >= 0;
}

bool CircuitInboxImpl::Detach(const CircuitInboxMessage* message) {
    if (message->GetType() == CircuitInboxMessage::kResultCoop) {
        return mResults.RemoveAt(LastIndexOf(mResults, message)) != nullptr;
    }
    return mInvites.RemoveAt(LastIndexOf(mInvites, message)) != nullptr;
}

void CircuitInboxImpl::Trash(CircuitInboxMessage* message) {
    // The trash check keeps a message from being listed twice, so EmptyTrash sends its id once.
    if (message == nullptr || IsInTrash(message)) {
        return;
    }
    // The detach result is not checked, so a message held by no list still joins the trash.
    Detach(message);
    mTrash.Add(message);
}

void CircuitInboxImpl::EmptyTrash() {
    if (mTrash.IsEmpty()) {
        return;
    }
    std::vector<String> ids;
    for (int32_t i = 0; i < mTrash.GetCount(); ++i) {
        const String id = mTrash[i]->GetMsgId();
        // A message with an empty id is left out of the request but is still cleared from the
        // trash.
        if (!id.IsEmpty()) {
            ids.push_back(id);
        }
    }
    // No request is sent when every trashed message has an empty id.
    if (!ids.empty()) {
        InboxDeleteMessages::Send(ids.data(), static_cast<int32_t>(ids.size()));
    }
    mTrash.FreeMemory();
}

void CircuitInboxImpl::DeleteAll() {
    mResults.FreeMemory();
    mInvites.FreeMemory();
}
