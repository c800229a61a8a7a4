#pragma once

#include <cstdint>
#include <memory>

#include "graphics/TransformViewport.h"

class Bitmap;
class Sprite;
class Viewport;

// A friend's profile picture in a row of a friends screen: the picture with a frame bitmap
// drawn over it, their bottom-right corners meeting (a 50 by 50 picture in a 54 by 54 frame
// puts the frame at (-4, -4)). The component takes the picture's size at construction and
// keeps it when the picture is swapped (the placeholder for the downloaded picture).
//
// Neither bitmap is owned. A downloaded picture handed over as a shared reference is kept
// alive by this component until it shows another bitmap or is destroyed, so the friend
// record may drop its picture (a page left, a new friends list) while the row still shows it.
class FacebookProfilePicture : public VnTransformViewport {
public:
    // Attaches itself to `parent` (when not null) with its top-left at (x, y).
    FacebookProfilePicture(Bitmap* picture, Bitmap* frame, Viewport* parent, int16_t x, int16_t y);
    FacebookProfilePicture(const std::shared_ptr<Bitmap>& picture, Bitmap* frame, Viewport* parent,
                           int16_t x, int16_t y);
    ~FacebookProfilePicture() override;

    // Shows another picture (a package's placeholder, not kept) or a downloaded one (kept).
    void SetProfileBitmap(Bitmap* picture);
    void SetProfileBitmap(const std::shared_ptr<Bitmap>& picture);

    Sprite* GetPictureSprite() const { return mPicture; }
    Sprite* GetFrameSprite() const { return mFrame; }

private:
    Sprite* mPicture = nullptr;
    Sprite* mFrame = nullptr;
    std::shared_ptr<Bitmap> mHeld;
};
