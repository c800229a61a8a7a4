#pragma once

#include <cstdint>

#include "songs/PackageIdsGenerated.h"
#include "songs/TWTypes.h"

class String;

// The texts of the menu text package (0x80520083, in the operating language) that game
// objects build captions from, and the names of cities, achievements and progression rewards
// appended to a caption: plainly, or highlighted on a line of their own in upper case in the
// caption's second font ("\n<1>NAME</>\n"). Names: text 64 + city, 20 + 2 x achievement,
// 193 + 2 x reward. Nothing is appended while the package is not loaded (or for an index it
// does not hold).
class MenuText {
public:
    static constexpr int32_t kPackageId = PackageIds::kMenuTexts;

    // The text at an index, or null.
    static const String* Get(int32_t index);
    // Appends text `index` (nothing when absent).
    static void Append(int32_t index, String& text);
    static void AppendName(int32_t index, String& text, bool highlighted);
    // Names of a city (0 to 4), an achievement (0 to 21) and a progression reward (0 to 5);
    // nothing for a value outside.
    static void AppendCityName(int32_t city, String& text, bool highlighted);
    static void AppendAchievementName(int32_t achievement, String& text, bool highlighted);
    static void AppendProgressionName(int32_t reward, String& text, bool highlighted);
};
