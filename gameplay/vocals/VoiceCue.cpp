/*
 * Places, judges and draws a sung cue. Initialize centres the gem on its track's y and spans the
 * carpet from half a gem before the note to the end of its body. OnHitAttempt, OnTrackReleased and
 * UpdatePlayable move the state, and UpdatePlayable shrinks mRemainingLength as the carpet
 * advances. SetOnScreen puts the body's left end at the first unsung pixel. DrawVoiceElement asks
 * AtlasElement for each piece by state and overdrive.
 */
#include "gameplay/vocals/VoiceCue.h"

#include "game/PackageEntries.h"
#include "gameplay/vocals/PitchLine.h"
#include "graphics/BitmapMap.h"
#include "songs/Event.h"

namespace {

constexpr int32_t kGemHalfWidth = 26;
constexpr int32_t kBodyHalfHeight = 22;
// The head and the tail of a body are 18 pixels wide; a body shorter than both shows them
// overlapping.
constexpr int32_t kCapWidth = 18;
// A body shorter than this (0 to 36 pixels) draws only a head and a tail 18 pixels to its right,
// with no middle slices.
constexpr int32_t kShortBody = 37;

} // namespace

VoiceCue::VoiceCue(const VocalGemEvent& event, int32_t carpetPosition, bool overdrive,
                   int32_t lengthPixels, Viewport* carpetViewport)
    : VoiceElement(event, carpetPosition, overdrive, carpetViewport), mLength(lengthPixels),
      mRemainingLength(lengthPixels) {}

void VoiceCue::Initialize() {
    const int32_t trackY = PitchLine::ConvertMidiVoiceTrackToOnScreenYPos(GetTrack());
    mY = trackY - kGemHalfWidth;
    mOnScreenY = mY;
    mBodyY = trackY - kBodyHalfHeight;
    mCarpetStart = mCarpetPosition - kGemHalfWidth;
    // The span ends at the body's end: a cue of length 0 at position p spans p - 26 to p.
    mCarpetEnd = mCarpetPosition + mLength;
    VoiceElement::Initialize();
}

void VoiceCue::GetEntryPoints() {
    mAtlas = PackageEntries::As<BitmapMap>(kAtlasPackage, 0);
}

void VoiceCue::SetOnScreen(int32_t carpetPosition) {
    VoiceElement::SetOnScreen(carpetPosition);
    // mX is 26 left of the note, so adding 26 back gives the note itself, shifted right by the
    // part already sung; e.g. length 100 with 40 remaining puts the body 60 pixels right of the
    // note.
    mBodyX = mX + mLength + kGemHalfWidth - mRemainingLength;
    // While held, the body's left end is kept from passing left of the pitch line at x 86.
    if (mState == kActive && mBodyX < kPitchLineX) {
        mBodyX = kPitchLineX;
    }
}

void VoiceCue::Reset() {
    mRemainingLength = mLength;
    VoiceElement::Reset();
}

bool VoiceCue::VoiceTrackMatchesElement(int32_t track) const {
    return track == GetTrack();
}

bool VoiceCue::OnHitAttempt(int32_t track) {
    if (!VoiceTrackMatchesElement(track) || mState != kWaiting) {
        return false;
    }
    // A cue with length left becomes held until it completes or is released; a cue of length 0 is
    // done at once.
    mState = IsSustainable() ? kActive : kHit;
    return true;
}

void VoiceCue::OnTrackReleased(int32_t track) {
    if (VoiceTrackMatchesElement(track) && IsActive()) {
        mState = kReleasedEarly;
    }
}

void VoiceCue::UpdatePlayable(int32_t time, int32_t carpetPosition) {
    if (IsActive()) {
        // The sung part is how far the carpet has passed the note: length 120, note at 500 and
        // position 550 leave 70.
        mRemainingLength = mLength - (carpetPosition - mCarpetPosition);
        if (mRemainingLength <= 0) {
            // Clamping to 0 also makes IsSustainable false, so the body is no longer drawn.
            mRemainingLength = 0;
            mState = kCompleted;
        }
    } else if (mState == kWaiting && !IsHitable(time)) {
        mState = kMissed;
    }
}

// Hit, completed, hidden and disabled states have no row and give -1, as does the gem of active
// and released cues, so none of those is drawn.
int32_t VoiceCue::AtlasElement(Piece piece, VoiceElementState state, bool overdrive) {
    // Rows: head, middle slice, tail, gem; -1 where the piece is not drawn in that state.
    static constexpr int32_t kWaitingRow[4] = {3, 4, 5, 6};
    static constexpr int32_t kWaitingOverdriveRow[4] = {10, 11, 12, 13};
    static constexpr int32_t kActiveRow[4] = {0, 1, 2, -1};
    static constexpr int32_t kActiveOverdriveRow[4] = {7, 8, 9, -1};
    static constexpr int32_t kMissedRow[4] = {17, 18, 19, 20};
    static constexpr int32_t kReleasedRow[4] = {14, 15, 16, -1};
    switch (state) {
    case kWaiting:
        return (overdrive ? kWaitingOverdriveRow : kWaitingRow)[piece];
    case kActive:
        return (overdrive ? kActiveOverdriveRow : kActiveRow)[piece];
    case kMissed:
        return kMissedRow[piece];
    case kReleasedEarly:
        return kReleasedRow[piece];
    default:
        return -1;
    }
}

void VoiceCue::DrawVoiceElement(DisplayContext& context) const {
    if (mAtlas == nullptr) {
        return;
    }
    const auto draw = [&](Piece piece, int32_t x, int32_t y, int32_t opacity) {
        const int32_t element = AtlasElement(piece, mState, mOverdrive);
        if (element >= 0) {
            mAtlas->DrawElementAt(element, context, static_cast<int16_t>(x),
                                  static_cast<int16_t>(y), false, false,
                                  static_cast<int16_t>(opacity));
        }
    };
    const int32_t r = mRemainingLength;
    if (IsSustainable() && !IsUnplayable()) {
        if (r < kShortBody) {
            // A short body fades while held, linearly with its remaining length: 36 gives 255 and
            // 18 gives 18 * 255 / 36 = 127.
            const int32_t opacity = IsActive() ? r * 255 / (kShortBody - 1) : 255;
            draw(kHead, mBodyX, mBodyY, opacity);
            draw(kTail, mBodyX + kCapWidth, mBodyY, opacity);
        } else {
            draw(kHead, mBodyX, mBodyY, 255);
            // One middle slice per pixel between the caps: a body of 100 gets 64 slices from x +
            // 18, and the tail at x + 82.
            for (int32_t i = 0; i < r - 2 * kCapWidth; ++i) {
                draw(kMiddle, mBodyX + kCapWidth + i, mBodyY, 255);
            }
            draw(kTail, mBodyX + r - kCapWidth, mBodyY, 255);
        }
    }
    // The gem stays on the note's start and is drawn only while waiting or once missed.
    if (mState == kWaiting || mState == kMissed) {
        draw(kGem, mX, mY, 255);
    }
}
