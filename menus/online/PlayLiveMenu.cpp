/*
 * The online play sub-menu. It supplies its title, bar, row scroller and background animation from
 * fixed package entries, and it keeps a badge viewport that shows the device's icon badge number.
 * GetEntryPoints must run before Initialize, because Initialize positions the badge from mBadge.
 * Push notifications redraw the badge, a finished mail composer clears row selections, and one
 * command sends the inbox request. Unload drops the badge pointer before the base unloads.
 */
#include "menus/online/PlayLiveMenu.h"

#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/NetworkProfile.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "online/DRXRequests.h"

namespace {

constexpr int32_t kScrollerEntry = 3;
constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 5;
constexpr int32_t kBadgeCaptionEntry = 6;
constexpr int32_t kBadgeEntry = 7;
constexpr int32_t kPlayLiveBackgroundEntry = 8;
// Push-notification parameter meaning the badge count changed. Other parameters fall through to
// the base handler.
constexpr int32_t kBadgeChanged = 2;

} // namespace

PlayLiveMenu::PlayLiveMenu(int32_t sceneId, PackageId packageId) : SubMenu(sceneId, packageId) {
    AddFlags(kSocialScene);
}

Text* PlayLiveMenu::GetTitleText() {
    return PackageEntries::As<Text>(GetPackage(), kTitleEntry);
}

Component* PlayLiveMenu::GetTitleRightBarSprite() {
    return PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
}

Scroller* PlayLiveMenu::GetAnimatedScroller() {
    return PackageEntries::As<Scroller>(GetPackage(), kScrollerEntry);
}

TimeSystem* PlayLiveMenu::GetBackgroundAnimationTimeSystem() {
    return PackageEntries::As<TimeSystem>(GetPackage(), kPlayLiveBackgroundEntry);
}

void PlayLiveMenu::GetEntryPoints() {
    SubMenu::GetEntryPoints();
    mBadge = PackageEntries::As<Viewport>(GetPackage(), kBadgeEntry);
}

void PlayLiveMenu::Initialize() {
    SubMenu::Initialize();
    // The badge sits right of the caption text. A 40-pixel caption puts it at left 45 with the
    // 5-pixel gap, and a missing caption or font puts it at 5.
    if (mBadge != nullptr) {
        const Text* caption = PackageEntries::As<Text>(GetPackage(), kBadgeCaptionEntry);
        const String* text = caption != nullptr ? caption->GetCaption() : nullptr;
        const Font* font = caption != nullptr ? caption->GetFont() : nullptr;
        const int width =
            text != nullptr && font != nullptr ? Utilities::TextWidth(*text, *font) : 0;
        mBadge->SetTopLeft(static_cast<int16_t>(width + kBadgeGap), 0);
    }
    // Called even without a badge; ShowBadge then does nothing.
    ShowBadge();
}

void PlayLiveMenu::ShowBadge() {
    DeviceServices* device = DeviceServices::Get();
    if (mBadge != nullptr) {
        Utilities::DisplayBadgeNumberInViewport(
            mBadge, device != nullptr ? device->GetIconBadgeNumber() : 0);
    }
}

int32_t PlayLiveMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id == FrameworkMsg::kPushNotification && param == kBadgeChanged) {
        ShowBadge();
        // Consumed here, so the base never sees badge-change notifications.
        return 1;
    }
    if (id == FrameworkMsg::kMailFinished) {
        // The mail-finished message still goes on to the base after unselecting.
        UnselectAllSelections();
    }
    return SubMenu::OnMsg(sender, id, param);
}

int32_t PlayLiveMenu::OnCommand(int32_t command) {
    if (command == CommandIds::cmdNetworkRequestInboxGetMessages) {
        const NetworkProfile* profile = NetworkProfile::Get();
        // With no profile the request is sent with an empty account id.
        InboxGetMessages::Send(profile != nullptr ? profile->GetAccountId() : String());
        return 1;
    }
    return SubMenu::OnCommand(command);
}

void PlayLiveMenu::Unload() {
    // Cleared so nothing uses the package's viewport after unload. GetEntryPoints sets it again.
    mBadge = nullptr;
    SubMenu::Unload();
}
