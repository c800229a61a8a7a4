/*
 * Maps a request kind to the method name the server expects by indexing a fixed name table with
 * the kind's numeric value.
 */
#include "online/DRXRequest.h"

String DRXRequest::GetMethodNameFromRequest(int32_t request) {
    // A name's position in the table is its enum value, so the entries must stay in enum order.
    // Slots 8 and 9 have no request and are null.
    static const char16_t* const kNames[] = {
        u"loginFacebook",
        u"registerFacebook",
        u"lookupFriends",
        u"postOpenScoreSocial",
        u"validateName",
        u"createPartySocial",
        u"selectInstrument",
        u"postPartyScore",
        nullptr,
        nullptr,
        u"getMessagesSocial",
        u"deleteMsg",
        u"deleteAllMsg",
        u"inviteReply",
        u"postSongScore",
        u"getSocialSongRanking",
        u"getFriendsSocialSongRanking",
        u"getSocialFansRanking",
        u"getFriendsSocialFansRanking",
        u"filterNames",
        u"markReadMessagesSocial",
        u"mtxUpdate",
        u"mtxUpdate2",
    };
    constexpr int32_t kCount = sizeof kNames / sizeof kNames[0];
    // kCount is 23 here, so kNone (24), negative values and the null slots all return "invalid".
    if (request < 0 || request >= kCount || kNames[request] == nullptr) {
        return String(u"invalid");
    }
    return String(kNames[request]);
}
