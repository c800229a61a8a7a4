/*
 * Reads texts of the menu text package through EntryPoint and appends them to a caller's String.
 * The name helpers check their value's range and map it onto the package's text index before
 * appending.
 */
#include "songs/texts/MenuText.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"

const String* MenuText::Get(int32_t index) {
    return EntryPoint::GetString(kPackageId, index);
}

void MenuText::Append(int32_t index, String& text) {
    if (const String* part = Get(index)) {
        text.AddAssign(*part);
    }
}

void MenuText::AppendName(int32_t index, String& text, bool highlighted) {
    const String* name = Get(index);
    if (name == nullptr) {
        return;
    }
    if (!highlighted) {
        text.AddAssign(*name);
        return;
    }
    // A copy is upper-cased, so the package's own text keeps its case.
    String upper(*name);
    upper.ToUpper();
    text.AddAssign(u"\n<1>");
    text.AddAssign(upper);
    text.AddAssign(u"</>\n");
}

void MenuText::AppendCityName(int32_t city, String& text, bool highlighted) {
    if (city >= 0 && city < CircuitTypes::kCityCount) {
        // City 2 gives text 66.
        AppendName(64 + city, text, highlighted);
    }
}

void MenuText::AppendAchievementName(int32_t achievement, String& text, bool highlighted) {
    if (achievement >= 0 && achievement < TWTypes::kAchievementCount) {
        // Achievement 3 gives text 26; the stride of 2 passes over the odd texts between names.
        AppendName(20 + 2 * achievement, text, highlighted);
    }
}

void MenuText::AppendProgressionName(int32_t reward, String& text, bool highlighted) {
    if (reward >= 0 && reward < TWTypes::kProgressionCount) {
        // Reward 5 gives text 203.
        AppendName(193 + 2 * reward, text, highlighted);
    }
}
