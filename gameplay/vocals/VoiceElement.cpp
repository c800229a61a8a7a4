/*
 * Holds the placement, attachment and judging rules shared by vocal gems. The carpet span from
 * mCarpetStart to mCarpetEnd decides visibility. SetOnScreen turns the span start into a viewport
 * x and attaches to the carpet viewport, while SetOffScreen and Reset detach the element and set
 * its position to -1. OnDraw narrows the context's clip to the parent viewport, lets the subclass
 * draw and restores the clip afterwards.
 */
#include "gameplay/vocals/VoiceElement.h"

#include <algorithm>

#include "graphics/DisplayContext.h"
#include "graphics/Viewport.h"
#include "songs/Event.h"

VoiceElement::VoiceElement(const VocalGemEvent& event, int32_t carpetPosition, bool overdrive,
                           Viewport* carpetViewport)
    : mEvent(&event), mCarpetPosition(carpetPosition), mCarpetViewport(carpetViewport),
      mOverdrive(overdrive) {}

VoiceElement::~VoiceElement() {
    Detach();
}

void VoiceElement::Attach() {
    // The viewport is set only when it changes, so placing an element every frame does not attach
    // it again.
    if (mCarpetViewport != nullptr && GetViewport() != mCarpetViewport) {
        SetViewport(mCarpetViewport);
    }
}

void VoiceElement::Detach() {
    if (GetViewport() != nullptr) {
        SetViewport(nullptr);
    }
}

void VoiceElement::Initialize() {
    Detach();
}

void VoiceElement::SetOnScreen(int32_t carpetPosition) {
    // A start of 1000 at carpet position 950 gives x 136, which is 50 pixels right of the pitch
    // line.
    mX = mCarpetStart + kPitchLineX - carpetPosition;
    // This restores the on-screen y that SetOffScreen replaced with -1.
    mY = mOnScreenY;
    Attach();
}

void VoiceElement::SetOffScreen() {
    mX = -1;
    mY = -1;
    Detach();
}

void VoiceElement::Reset() {
    mState = kWaiting;
    mX = -1;
    mY = -1;
    Detach();
    // The subclass's Initialize sets its y and span again, and the Detach it calls finds nothing
    // left to detach.
    Initialize();
}

int32_t VoiceElement::GetStartTime() const {
    return mEvent->GetStartTime();
}

int32_t VoiceElement::GetTrack() const {
    return mEvent->GetTrack();
}

bool VoiceElement::IsHitable(int32_t time) const {
    const int32_t start = mEvent->GetStartTime();
    const int32_t half = GetHalfHitTimeZone();
    // The window is half open: a start of 2000 is hittable from 1850 up to 1999.
    return start - half <= time && time < start + half;
}

bool VoiceElement::IsPresentOnScreen(int32_t carpetPosition) const {
    // The element is present when its span overlaps the stretch from 86 pixels behind to 234
    // ahead, and a hidden element never counts as present.
    return mCarpetStart < carpetPosition + kVisibleAhead &&
           carpetPosition - kVisibleBehind < mCarpetEnd && mState != kHidden;
}

bool VoiceElement::IsOffScreenAndNotPlayed(int32_t carpetPosition) const {
    // True only when the start lies more than 234 pixels ahead, beyond the visible stretch.
    return carpetPosition + kVisibleAhead < mCarpetStart;
}

bool VoiceElement::IsOnOrOffScreenAndNotPlayed(int32_t carpetPosition) const {
    // True whenever the current position has not reached the start, whether the element is visible
    // or not.
    return carpetPosition < mCarpetStart;
}

void VoiceElement::OnDraw(DisplayContext& context) const {
    const Viewport* parent = GetViewport();
    if (parent == nullptr) {
        return;
    }
    // The parent's area in screen coordinates: the context's origin is the parent's content
    // origin while its children draw.
    const int left = context.GetOriginX() + parent->GetOffset().x;
    const int top = context.GetOriginY() + parent->GetOffset().y;
    const int x0 = std::max<int>(left, context.GetClipX());
    const int y0 = std::max<int>(top, context.GetClipY());
    const int x1 =
        std::min<int>(left + parent->GetWidth(), context.GetClipX() + context.GetClipWidth());
    const int y1 =
        std::min<int>(top + parent->GetHeight(), context.GetClipY() + context.GetClipHeight());
    // Nothing is drawn when the parent lies wholly outside the current clip.
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const int16_t saved[4] = {context.GetClipX(), context.GetClipY(), context.GetClipWidth(),
                              context.GetClipHeight()};
    context.SetAbsoluteClippingRect(static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                    static_cast<int16_t>(x1 - x0), static_cast<int16_t>(y1 - y0));
    DrawVoiceElement(context);
    // The caller's clip is restored, so sibling drawing is not narrowed.
    context.SetAbsoluteClippingRect(saved[0], saved[1], saved[2], saved[3]);
}
