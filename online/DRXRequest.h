#pragma once

#include <cstdint>

#include "framework/String.h"

// The kinds of game-server request and the method name each travels under.
class DRXRequest {
public:
    enum Request : int32_t {
        kLoginFacebook = 0,
        kRegisterFacebook = 1,
        kLookupFriends = 2,
        kPostOpenScoreSocial = 3,
        kValidateName = 4,
        kCreatePartySocial = 5,
        kSelectInstrument = 6,
        kPostPartyScore = 7,
        kGetMessagesSocial = 10,
        kDeleteMsg = 11,
        kDeleteAllMsg = 12,
        kInviteReply = 13,
        kPostSongScore = 14,
        kGetSocialSongRanking = 15,
        kGetFriendsSocialSongRanking = 16,
        kGetSocialFansRanking = 17,
        kGetFriendsSocialFansRanking = 18,
        kFilterNames = 19,
        kMarkReadMessagesSocial = 20,
        kMtxUpdate = 21,
        kMtxUpdate2 = 22,
        // The client's mark for "no request pending"; never sent.
        kNone = 24,
    };

    // The method name of a kind; "invalid" for 8, 9 and every value without one.
    static String GetMethodNameFromRequest(int32_t request);
};
