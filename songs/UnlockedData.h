#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

class String;

// What the last result has just unlocked, carried by every session from the tour update to
// the results screen's popups: events (by city and position), cities, achievements and
// progression rewards, each a flag, all clear at construction and after Reset. Setting an
// achievement or a progression reward that was clear logs the usage event of its kind (149
// and 150). Flags outside their ranges are neither set nor reported. The popup captions
// append their text (326 to 329 of the menu texts) and the name to a given text.
class UnlockedData {
public:
    static constexpr int32_t kAchievementEvent = 149;
    static constexpr int32_t kProgressionEvent = 150;

    UnlockedData() = default;
    virtual ~UnlockedData() = default;

    void Reset();

    void SetUnlockNewEvent(bool on, CircuitTypes::Cities city, CircuitTypes::Events event);
    void SetUnlockNewCity(bool on, CircuitTypes::Cities city);
    void SetUnlockNewAchievement(bool on, TWTypes::RewardsAchievement achievement);
    void SetUnlockNewProgression(bool on, TWTypes::RewardsProgression reward);

    bool IsEventJustUnlocked(CircuitTypes::Cities city, CircuitTypes::Events event) const;
    bool IsCityJustUnlocked(CircuitTypes::Cities city) const;
    bool IsAchievementRewardJustUnlocked(TWTypes::RewardsAchievement achievement) const;
    bool IsProgressionRewardJustUnlocked(TWTypes::RewardsProgression reward) const;

    // Text 326 and the city's highlighted name (the event is not named).
    void UpdateUnlockedEventString(CircuitTypes::Cities city, CircuitTypes::Events event,
                                   String& text) const;
    // Text 327 and the city's highlighted name.
    void UpdateUnlockedCityString(CircuitTypes::Cities city, String& text) const;
    // Text 328 and the achievement's highlighted name.
    void UpdateUnlockedAchievementString(TWTypes::RewardsAchievement achievement,
                                         String& text) const;
    // Text 329 and the reward's highlighted name.
    void UpdateUnlockedProgressionString(TWTypes::RewardsProgression reward, String& text) const;

private:
    static bool IsCity(int32_t city) { return city >= 0 && city < CircuitTypes::kCityCount; }
    static bool IsEvent(int32_t event) { return event >= 0 && event < CircuitTypes::kEventCount; }

    bool mEvents[CircuitTypes::kCityCount][CircuitTypes::kEventCount] = {};
    bool mCities[CircuitTypes::kCityCount] = {};
    bool mAchievements[TWTypes::kAchievementCount] = {};
    bool mProgression[TWTypes::kProgressionCount] = {};
};
