#pragma once

#include <memory>

#include "graphics/Sprite.h"
#include "menus/lists/ListMenuSelection.h"
#include "songs/PackageIdsGenerated.h"

class Bitmap;
class FacebookProfilePicture;

// One friend in a friends list: the profile picture (a placeholder until the friend's picture
// arrives) at (10, 7), the name at (70, 21) in a 190-pixel viewport, and a check mark at
// (261, 12): frame 0 chosen, frame 1 not (the check-box package's frames). The row keeps its
// own reference to a downloaded picture, so the friend record may drop it while it is shown.
class FriendListSelection : public ListMenuSelection {
public:
    static constexpr uint32_t kCheckPackage = packages::kCheckBox;
    static constexpr int16_t kNameLeft = 70;
    static constexpr int16_t kNameTop = 21;
    static constexpr int16_t kNameWidth = 190;

    FriendListSelection(const String& name, bool chosen);
    ~FriendListSelection() override;

    void Initialize() override;
    void OnDelete() override;
    void UpdateLayout() override;
    bool GetSelectedItem() const override { return mChosen; }
    const Font* GetTopLeftTextFont() override { return GetTopLeftTextUnselectedFont(); }

    void SetSelectedItem(bool chosen) { mChosen = chosen; }
    void SetProfilePicture(Bitmap* picture, Bitmap* frame);
    void UpdateProfilePicture(const std::shared_ptr<Bitmap>& picture);

    FacebookProfilePicture* GetProfilePicture() const { return mPicture; }
    IndexedSprite& GetCheckIcon() { return mCheck; }
    const String& GetName() const { return mName; }

private:
    String mName;
    bool mChosen;
    FacebookProfilePicture* mPicture = nullptr;
    IndexedSprite mCheck;
};
