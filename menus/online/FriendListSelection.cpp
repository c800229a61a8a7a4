/*
 * Builds one friend row: the name in a ticker viewport, a check sprite whose frame is 0 when
 * chosen and 1 when not, and a profile-picture widget attached as a child of the row. Initialize
 * must run before UpdateLayout. UpdateLayout rewrites the name caption and width from the stored
 * name and sets the check frame from mChosen. The row owns the picture widget: SetProfilePicture
 * replaces it, and OnDelete or the destructor frees it, each detaching it before deletion.
 */
#include "menus/online/FriendListSelection.h"

#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/widgets/FacebookProfilePicture.h"
#include "graphics/BitmapMap.h"
#include "graphics/Font.h"

namespace {

constexpr int32_t kUnselectedFont = 7;
constexpr int32_t kCheckEntry = 0;
constexpr int16_t kPictureX = 10;
constexpr int16_t kPictureY = 7;
constexpr int16_t kCheckX = 261;
constexpr int16_t kCheckY = 12;

} // namespace

FriendListSelection::FriendListSelection(const String& name, bool chosen)
    : mName(name), mChosen(chosen) {}

FriendListSelection::~FriendListSelection() {
    // The check sprite is a member and its memory goes with the row, so it is detached from its
    // viewport first.
    if (mCheck.GetViewport() != nullptr) {
        mCheck.SetViewport(nullptr);
    }
    if (mPicture != nullptr) {
        mPicture->SetViewport(nullptr);
        delete mPicture;
        mPicture = nullptr;
    }
}

void FriendListSelection::Initialize() {
    GetEntryPoints();
    // The font, name and command are set before the base Initialize. The name viewport and check
    // sprite are placed after it.
    SetUnselectedFont(PackageEntries::As<Font>(static_cast<PackageId>(kPackage), kUnselectedFont));
    SetTopLeftTextString(mName);
    // Command 0 here; the friends list gives each row its own command after Initialize.
    SetCommand(0);
    ListMenuSelection::Initialize();
    GetTopTickerViewport().SetTopLeft(kNameLeft, kNameTop);
    mCheck.SetBitmapMap(
        PackageEntries::As<BitmapMap>(static_cast<PackageId>(kCheckPackage), kCheckEntry));
    mCheck.SetTopLeft(kCheckX, kCheckY);
    // Frame 0 shows a chosen friend and frame 1 an unchosen one.
    mCheck.SetCurrentFrame(mChosen ? 0 : 1);
    SetComponentPresenceInSelection(&mCheck, true);
}

void FriendListSelection::SetProfilePicture(Bitmap* picture, Bitmap* frame) {
    // Any earlier picture is detached and freed before the new one replaces it, so calling this
    // twice does not leave two widgets attached.
    if (mPicture != nullptr) {
        mPicture->SetViewport(nullptr);
        delete mPicture;
    }
    // Attached as a child of this row (so that detaching it unlinks it).
    mPicture = new FacebookProfilePicture(picture, frame, nullptr, kPictureX, kPictureY);
    mPicture->SetViewport(this);
}

void FriendListSelection::UpdateProfilePicture(const std::shared_ptr<Bitmap>& picture) {
    // A null download leaves the current picture, such as the placeholder, in place.
    if (mPicture != nullptr && picture != nullptr) {
        mPicture->SetProfileBitmap(picture);
    }
}

void FriendListSelection::UpdateLayout() {
    ListMenuSelection::UpdateLayout();
    Text& name = GetTopLeftText();
    const Font* font = GetTopLeftTextUnselectedFont();
    name.SetFont(font);
    name.SetCaption(new String(mName), false);
    // The name is as wide as its text in the unselected font, 0 with no font, and keeps its
    // height.
    name.SetSize(font != nullptr ? static_cast<int16_t>(Utilities::TextWidth(mName, *font)) : 0,
                 name.GetHeight());
    GetTopTickerViewport().SetRect(kNameLeft, kNameTop, kNameWidth, name.GetHeight());
    mCheck.SetCurrentFrame(mChosen ? 0 : 1);
    SetLayoutSize();
}

void FriendListSelection::OnDelete() {
    if (mPicture != nullptr) {
        mPicture->SetViewport(nullptr);
        delete mPicture;
        mPicture = nullptr;
    }
    // The picture is freed and the pointer set to null here, so the destructor later finds nothing
    // to delete. The check leaves the selection before the base teardown.
    SetComponentPresenceInSelection(&mCheck, false);
    ListMenuSelection::OnDelete();
}
