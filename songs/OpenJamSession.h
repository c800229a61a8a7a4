#pragma once

#include "songs/QuickPlaySession.h"

// The session of a song played alone whose result goes to the game server: posted to an open
// jam, and the base of the invitation and private-party kinds. It shows the multiplayer results
// screen, lets the player return to the studio, and its submit choice sends the result the way
// the kind needs. GetFans is what the result earns: 27, 37, 49, 63 or 81 fans for 1 to 5 stars,
// by the difficulty rule of QuickPlaySession::FansOf.
class OpenJamSession : public QuickPlaySession {
public:
    static constexpr int32_t kFansByStars[TWTypes::kMaxStars] = {27, 37, 49, 63, 81};

    OpenJamSession() = default;

    int32_t GetSessionType() const override { return TWTypes::kOpenJam; }
    int32_t GetResultScreenCommand() const override;
    bool AllowsReturningToStudio() const override { return true; }
    bool IsQuickplaySession() const override { return false; }
    // The command of the results screen's submit choice.
    virtual int32_t GetSubmitTrackSelectionCommand() const;

    int32_t GetFans() const { return FansOf(kFansByStars); }
};
