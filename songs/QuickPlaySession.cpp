/*
 * Gives the quick-play results command and turns the score's stars into fans.
 */
#include "songs/QuickPlaySession.h"

#include "songs/SessionCommands.h"

int32_t QuickPlaySession::GetResultScreenCommand() const {
    return SessionCommands::kGotoQuickPlayResultScreen;
}

int32_t QuickPlaySession::FansOf(const int32_t (&byStars)[TWTypes::kMaxStars]) const {
    const int32_t stars = mScore.GetStars();
    if (stars < 1 || stars > TWTypes::kMaxStars) {
        return 0;
    }
    // Stars index from 1, so 3 stars with {27, 37, 49, 63, 81} give 49: 98 on hard, 73 on medium
    // (147 / 2 rounded down).
    const int32_t fans = byStars[stars - 1];
    switch (GetDifficultyLocal()) {
    case TWTypes::kHard:
        return fans * 2;
    case TWTypes::kMedium:
        return fans * 3 / 2;
    default:
        return fans;
    }
}
