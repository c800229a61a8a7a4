/*
 * Holds the just-unlocked flags of tour events, cities, achievements and progression rewards, and
 * builds the menu lines announcing them. Every setter and query checks its index first, ignoring
 * or answering false for one it rejects. Only the achievement and progression setters report to
 * FacadeGameLink, and only on a change from clear to set; event and city flags change silently.
 * The string methods append to the caller's text rather than replace it.
 */
#include "songs/UnlockedData.h"

#include <algorithm>
#include <iterator>

#include "framework/String.h"
#include "songs/FacadeGameLink.h"
#include "songs/texts/MenuText.h"

namespace {

// Sets a flag; logs the event of its kind when it goes from clear to set. The event's first
// value is 15, its first text the number of what was unlocked.
void SetAndReport(bool& flag, bool on, int32_t event, int32_t number) {
    // Read before assigning: setting an already-set flag again logs nothing, and clearing never
    // logs.
    const bool wasClear = !flag;
    flag = on;
    if (on && wasClear) {
        FacadeGameLink::Get()->LogEvent(event, 15, String(static_cast<int>(number)), -1, String());
    }
}

} // namespace

void UnlockedData::Reset() {
    // The two-dimensional event table is filled as one contiguous run of its sizeof(mEvents) /
    // sizeof(bool) flags.
    std::fill(&mEvents[0][0], &mEvents[0][0] + sizeof(mEvents) / sizeof(bool), false);
    std::fill(std::begin(mCities), std::end(mCities), false);
    std::fill(std::begin(mAchievements), std::end(mAchievements), false);
    std::fill(std::begin(mProgression), std::end(mProgression), false);
}

void UnlockedData::SetUnlockNewEvent(bool on, CircuitTypes::Cities city,
                                     CircuitTypes::Events event) {
    if (IsCity(city) && IsEvent(event)) {
        mEvents[city][event] = on;
    }
}

void UnlockedData::SetUnlockNewCity(bool on, CircuitTypes::Cities city) {
    if (IsCity(city)) {
        mCities[city] = on;
    }
}

void UnlockedData::SetUnlockNewAchievement(bool on, TWTypes::RewardsAchievement achievement) {
    if (achievement >= 0 && achievement < TWTypes::kAchievementCount) {
        // Setting achievement 3 twice logs one event with the text "3"; clearing it and setting it
        // again logs once more.
        SetAndReport(mAchievements[achievement], on, kAchievementEvent, achievement);
    }
}

void UnlockedData::SetUnlockNewProgression(bool on, TWTypes::RewardsProgression reward) {
    if (reward >= 0 && reward < TWTypes::kProgressionCount) {
        SetAndReport(mProgression[reward], on, kProgressionEvent, reward);
    }
}

bool UnlockedData::IsEventJustUnlocked(CircuitTypes::Cities city,
                                       CircuitTypes::Events event) const {
    return IsCity(city) && IsEvent(event) && mEvents[city][event];
}

bool UnlockedData::IsCityJustUnlocked(CircuitTypes::Cities city) const {
    return IsCity(city) && mCities[city];
}

bool UnlockedData::IsAchievementRewardJustUnlocked(TWTypes::RewardsAchievement achievement) const {
    return achievement >= 0 && achievement < TWTypes::kAchievementCount &&
           mAchievements[achievement];
}

bool UnlockedData::IsProgressionRewardJustUnlocked(TWTypes::RewardsProgression reward) const {
    return reward >= 0 && reward < TWTypes::kProgressionCount && mProgression[reward];
}

void UnlockedData::UpdateUnlockedEventString(CircuitTypes::Cities city, CircuitTypes::Events,
                                             String& text) const {
    // The event index is not used: the line names only the city.
    MenuText::Append(326, text);
    MenuText::AppendCityName(city, text, true);
}

void UnlockedData::UpdateUnlockedCityString(CircuitTypes::Cities city, String& text) const {
    MenuText::Append(327, text);
    MenuText::AppendCityName(city, text, true);
}

void UnlockedData::UpdateUnlockedAchievementString(TWTypes::RewardsAchievement achievement,
                                                   String& text) const {
    // Appends the fixed menu text, then the achievement's name; a caller that wants only this line
    // must empty its text first.
    MenuText::Append(328, text);
    MenuText::AppendAchievementName(achievement, text, true);
}

void UnlockedData::UpdateUnlockedProgressionString(TWTypes::RewardsProgression reward,
                                                   String& text) const {
    MenuText::Append(329, text);
    MenuText::AppendProgressionName(reward, text, true);
}
