/*
 * Reads each game-server reply through a DRXDecoder set over the reply's parameters, checks the
 * type word before each value with the helpers below, and only then writes the game's records and
 * picks a command id. A handler either confirms a VOID reply by its method name, reads a fixed run
 * of typed values, or reads a list whose header is "ARRAY", "STRING" and a count. Each list
 * element is one token, often decoded again by a second decoder of type 1. A reply that cannot be
 * read goes to OnParsingError, and a clamped subtraction keeps fan and player counts from
 * wrapping.
 */
#include "online/DRXHandlers.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/CommandIds.h"
#include "game/DRXDecoder.h"
#include "game/FacebookManager.h"
#include "game/LeaderboardResult.h"
#include "game/TWUtils.h"
#include "online/CircuitInboxImpl.h"
#include "online/CircuitInboxMessageExtractor.h"
#include "online/DRXDataResponse.h"
#include "online/DRXParams.h"
#include "online/DRXRequests.h"
#include "online/NetworkProfileImpl.h"
#include "songs/PrivatePartySession.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"

namespace {

// Result commands of the constants table.
constexpr int32_t kGotoLeaderboardMenu = 47;
constexpr int32_t kInboxGetMessages = 174;
constexpr int32_t kLogin = 176;
constexpr int32_t kLoginFansGainedNewInviteMsg = 177;
constexpr int32_t kLoginFansGained = 178;
constexpr int32_t kLoginNewInviteMsg = 179;
constexpr int32_t kValidateMoreName = 183;
constexpr int32_t kValidateAllName = 184;
constexpr int32_t kUserNameNotFound = 185;
constexpr int32_t kInstrumentValid = 187;
constexpr int32_t kInstrumentInvalid = 188;
constexpr int32_t kInvitationReplyAccept = 194;
constexpr int32_t kInvitationReplyDecline = 195;
constexpr int32_t kInboxMessageMarkAsRead = 214;
constexpr int32_t kMTXUpdateSuccess = 215;
constexpr int32_t kMTXUpdateFailure = 216;
constexpr int32_t kRequestRegisterDX = 233;
constexpr int32_t kFriendsFromDXDownloaded = 240;
constexpr int32_t kRequestDownloadFriendsFromDX = 250;

// A decoder over the reply's typed values.
void DecodeParams(DRXDecoder& decoder, const DRXDataResponse& reply) {
    // The parameters begin with "|", which type 0 skips, so "42|STRING|abc" gives the tokens
    // "STRING" and "abc".
    decoder.Decode(reply.GetParams(), DRXDecoder::kPrimitive);
}

// "ARRAY", "STRING" and the element count.
bool ReadListHeader(DRXDecoder& decoder, int32_t& count) {
    // The count has no type word of its own: "|ARRAY|STRING|2|x|y" gives count 2 and leaves the
    // decoder at "x".
    if (decoder.GetNextType() != DRX::kArray || decoder.GetNextType() != DRX::kString) {
        return false;
    }
    // The count may be negative or larger than the values present, so callers also bound their
    // loops by ReadElement.
    count = decoder.ReadInt();
    return true;
}

// The next list element; false when the reply holds no more values.
bool ReadElement(DRXDecoder& decoder, String& element) {
    // Without this check a count that is too large would read empty tokens past the end, and these
    // would look like empty elements.
    if (!decoder.HasMoreTokens()) {
        return false;
    }
    element = decoder.ReadString();
    return true;
}

bool ReadTypedString(DRXDecoder& decoder, String& value) {
    // The type word is used up even when it does not match, so after a failure the decoder has
    // moved on and the caller has to give up on the reply.
    if (decoder.GetNextType() != DRX::kString) {
        return false;
    }
    value = decoder.ReadString();
    return true;
}

bool ReadTypedInt(DRXDecoder& decoder, int32_t& value) {
    if (decoder.GetNextType() != DRX::kInteger) {
        return false;
    }
    value = decoder.ReadInt();
    return true;
}

// a - b without leaving the 32-bit range.
int32_t Difference(int32_t a, int32_t b) {
    // The 64-bit difference cannot overflow: a = INT32_MIN, b = 1 gives -2147483649, which is
    // clamped to INT32_MIN.
    const int64_t d = static_cast<int64_t>(a) - b;
    return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : static_cast<int32_t>(d);
}

} // namespace

int32_t DRXConfirmationHandler::Process(const DRXDataResponse& reply) {
    // GetMethodName is everything after the second "|", so "9|VOID|deleteMsg" matches "deleteMsg",
    // while a reply with another field after the name does not.
    if (reply.IsVoid() && reply.GetMethodName().Equals(String(mMethod))) {
        return mSuccess;
    }
    return OnParsingError(reply);
}

int32_t MarkReadMessagesHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    // The name is read as the next token, so fields after it are tolerated; the comparison is
    // case-sensitive.
    if (decoder.GetNextType() == DRX::kVoid &&
        decoder.ReadString().Equals(String(u"markReadMessagesSocial"))) {
        return kInboxMessageMarkAsRead;
    }
    return OnParsingError(reply);
}

// Any ERROR_EXT on login gives the network error result, whatever its id or message.
int32_t DRXLoginHandler::OnRecoverableError(int32_t, const String&) {
    return kNetworkError;
}

int32_t DRXLoginHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    String accountId;
    String unused;
    int32_t totalFans = 0;
    int32_t invitations = 0;
    // Everything is read and checked before the profile is touched, so a reply that breaks off
    // anywhere leaves the profile as it was.
    if (!ReadTypedString(decoder, accountId) || accountId.IsEmpty() ||
        !ReadTypedString(decoder, unused) || !ReadTypedInt(decoder, totalFans) ||
        !ReadListHeader(decoder, invitations) || invitations < 0) {
        return OnParsingError(reply);
    }
    // Only the number of invitations matters; each element is read into the throwaway string just
    // to prove the reply holds that many.
    for (int32_t i = 0; i < invitations; ++i) {
        if (!ReadElement(decoder, unused)) {
            return OnParsingError(reply);
        }
    }

    int32_t gained = 0;
    // Without a profile nothing is stored and gained stays 0, so the result depends on the
    // invitation count alone.
    if (NetworkProfileImpl* profile = NetworkProfileImpl::Get()) {
        const FacebookManager* social = FacebookManager::Get();
        profile->SetAccountId(accountId);
        profile->SetUserName(social != nullptr ? social->GetMyUsername() : String());
        if (profile->GetLastLoginAccountId().Equals(accountId)) {
            // Fans gained count only against the same account: stored 100 and new 130 give 30,
            // while a new account records itself as the last login and gains 0.
            gained = Difference(totalFans, profile->GetTotalFans());
        } else {
            profile->SetLastLoginAccountId(accountId);
        }
        profile->SetFansGained(gained);
        profile->SetTotalFans(totalFans);
        profile->SetInviteMsgCount(invitations);
    }
    if (invitations > 0) {
        // A gained value below 1, including a loss of fans, counts as none: 2 invitations with
        // gained -5 give 179.
        return gained >= 1 ? kLoginFansGainedNewInviteMsg : kLoginNewInviteMsg;
    }
    return gained >= 1 ? kLoginFansGained : kLogin;
}

int32_t DRXRegistrationHandler::OnRecoverableError(int32_t, const String&) {
    return kNetworkError;
}

int32_t DRXRegistrationHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    String accountId;
    // The id is tried first and uses up the first type word, but the VOID test reads the stored
    // reply itself, so it still works after the decoder has moved on.
    const bool registered =
        (ReadTypedString(decoder, accountId) && !accountId.IsEmpty()) ||
        (reply.IsVoid() && reply.GetMethodName().Equals(String(u"registerFacebook")));
    if (!registered) {
        // A reply that is not the registration's would leave the player waiting on a login
        // that cannot go on.
        return OnParsingError(reply);
    }
    if (FacebookManager* social = FacebookManager::Get()) {
        // The follow-up request is sent here, and 0 is answered so that nothing is shown.
        social->SendRequest(kRequestRegisterDX);
    }
    return 0;
}

int32_t DRXLookupFriendsHandler::OnRecoverableError(int32_t, const String&) {
    return kNetworkError;
}

int32_t DRXLookupFriendsHandler::Process(const DRXDataResponse& reply) {
    FacebookManager* social = FacebookManager::Get();
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    int32_t count = 0;
    String element;
    if (ReadListHeader(decoder, count)) {
        // The loop stops at the count or when the reply runs out, whichever comes first; fewer
        // elements than the count is not an error here.
        for (int32_t i = 0; i < count && ReadElement(decoder, element); ++i) {
            DRXDecoder object;
            object.Decode(element, DRXDecoder::kObject);
            // Type 1 keeps an empty first field, so "~abc" gives an empty user id, and that
            // element is skipped.
            const String userId = object.ReadString();
            const String accountId = object.ReadString();
            if (social != nullptr && !userId.IsEmpty() && !accountId.IsEmpty() &&
                !accountId.Equals(String(u"UNKNOWN"))) {
                social->SetFriendUsingTheGame(userId);
                social->SetFriendUniqueId(userId, accountId);
            }
        }
    }
    // With no social manager there is nothing left to look up, so the lookup counts as finished.
    const bool all = social == nullptr || social->HasLookedUpAllFriends();
    return all ? kFriendsFromDXDownloaded : kRequestDownloadFriendsFromDX;
}

int32_t DRXMTXUpdateHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    // && stops before ReadBool when the type word is not BOOLEAN, so a wrong type gives 216
    // without reading another token; "TRUE" in any case counts as true.
    return decoder.GetNextType() == DRX::kBoolean && decoder.ReadBool() ? kMTXUpdateSuccess
                                                                        : kMTXUpdateFailure;
}

int32_t DRXRankingHandler::Process(const DRXDataResponse& reply) {
    LeaderboardResult* store = LeaderboardResult::Get();
    // Without a store there is nowhere to put the rows, so the reply counts as unreadable.
    if (store == nullptr) {
        return OnParsingError(reply);
    }
    const FacebookManager* social = FacebookManager::Get();
    const String myUserId = social != nullptr ? social->GetMyUserId() : String();
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    // The player's own user id, empty without a social manager, goes to the leaderboard reader
    // along with the board's kind; any result other than read or too long is unreadable.
    switch (TWUtils::ReadLeaderReply(decoder, mFriends, mSongBoard, *store, myUserId)) {
    case TWUtils::LeaderReply::kRead:
        return mSuccess;
    case TWUtils::LeaderReply::kTooLong:
        // More rows than a board holds: told as such, not as a network error to retry.
        return CommandIds::cmdNetworkLeaderboardTooLong;
    default:
        return OnParsingError(reply);
    }
}

int32_t LBFilterUsernamesHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    int32_t count = 0;
    if (!ReadListHeader(decoder, count)) {
        return OnParsingError(reply);
    }
    LeaderboardResult* store = LeaderboardResult::Get();
    // Names travel cleaned of the list's delimiters; they are compared as they were sent. Each
    // entry's name is cleaned once, and every name of the reply finds its entries in one
    // look-up.
    std::unordered_map<std::u16string, std::vector<int32_t>> entries;
    const int32_t leaders = store != nullptr ? store->leaders.GetCount() : 0;
    entries.reserve(static_cast<size_t>(leaders));
    for (int32_t entry = 0; entry < leaders; ++entry) {
        const String sent = DRXParams::CleanListElement(store->leaders[entry]->username);
        // Entries with the same cleaned name share one vector, so one returned name confirms all
        // of them: two entries named "Ann" are both validated.
        entries[std::u16string(sent.GetData(), static_cast<size_t>(sent.GetLength()))].push_back(
            entry);
    }
    String name;
    for (int32_t i = 0; i < count && ReadElement(decoder, name); ++i) {
        // With no store the list is still read, only to step over it; nothing can be confirmed
        // then.
        if (store == nullptr || name.IsEmpty()) {
            continue;
        }
        const auto named =
            entries.find(std::u16string(name.GetData(), static_cast<size_t>(name.GetLength())));
        if (named != entries.end()) {
            for (const int32_t entry : named->second) {
                store->ValidateLeader(entry);
            }
        }
    }
    // Returned whether or not any name matched, and also when the list breaks off early.
    return kGotoLeaderboardMenu;
}

int32_t AvailableMsgHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    int32_t count = 0;
    CircuitInboxImpl* inbox = CircuitInboxImpl::Get();
    if (inbox == nullptr || !ReadListHeader(decoder, count)) {
        return OnParsingError(reply);
    }
    // The inbox is emptied before any element is read, so a later failure leaves only the messages
    // received up to that point.
    inbox->DeleteAll();
    NetworkProfileImpl* profile = NetworkProfileImpl::Get();
    std::vector<String> dropped;
    String element;
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadElement(decoder, element)) {
            return OnParsingError(reply);
        }
        DRXDecoder object;
        object.Decode(element, DRXDecoder::kObject);
        // A null message ends the reading at once, so the dropped ids collected so far are never
        // sent.
        CircuitInboxMessage* message = CircuitInboxMessageExtractor::Extract(object);
        if (message == nullptr) {
            return OnParsingError(reply);
        }
        // A message without a valid song is deleted here and queued for deletion on the server,
        // unless it has no id to name it.
        if (!TWTypes::IsValidSong(message->GetSongId())) {
            const String id = message->GetMsgId();
            if (!id.IsEmpty()) {
                dropped.push_back(id);
            }
            delete message;
            continue;
        }
        // A read mark still waiting to reach the server is applied again, so the message does not
        // come back unread while the mark is pending.
        if (profile != nullptr && profile->IsReadMarkWaiting(message->GetMsgId())) {
            message->OnRead();
        }
        inbox->Receive(message);
    }
    if (!dropped.empty()) {
        // One request carries every dropped id, in reading order.
        InboxDeleteMessages::Send(dropped.data(), static_cast<int32_t>(dropped.size()));
    }
    if (profile != nullptr) {
        // Flushed only after a complete read, so pending marks survive a reply that fails.
        profile->FlushReadMarks();
    }
    return kInboxGetMessages;
}

int32_t InviteReplyHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    int32_t mask = 0;
    // The mask is checked before anything changes, so a bad value leaves the current session
    // untouched.
    if (!ReadTypedInt(decoder, mask) || !AvailableInstrument::IsAvailableInstrumentValid(mask)) {
        return OnParsingError(reply);
    }
    if (mask == 0) {
        return kInvitationReplyDecline;
    }
    if (TWFacade* facade = TWFacade::Get()) {
        // The invitation session is made current first, so GetCurrentSession returns it when the
        // mask is set.
        facade->SetCurrentSession(TWTypes::kInvite);
        facade->GetCurrentSession()->SetAvailableInstruments(mask);
    }
    return kInvitationReplyAccept;
}

int32_t InstrumentSelectHandler::Process(const DRXDataResponse& reply) {
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    int32_t mask = 0;
    if (!ReadTypedInt(decoder, mask)) {
        return OnParsingError(reply);
    }
    // 0 means the chosen instrument was accepted, and nothing in the session changes.
    if (mask == 0) {
        return kInstrumentValid;
    }
    const TWFacade* facade = TWFacade::Get();
    if (TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr) {
        // -1 clears the choice, and the mask m then lists the instruments still free.
        session->SetInstrument(-1);
        session->SetAvailableInstruments(mask);
    }
    return kInstrumentInvalid;
}

int32_t ValidateInviteeHandler::OnRecoverableError(int32_t errorId, const String&) {
    // Only the listed ids count as no such user; any other id returns 0.
    for (int32_t unknown : kUnknownUserErrors) {
        if (errorId == unknown) {
            return kUserNameNotFound;
        }
    }
    return 0;
}

int32_t ValidateInviteeHandler::Process(const DRXDataResponse& reply) {
    const TWFacade* facade = TWFacade::Get();
    auto* party = dynamic_cast<PrivatePartySession*>(facade != nullptr ? facade->GetCurrentSession()
                                                                       : nullptr);
    if (party == nullptr) {
        return OnParsingError(reply); // no party to add the player to
    }
    // Both counts are taken before AddPlayerInfo changes them, so the test below compares the
    // state before this player was added.
    const int32_t invited = party->GetInvitedPlayerCount();
    const int32_t added = party->GetPlayerCount();
    DRXDecoder decoder;
    DecodeParams(decoder, reply);
    String accountId;
    String name;
    if (!ReadTypedString(decoder, accountId) || !ReadTypedString(decoder, name)) {
        return OnParsingError(reply);
    }
    party->AddPlayerInfo(name, accountId);
    // With 3 invited and 1 added before, 1 < 2 gives 183; with 2 added, 2 < 2 fails and gives 184.
    // Difference keeps invited - 1 from wrapping at INT32_MIN.
    return added < Difference(invited, 1) ? kValidateMoreName : kValidateAllName;
}
