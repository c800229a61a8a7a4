#pragma once

#include <cstdint>

// The command ids the sessions and the solo tour answer with: the screens they open and the
// requests they send. They are rows of the game's command table, which lives above this
// library; the game checks that both agree.
struct SessionCommands {
    enum : int32_t {
        kNone = 0,
        kGotoCircuitResultScreen = 84,
        kGotoQuickPlayResultScreen = 85,
        kGotoMultiPlayersResultScreen = 86,
        kGotoMultiplayerLiveResultScreen = 87,
        kSelectNormalEvent = 88,
        kSelectMysteryEvent = 89,
        kAccessDenied = 138,
        kNetworkRequestSubmitOpenJamTrack = 180,
        kNetworkRequestCreatePrivateParty = 189,
        kNetworkRequestInviteSubmitTrack = 199,
    };
};
