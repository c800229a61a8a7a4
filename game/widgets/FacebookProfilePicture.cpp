#include "game/widgets/FacebookProfilePicture.h"

#include "graphics/Sprite.h"
#include "graphics/Viewport.h"

FacebookProfilePicture::FacebookProfilePicture(Bitmap* picture, Bitmap* frame, Viewport* parent,
                                               int16_t x, int16_t y) {
    mPicture = new Sprite();
    mPicture->SetBitmap(picture);
    SetTopLeft(x, y);
    SetSize(mPicture->GetWidth(), mPicture->GetHeight());
    // Attached as a component (not only linked into the list), so that detaching or deleting
    // the picture takes it out of its parent's children.
    SetViewport(parent);
    mFrame = new Sprite();
    mFrame->SetBitmap(frame);
    mFrame->SetTopLeft(static_cast<int16_t>(GetWidth() - mFrame->GetWidth()),
                       static_cast<int16_t>(GetHeight() - mFrame->GetHeight()));
    AddChild(*mPicture);
    AddChild(*mFrame);
}

FacebookProfilePicture::FacebookProfilePicture(const std::shared_ptr<Bitmap>& picture,
                                               Bitmap* frame, Viewport* parent, int16_t x,
                                               int16_t y)
    : FacebookProfilePicture(picture.get(), frame, parent, x, y) {
    mHeld = picture;
}

FacebookProfilePicture::~FacebookProfilePicture() {
    for (Sprite** sprite : {&mPicture, &mFrame}) {
        (*sprite)->SetBitmap(nullptr);
        RemoveChild(**sprite);
        delete *sprite;
        *sprite = nullptr;
    }
}

void FacebookProfilePicture::SetProfileBitmap(Bitmap* picture) {
    mPicture->SetBitmap(picture);
    mHeld.reset();
    Invalidate();
}

void FacebookProfilePicture::SetProfileBitmap(const std::shared_ptr<Bitmap>& picture) {
    std::shared_ptr<Bitmap> keep = picture; // the old reference may be the same bitmap
    SetProfileBitmap(picture.get());
    mHeld = std::move(keep);
}
