#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "songs/TWTypes.h"

class FileSegmentStream;

// The player's 22 achievements and 6 progression rewards, kept in save segment 7 (28 bytes):
// the state byte of achievements 0 to 21, then the 6 progression flags as booleans.
//
// An achievement is locked (0), just obtained (1: its popup not yet shown) or obtained and
// shown (2); a stored state other than 1 and 2 counts as locked. Rules are checked against
// the statistics (longest streaks), and through the profile context against the current
// session and its score, the solo tour and the online profile: see Rewards.cpp. Indexes
// outside 0-21 and 0-5 are never obtained and never used as indexes.
//
// The one live instance is reached through Get(). Main thread only.
class Rewards : public SingleInstance<Rewards> {
public:
    enum AchievementRewardState : int32_t { kLocked = 0, kJustObtained = 1, kShown = 2 };
    static constexpr int32_t kFirstFansAchievement = 12;
    static constexpr int32_t kLastFansAchievement = 16;
    static constexpr int32_t kCoopAchievement = 17;
    // The menu text in front of an achievement's name in its popup.
    static constexpr int32_t kAchievementPopupText = 328;

    Rewards();
    virtual ~Rewards() = default;

    bool IsAchievementRewardObtained(TWTypes::RewardsAchievement achievement) const;
    AchievementRewardState GetAchievementRewardState(TWTypes::RewardsAchievement achievement) const;
    void SetAchievementRewardState(TWTypes::RewardsAchievement achievement,
                                   AchievementRewardState state);
    bool IsProgressionRewardObtained(TWTypes::RewardsProgression reward) const;
    // Achievements in state 1 or 2.
    int32_t GetCompletedAchievementCount() const;

    // True when the achievement was locked and its rule now holds; it is then state 1.
    // Achievements 13 to 17 are never obtained here.
    bool UpdateAchievementReward(TWTypes::RewardsAchievement achievement);
    // The fans rules of 12 to 16 at once; true when at least one became obtained.
    bool UpdateFansAchievementRewards();
    // Achievement 17 only: true when it was locked and the inbox holds a co-op result.
    bool UpdateCoopAchievementReward(TWTypes::RewardsAchievement achievement);
    // One popup per obtained fans achievement (12 only while just obtained, 13 to 16 when
    // obtained), the last one carrying the command that downloads the friends list; each
    // shown achievement becomes state 2.
    void HandleFansAchievementsPopups();
    // True when the flag was false and its rule now holds; it then becomes true.
    bool UpdateProgressionReward(TWTypes::RewardsProgression reward);
    // Marks a progression reward obtained without its rule (the developer cheat); indexes
    // outside 0-5 are ignored.
    void SetProgressionRewardObtained(TWTypes::RewardsProgression reward);

    // Every event of tour city 0 completed; every event of all five cities completed.
    bool IsMakeSomeNoiseUnlock() const;
    bool IsRoadDogUnlock() const;

    void Write(FileSegmentStream* segment) const;
    void Read(FileSegmentStream* segment);
    // Every state 0, every flag false.
    void Reset();

private:
    bool IsAchievementRuleMet(TWTypes::RewardsAchievement achievement) const;
    bool IsFansRuleMet(TWTypes::RewardsAchievement achievement) const;
    bool IsProgressionRuleMet(TWTypes::RewardsProgression reward) const;
    // Locked -> just obtained when the rule holds.
    bool Obtain(TWTypes::RewardsAchievement achievement, bool ruleMet);

    int8_t mAchievements[TWTypes::kAchievementCount];
    bool mProgression[TWTypes::kProgressionCount];
};
