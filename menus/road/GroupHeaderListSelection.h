#pragma once

#include <cstdint>

#include "framework/String.h"
#include "menus/lists/ListMenuSelection.h"

// A header row of the song list: the group's name (top-left, always in the header font) and
// the number of songs of the group (bottom-left: menu text 234 for 1 or less, 235 for more,
// the first "X" replaced by the count). 320 x 34; a group row never takes the selected look.
class GroupHeaderListSelection : public ListMenuSelection {
public:
    static constexpr int16_t kHeaderHeight = 34;

    GroupHeaderListSelection(const String& name, int32_t songCount);

    void Initialize() override;
    void SetLayoutSize() override { SetSize(kWidth, kHeaderHeight); }
    const Font* GetTopLeftTextFont() override { return GetTopLeftTextUnselectedFont(); }

    const String& GetName() const { return mName; }
    int32_t GetSongCount() const { return mCount; }

private:
    String mName;
    int32_t mCount;
};
