/*
 * Keeps a state byte for each achievement and a flag for each progression reward, moves them from
 * locked to obtained when their rules hold, and saves both arrays. Every update goes through
 * Obtain or UpdateProgressionReward, which change state only on the locked-to-obtained edge and
 * report whether that happened. The rule checks read the Statistics and ProfileContext singletons
 * at the moment of the call. HandleFansAchievementsPopups then moves the fans achievements it
 * shows to state 2. Write and Read stream the achievement bytes and then the progression booleans,
 * so the two must keep the same order.
 */
#include "game/Rewards.h"

#include "game/Constants.h"
#include "game/Statistics.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/popups/ProfileContext.h"
#include "songs/FileSegmentStream.h"
#include "songs/TWScore.h"

namespace {

// The longest note streak each instrument needs (guitar, bass, drums, vocals).
constexpr int32_t kStreakNeeded[TWTypes::kInstrumentCount] = {
    Constants::strumaestroRequireStreakCount, Constants::speedyFingersRequireStreakCount,
    Constants::hardBeaterRequireStreakCount, Constants::vocaliciousRequireStreakCount};

// The fans achievements 12 to 16: 12 counts online and offline fans, the others online only.
constexpr int32_t kFansNeeded[] = {
    Constants::thousandFansMinFansCount, Constants::fiveThousandFansMinFansCount,
    Constants::tenThousandFansMinFansCount, Constants::hundredThousandFansMinFansCount,
    Constants::millionFansMinFansCount};

constexpr int32_t kHardDifficulty = TWTypes::kHard;
// Bounds the all-cities loops of progression rewards 4 and 5.
constexpr int32_t kTourCities = CircuitTypes::kCityCount;

// States 1 and 2 count as obtained; 0 and any other byte, such as an unexpected saved value, count
// as locked.
bool IsObtainedState(int8_t state) {
    return state == Rewards::kJustObtained || state == Rewards::kShown;
}

} // namespace

Rewards::Rewards() {
    // The constructor locks every entry, so a Read that returns early on an invalid segment still
    // leaves defined values.
    Reset();
}

void Rewards::Reset() {
    for (int8_t& state : mAchievements) {
        state = kLocked;
    }
    for (bool& flag : mProgression) {
        flag = false;
    }
}

bool Rewards::IsAchievementRewardObtained(TWTypes::RewardsAchievement achievement) const {
    return GetAchievementRewardState(achievement) != kLocked;
}

Rewards::AchievementRewardState
Rewards::GetAchievementRewardState(TWTypes::RewardsAchievement achievement) const {
    // An out-of-range index and a stored byte other than 1 or 2 both report locked, so the cast
    // below only ever sees 1 or 2.
    if (achievement < 0 || achievement >= TWTypes::kAchievementCount ||
        !IsObtainedState(mAchievements[achievement])) {
        return kLocked;
    }
    return static_cast<AchievementRewardState>(mAchievements[achievement]);
}

void Rewards::SetAchievementRewardState(TWTypes::RewardsAchievement achievement,
                                        AchievementRewardState state) {
    if (achievement >= 0 && achievement < TWTypes::kAchievementCount) {
        // An out-of-range index is ignored without any change.
        mAchievements[achievement] = static_cast<int8_t>(state);
    }
}

bool Rewards::IsProgressionRewardObtained(TWTypes::RewardsProgression reward) const {
    return reward >= 0 && reward < TWTypes::kProgressionCount && mProgression[reward];
}

int32_t Rewards::GetCompletedAchievementCount() const {
    int32_t count = 0;
    for (const int8_t state : mAchievements) {
        count += IsObtainedState(state) ? 1 : 0;
    }
    return count;
}

bool Rewards::Obtain(TWTypes::RewardsAchievement achievement, bool ruleMet) {
    if (achievement < 0 || achievement >= TWTypes::kAchievementCount ||
        IsObtainedState(mAchievements[achievement]) || !ruleMet) {
        return false;
    }
    mAchievements[achievement] = kJustObtained;
    return true;
}

bool Rewards::IsAchievementRuleMet(TWTypes::RewardsAchievement achievement) const {
    const ProfileContext& context = *ProfileContext::Get();
    // Achievements 0 to 3 double as instrument indexes: achievement 2 compares the longest streak
    // on instrument 2 with kStreakNeeded[2]. Without statistics the rule fails.
    if (achievement >= 0 && achievement <= 3) {
        const Statistics* statistics = Statistics::Get();
        return statistics != nullptr &&
               statistics->GetLongestNoteStreak(achievement) >= kStreakNeeded[achievement];
    }
    // Achievement 10 counts completed events in the profile context, not anything in the session
    // score.
    if (achievement == 10) {
        return context.GetCompletedEventCount() >= Constants::stillKickingMinEventsCount;
    }
    // Only 12 is routed here; 13 to 16 reach their fans rule only through
    // UpdateFansAchievementRewards.
    if (achievement == kFirstFansAchievement) {
        return IsFansRuleMet(achievement);
    }
    // Every rule left below reads the last session's score, so none of them can hold without one.
    const TWScore* score = context.GetSessionScore();
    if (score == nullptr) {
        return false;
    }
    switch (achievement) {
    case 4:
    case 5:
    case 6:
    case 7:
        // Achievements 4 to 7 are per instrument: achievement 6 needs session instrument 2 and a
        // perfect gem success percentage.
        return context.GetSessionInstrument() == achievement - 4 &&
               score->GetGemSuccessPercent() == Constants::perfectSuccessPercentage;
    case 8:
        return context.GetSessionDifficulty() == kHardDifficulty &&
               score->GetStars() == TWTypes::kMaxStars;
    case 9:
        return context.IsSessionSuccess() && score->IsComeBackFromRedAttained();
    case 11:
        return score->GetOverdriveTime() >= Constants::highOverdriveDurationInMs;
    case 18:
        return score->IsOverdriveOverloadAttained();
    case 19:
        return score->IsBandSaviorAttained();
    case 20:
        return score->IsInUnisonAttained();
    case 21:
        return score->IsFlawlessTeamworkAttained();
    default:
        return false; // 13 to 17 have rules of their own
    }
}

bool Rewards::IsFansRuleMet(TWTypes::RewardsAchievement achievement) const {
    const ProfileContext& context = *ProfileContext::Get();
    const int64_t online = context.GetOnlineFans();
    // Offsets from 12 into kFansNeeded: achievement 14 reads kFansNeeded[2].
    const int64_t needed = kFansNeeded[achievement - kFirstFansAchievement];
    if (achievement == kFirstFansAchievement) {
        // Only the first fans achievement adds offline fans to the online count.
        return online + context.GetOfflineFans() >= needed;
    }
    return online >= needed;
}

bool Rewards::UpdateAchievementReward(TWTypes::RewardsAchievement achievement) {
    return Obtain(achievement, IsAchievementRuleMet(achievement));
}

bool Rewards::UpdateFansAchievementRewards() {
    bool changed = false;
    for (int32_t a = kFirstFansAchievement; a <= kLastFansAchievement; ++a) {
        // Obtain sits to the left of ||, so it runs for every fans achievement even after one has
        // changed. Written the other way round, short-circuiting would skip the rest.
        changed = Obtain(a, IsFansRuleMet(a)) || changed;
    }
    return changed;
}

bool Rewards::UpdateCoopAchievementReward(TWTypes::RewardsAchievement achievement) {
    // The index check runs before Obtain, so any other achievement returns false without a state
    // change.
    return achievement == kCoopAchievement &&
           Obtain(achievement, ProfileContext::Get()->HasCoopResult());
}

void Rewards::HandleFansAchievementsPopups() {
    int32_t last = -1;
    // Scans down from 16 and stops at the first obtained one, giving the highest obtained fans
    // achievement, or -1 when there is none.
    for (int32_t a = kLastFansAchievement; a >= kFirstFansAchievement && last < 0; --a) {
        last = IsObtainedState(mAchievements[a]) ? a : -1;
    }
    for (int32_t a = kFirstFansAchievement; a <= kLastFansAchievement; ++a) {
        // Achievement 12 shows only while just obtained; 13 to 16 show in state 1 or 2, so they
        // show again on every call.
        const bool show = a == kFirstFansAchievement ? mAchievements[a] == kJustObtained
                                                     : IsObtainedState(mAchievements[a]);
        if (!show) {
            continue;
        }
        ProfilePopup popup;
        // When the menu string is missing, the text starts empty and only the achievement name is
        // added to it.
        if (const String* text = Utilities::GetMenuString(kAchievementPopupText)) {
            popup.text = *text;
        }
        TWUtils::UpdateAchievementName(a, popup.text, true);
        popup.selectCommand = Constants::cmdSelectAndHidePopup;
        // Only the popup of the highest obtained fans achievement carries the friends-download
        // follow-up; the others get 0.
        popup.followUpCommand = a == last ? Constants::cmdFacebookRequestDownloadFriends : 0;
        ProfileContext::Get()->ShowPopup(popup);
        // State 2 keeps 12 from showing again on a later call.
        mAchievements[a] = kShown;
    }
}

bool Rewards::IsProgressionRuleMet(TWTypes::RewardsProgression reward) const {
    const ProfileContext& context = *ProfileContext::Get();
    switch (reward) {
    case 0:
        return IsMakeSomeNoiseUnlock();
    case 1:
    case 2:
    case 3:
        // Rewards 1 to 3 use their own index as the city index, so reward 3 checks city 3.
        return context.IsCityUnlocked(reward);
    case 4:
        // Reward 4 needs every tour city unlocked and stops at the first locked one.
        for (int32_t city = 0; city < kTourCities; ++city) {
            if (!context.IsCityUnlocked(city)) {
                return false;
            }
        }
        return true;
    case 5:
        return IsRoadDogUnlock();
    default:
        return false;
    }
}

bool Rewards::UpdateProgressionReward(TWTypes::RewardsProgression reward) {
    // As with Obtain, this is true only on the false-to-true edge; a flag already set or a rule
    // that fails leaves the array untouched.
    if (reward < 0 || reward >= TWTypes::kProgressionCount || mProgression[reward] ||
        !IsProgressionRuleMet(reward)) {
        return false;
    }
    mProgression[reward] = true;
    return true;
}

void Rewards::SetProgressionRewardObtained(TWTypes::RewardsProgression reward) {
    if (reward >= 0 && reward < TWTypes::kProgressionCount) {
        mProgression[reward] = true;
    }
}

bool Rewards::IsMakeSomeNoiseUnlock() const {
    return ProfileContext::Get()->IsCityCompleted(0);
}

bool Rewards::IsRoadDogUnlock() const {
    // Asks the profile context about each city and fails on the first one not completed.
    for (int32_t city = 0; city < kTourCities; ++city) {
        if (!ProfileContext::Get()->IsCityCompleted(city)) {
            return false;
        }
    }
    return true;
}

void Rewards::Write(FileSegmentStream* segment) const {
    for (const int8_t state : mAchievements) {
        // Must match Read: all achievement bytes first, then all progression booleans.
        segment->WriteByte(state);
    }
    for (const bool flag : mProgression) {
        segment->WriteBoolean(flag);
    }
    // Marks the segment valid so that Read will accept it.
    segment->SetValidDataFlag(true);
}

void Rewards::Read(FileSegmentStream* segment) {
    // An invalid segment keeps the current values, which on a fresh instance are those set by
    // Reset.
    if (!segment->HasValidData()) {
        return;
    }
    for (int8_t& state : mAchievements) {
        // Bytes are read back unchecked; the getters report any value other than 1 or 2 as locked.
        state = segment->ReadByte();
    }
    for (bool& flag : mProgression) {
        flag = segment->ReadBoolean();
    }
}
