#pragma once

#include <memory>

#include "game/Contact.h"

class Bitmap;

// A friend of the player on the social network, with a square profile picture that is
// downloaded only when a screen asks for it (LoadProfilePicture) and dropped when the screen
// leaves (UnloadProfilePicture). The picture is shared: a row that shows it keeps its own
// reference (FacebookProfilePicture), so unloading or replacing the friends list never frees
// a bitmap still on screen. The online services supply the working record; main thread only.
class FacebookFriend : public Contact {
public:
    FacebookFriend(const String& appId, const String& name, bool online, bool gameInstalled,
                   const String& pictureAddress)
        : Contact(appId, name, String(), online, gameInstalled), mPictureAddress(pictureAddress) {}
    ~FacebookFriend() override = default;

    // Starts the download unless the address is empty or one runs; the picture is then
    // wanted. Its arrival is reported as command 249 through the social-network manager.
    virtual void LoadProfilePicture() = 0;
    // The picture is no longer wanted: it is dropped (rows keep their own references) and a
    // download still running is left to finish unheard.
    virtual void UnloadProfilePicture() = 0;
    // True when there is nothing to download (empty address) or the picture is here.
    bool IsProfilePictureLoaded() const {
        return mPictureAddress.IsEmpty() ? mPicture == nullptr : mPicture != nullptr;
    }
    // The picture, or null.
    const std::shared_ptr<Bitmap>& GetProfileBitmap() const { return mPicture; }
    const String& GetPictureAddress() const { return mPictureAddress; }

protected:
    std::shared_ptr<Bitmap> mPicture;
    String mPictureAddress;
};
