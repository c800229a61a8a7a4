#pragma once

#include "songs/TWScore.h"
#include "songs/TWSession.h"

// The session of a song played alone for its own sake, and the base of the tour and online
// kinds: one score, owned. The game is over once the score is filled (points not -1); the
// song is a success when the score says it was passed.
class QuickPlaySession : public TWSession {
public:
    QuickPlaySession() = default;

    int32_t GetSessionType() const override { return TWTypes::kQuickPlay; }
    bool IsSuccess() const override { return mScore.IsSongSucceeded(); }
    TWScore* GetScore() const override { return &mScore; }
    bool IsGameplayOver() const override { return mScore.GetPoints() != -1; }
    void ClearScore() override { mScore.Reset(); }
    int32_t GetResultScreenCommand() const override;
    bool IsQuickplaySession() const override { return true; }

protected:
    // The fans a result earns: the base number of its stars (1 to 5; anything else earns
    // none), doubled on hard, times 3 / 2 (rounded down) on medium, as it is on easy.
    int32_t FansOf(const int32_t (&byStars)[TWTypes::kMaxStars]) const;

private:
    mutable TWScore mScore;
};
