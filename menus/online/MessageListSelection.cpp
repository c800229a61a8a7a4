/*
 * Fills one inbox row from its message and lays it out. Initialize sets the date on the bottom
 * line, the icon frame from the profile's read state, and two caption lines and a command that
 * depend on whether the message is a co-op result. UpdateLayout moves the three texts right of the
 * icon after the base layout. GetEntryPoints loads the icon's bitmap map and both fonts, which
 * GetTopLeftTextFont needs before the row is drawn unselected.
 */
#include "menus/online/MessageListSelection.h"

#include "game/CommandIds.h"
#include "game/NetworkProfile.h"
#include "game/PackageEntries.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"
#include "menus/online/MessageScreens.h"
#include "online/CircuitInboxInviteMessage.h"
#include "online/CircuitInboxMessage.h"
#include "online/NetworkProfileImpl.h"

namespace {

constexpr int16_t kTopY = 4;
constexpr int16_t kCentreY = 22;
constexpr int16_t kBottomY = 40;
constexpr int16_t kIconX = 8;
constexpr int16_t kIconCentreY = 31;

PackageId RowsPackage() {
    return static_cast<PackageId>(ListMenuSelection::kPackage);
}

} // namespace

MessageListSelection::MessageListSelection(CircuitInboxMessage& message) : mMessage(message) {}

// The icon is detached from its viewport only when it has one, before the row goes away.
MessageListSelection::~MessageListSelection() {
    if (mIcon.GetViewport() != nullptr) {
        mIcon.SetViewport(nullptr);
    }
}

void MessageListSelection::GetEntryPoints() {
    mIcon.SetBitmapMap(
        PackageEntries::As<BitmapMap>(static_cast<PackageId>(kListPackage), kIconEntry));
    // The read font doubles as the unselected font; GetTopLeftTextFont still swaps in the unread
    // font for the first line.
    mReadFont = PackageEntries::As<Font>(RowsPackage(), kReadFont);
    SetUnselectedFont(mReadFont);
    mUnreadFont = PackageEntries::As<Font>(RowsPackage(), kUnreadFont);
    ListMenuSelection::GetEntryPoints();
}

void MessageListSelection::Initialize() {
    SetBottomLeftTextString(mMessage.GetDate());
    const NetworkProfileImpl* profile = NetworkProfileImpl::Get();
    // Without a profile the icon shows frame 0, the same as an unread message.
    mIcon.SetCurrentFrame(profile != nullptr && profile->IsMsgRead(&mMessage) ? 1 : 0);
    SetComponentPresenceInSelection(&mIcon, true);
    if (mMessage.GetType() == CircuitInboxMessage::kResultCoop) {
        SetTopLeftTextString(mMessage.GetSongTitle());
        SetCenterLeftTextString(mMessage.GetSongBandName());
        SetCommand(static_cast<int16_t>(CommandIds::cmdGotoMessageResults));
    } else {
        // Every type other than a co-op result takes this branch; if the cast fails, the top line
        // is left empty but the row still runs the invite command.
        const auto* invitation = dynamic_cast<CircuitInboxInviteMessage*>(&mMessage);
        SetTopLeftTextString(invitation != nullptr ? MessageScreens::PartyCreatorName(*invitation)
                                                   : String());
        SetCenterLeftTextString(mMessage.GetSongTitle());
        SetCommand(static_cast<int16_t>(CommandIds::cmdGotoMessageInvite));
    }
    ListMenuSelection::Initialize();
}

void MessageListSelection::UpdateLayout() {
    ListMenuSelection::UpdateLayout();
    GetTopTickerViewport().SetTopLeft(kMessageTextLeft, kTopY);
    GetCenterTickerViewport().SetTopLeft(kMessageTextLeft, kCentreY);
    GetBottomLeftText().SetTopLeft(kMessageTextLeft, kBottomY);
    // The ticker windows end where the base's do, so they narrow by the move.
    UpdateTickerViewportSize();
    // The icon is registered again after the base layout and brought to the front.
    SetComponentPresenceInSelection(&mIcon, true);
    mIcon.BringToFront();
    // Centred on y 31: an icon 20 high gets top 21.
    mIcon.SetTopLeft(kIconX, static_cast<int16_t>(kIconCentreY - mIcon.GetHeight() / 2));
}

const Font* MessageListSelection::GetTopLeftTextFont() {
    if (IsSelected()) {
        return GetTopLeftTextSelectedFont();
    }
    const NetworkProfileImpl* profile = NetworkProfileImpl::Get();
    // With no profile the first line uses the unread font.
    return profile != nullptr && profile->IsMsgRead(&mMessage) ? mReadFont : mUnreadFont;
}
