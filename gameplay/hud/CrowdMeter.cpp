/*
 * Tracks each instrument's crowd value against a window taken from tables for its instrument and
 * difficulty. OnNote works out the next value but only posts it. Update takes the value back
 * (local or from the network), stores it clamped, and handles failure, danger, blinking, icon
 * layout and the band bar. OnTime counts down the free ride, grows each failed player's sink time,
 * blinks icons in danger and redraws the bar. Every drawn part is optional: the shown state is
 * kept in fields and pushed to the sprites and viewports only when they are fetched.
 */
#include "gameplay/hud/CrowdMeter.h"

#include <algorithm>

#include "framework/EntryPoint.h"
#include "framework/TimeSystem.h"
#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "gameplay/hud/HudEntries.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"

namespace {

// By instrument (guitar, bass, drums, vocals) and difficulty (easy, medium, hard).
constexpr int32_t kNoteWeight[4][3] = {
    {200, 100, 80}, {200, 100, 80}, {125, 100, 80}, {200, 100, 80}};
// Window minimum: a value at or below it reads as 0 %. For example, the guitar easy window is 5000
// to 9000, so 7000 reads 50 %.
constexpr int32_t kVisualMin[4][3] = {
    {5000, 6000, 6500}, {5000, 6000, 6500}, {4500, 6000, 7000}, {2000, 3000, 3500}};
constexpr int32_t kVisualMax[4][3] = {
    {9000, 9000, 9000}, {9000, 9000, 9000}, {9000, 9500, 9500}, {7500, 7500, 7500}};

// Icon frames by instrument: normal, in solo, red (danger or failed).
constexpr int32_t kNormalFrame[4] = {6, 10, 8, 4};
constexpr int32_t kSoloFrame[4] = {13, 15, 14, 12};
constexpr int32_t kRedFrame[4] = {7, 11, 9, 5};

// The ceiling for stored and hit-raised values. With it, value times (kMaxValue minus weight)
// stays within int32.
constexpr int32_t kMaxValue = 10000;
// For guitar easy: 5000 + 4000 * 8333 / 10000 = 8333.
constexpr int32_t kStartPermyriad = 8333;
// The free ride floor for guitar easy is 5000 + 4000 * 1650 / 10000 = 5660.
constexpr int32_t kFreeRidePermyriad = 1650;
// Applied in EffectiveValue as failed ms * 400 / 1000.
constexpr int32_t kFailedSinkPerSecond = 400;
// The needle frame used with nobody in play, a band at 16 % or below, or the band overlay shown.
constexpr int32_t kNeedleFailed = 16;
constexpr int32_t kBarBottom = 177;
// The bar grows upward from y 177, and 127 pixels is 100 %. At 50 % the height is 63 and the top
// is 114.
constexpr int32_t kBarRange = 127;
// An icon sits at y 162 minus 125 * percentage / 100. Its glow sits 10 above, and icons that tie
// are spread 15 apart in x.
constexpr int32_t kIconBase = 162;
constexpr int32_t kGlowBase = 152;
constexpr int32_t kIconRange = 125;
constexpr int32_t kIconShift = 15;

// Difficulties outside the tables read as easy (no session, no choice yet).
int32_t TableDifficulty(int32_t difficulty) {
    // SessionDifficulty gives -1 with no session, which lands on the easy column here.
    return difficulty >= 0 && difficulty < 3 ? difficulty : 0;
}

int32_t TableInstrument(int32_t instrument) {
    return instrument >= 0 && instrument < 4 ? instrument : 0;
}

int32_t Bounded(int32_t percentage) {
    return std::clamp(percentage, 0, 100);
}

int32_t SessionDifficulty(int32_t instrument) {
    const TWSession* session = GameplayContext::GetSession();
    return session != nullptr
               ? session->GetDifficulty(static_cast<TWTypes::Instruments>(instrument))
               : -1;
}

// Moves the component but keeps its size; the coordinates are cut to int16.
void Place(Component* component, int32_t x, int32_t y) {
    if (component != nullptr) {
        component->SetRect(static_cast<int16_t>(x), static_cast<int16_t>(y), component->GetWidth(),
                           component->GetHeight());
    }
}

} // namespace

int32_t CrowdMeter::GetNoteWeight(int32_t instrument, int32_t difficulty) {
    // Indices out of range read the guitar or easy entries instead of reading past the tables.
    return kNoteWeight[TableInstrument(instrument)][TableDifficulty(difficulty)];
}

int32_t CrowdMeter::GetVisualMin(int32_t instrument, int32_t difficulty) {
    return kVisualMin[TableInstrument(instrument)][TableDifficulty(difficulty)];
}

int32_t CrowdMeter::GetVisualMax(int32_t instrument, int32_t difficulty) {
    return kVisualMax[TableInstrument(instrument)][TableDifficulty(difficulty)];
}

int32_t CrowdMeter::StartValue(int32_t instrument, int32_t difficulty) {
    const int32_t low = GetVisualMin(instrument, difficulty);
    const int32_t high = GetVisualMax(instrument, difficulty);
    return low + (high - low) * kStartPermyriad / 10000;
}

// Integer division truncates, so the value must reach minimum + window/100. For guitar easy, 5039
// gives 39 * 100 / 4000 = 0 (not alive), while 5040 gives 1.
bool CrowdMeter::IsAlive(int32_t instrument, int32_t difficulty, int32_t value) {
    const int32_t low = GetVisualMin(instrument, difficulty);
    const int32_t high = GetVisualMax(instrument, difficulty);
    return (value - low) * 100 / (high - low) > 0;
}

CrowdMeter::CrowdMeter() {
    Reset();
}

CrowdMeter::~CrowdMeter() {
    Unload();
}

// mStarted, mFreeRideTime, the solo flags and the shown state are left as they are.
void CrowdMeter::Reset() {
    for (int32_t i = 0; i < kInstruments; ++i) {
        const int32_t difficulty = SessionDifficulty(i);
        mVisualMin[i] = GetVisualMin(i, difficulty);
        mVisualMax[i] = GetVisualMax(i, difficulty);
        mNoteWeight[i] = GetNoteWeight(i, difficulty);
        mValue[i] = StartValue(i, difficulty);
        // Above any percentage, so the first update sets it.
        mLowestPercentage[i] = mValue[i];
        mFailedTime[i] = 0;
        mBlinkTimer[i] = 0;
    }
}

// The entries go by instrument: icons are 6 to 9, glows 10 to 13, glow animations 14 to 17.
void CrowdMeter::GetEntryPoints() {
    if (!HudEntries::Check("crowd meter", kPackage,
                           {{0, 0, Viewport::kTypeId},
                            {1, 1, IndexedSprite::kTypeId},
                            {2, 2, Viewport::kTypeId},
                            {3, 3, IndexedSprite::kTypeId},
                            {4, 4, TimerSequence::kTypeId},
                            {5, 5, Viewport::kTypeId},
                            {6, 13, IndexedSprite::kTypeId},
                            {14, 17, TimerSequence::kTypeId}})) {
        return;
    }
    mMeterViewport = EntryPoint::GetViewport(kPackage, 0);
    mNeedle = EntryPoint::GetIndexedSprite(kPackage, 1);
    mOverlayViewport = EntryPoint::GetViewport(kPackage, 2);
    mBandOverlay = EntryPoint::GetIndexedSprite(kPackage, 3);
    mOverlayAnimation = EntryPoint::GetTimerSequence(kPackage, 4);
    mBarViewport = EntryPoint::GetViewport(kPackage, 5);
    for (int32_t i = 0; i < kInstruments; ++i) {
        mIcons[i] = EntryPoint::GetIndexedSprite(kPackage, 6 + i);
        mGlows[i] = EntryPoint::GetIndexedSprite(kPackage, 10 + i);
        mGlowAnimations[i] = EntryPoint::GetTimerSequence(kPackage, 14 + i);
    }
}

void CrowdMeter::SetParentViewport(Viewport& parent) {
    if (mMeterViewport != nullptr) {
        mMeterViewport->SetViewport(&parent);
    }
}

// Each animation is stopped before its pointer is dropped. Shown state such as mIconShown
// survives, so the meter goes on undrawn and can be refetched.
void CrowdMeter::Unload() {
    for (int32_t i = 0; i < kInstruments; ++i) {
        if (mGlowAnimations[i] != nullptr) {
            Utilities::StopAnimationTimeSystem(*mGlowAnimations[i]);
        }
        mIcons[i] = nullptr;
        mGlows[i] = nullptr;
        mGlowAnimations[i] = nullptr;
    }
    if (mOverlayAnimation != nullptr) {
        // Out of the global time too: the animation belongs to the package going away.
        Utilities::StopAnimationTimeSystem(*mOverlayAnimation);
    }
    if (mMeterViewport != nullptr) {
        mMeterViewport->SetViewport(nullptr);
    }
    mNeedle = nullptr;
    mBandOverlay = nullptr;
    mOverlayAnimation = nullptr;
    mMeterViewport = nullptr;
    mBarViewport = nullptr;
    mOverlayViewport = nullptr;
}

bool CrowdMeter::IsInPlay(int32_t instrument) const {
    if (!Valid(instrument)) {
        return false;
    }
    // In a live band, being in play follows the network assignment, not the icons.
    if (GameplayContext::IsLiveSession()) {
        const TWNetworkGameState* band = TWNetworkGameState::Get();
        return band != nullptr && band->IsInstrumentAssigned(instrument);
    }
    return mIconShown[instrument];
}

int32_t CrowdMeter::EffectiveValue(int32_t i) const {
    if (mFailedTime[i] == 0) {
        return mValue[i];
    }
    // The sink grows with failed time, which starts at 1. A value of 4000 failed for 2501 ms gives
    // 4000 - 1000 = 3000. The product is taken in 64 bits, and the result can go below 0.
    return static_cast<int32_t>(mValue[i] -
                                static_cast<int64_t>(mFailedTime[i]) * kFailedSinkPerSecond / 1000);
}

int32_t CrowdMeter::Percentage(int32_t i) const {
    // The result is not bounded: it can be negative, or up to 125 % for 10000 on a 9000 maximum.
    return (EffectiveValue(i) - mVisualMin[i]) * 100 / (mVisualMax[i] - mVisualMin[i]);
}

int32_t CrowdMeter::GetBoundedPercentage(int32_t instrument) const {
    return Valid(instrument) ? Bounded(Percentage(instrument)) : 0;
}

int32_t CrowdMeter::BandPercentage() const {
    int32_t sum = 0;
    int32_t count = 0;
    for (int32_t i = 0; i < kInstruments; ++i) {
        if (IsInPlay(i)) {
            sum += Percentage(i);
            ++count;
        }
    }
    // Averages the raw percentages, so a player above 100 % can carry one below 0, and then bounds
    // the result.
    return count == 0 ? -1 : Bounded(sum / count);
}

bool CrowdMeter::IsAlive() const {
    return BandPercentage() > 0;
}

bool CrowdMeter::WasRed(int32_t instrument) const {
    return Valid(instrument) && mLowestPercentage[instrument] < 33;
}

bool CrowdMeter::IsGreen(int32_t instrument) const {
    return Valid(instrument) && Percentage(instrument) > 65;
}

void CrowdMeter::Send(int32_t id, int32_t parameter) {
    if (mSender != nullptr) {
        mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id), parameter);
    }
}

void CrowdMeter::Initialize(GameplayEventSender* sender) {
    mSender = sender;
    const int32_t local = GameplayContext::GetLocalInstrument();
    if (!Valid(local)) {
        return;
    }
    const TWNetworkGameState* band =
        GameplayContext::IsLiveSession() ? TWNetworkGameState::Get() : nullptr;
    for (int32_t i = 0; i < kInstruments; ++i) {
        // A live band shows every assigned instrument; otherwise only the local one is shown.
        const bool shown = band != nullptr ? band->IsInstrumentAssigned(i) : i == local;
        if (!shown) {
            continue;
        }
        ShowIcon(i, true);
        if (band != nullptr) {
            ShowGlow(i, false);
        }
        SetIconFrame(i, RestingFrame(i));
        // Update lays out the icon and bar for the start value.
        Update(i, EffectiveValue(i));
    }
    Send(TWTypes::kMsgCrowdValueGuitar + local, EffectiveValue(local));
    // The danger state is posted here because Update only reports a change of danger, and in this
    // call the old and new values match.
    if (Percentage(local) <= kDangerPercent) {
        Send(TWTypes::kMsgDangerEntered, 0);
    }
}

void CrowdMeter::OnNote(int32_t i, bool passed, bool hit, bool overdrive) {
    if (!IsInPlay(i)) {
        return;
    }
    // This latches. Wrong taps before the first passed or hit gem are ignored.
    mStarted = mStarted || passed || hit;
    if (!mStarted) {
        return;
    }
    int32_t weight = mNoteWeight[i];
    const int32_t value = mValue[i];
    int32_t next;
    if (hit) {
        if (overdrive) {
            weight *= 6;
        }
        // Hit: weight + value * (10000 - weight) / 10000. For guitar easy at 8333 this gives 8366,
        // and with overdrive (weight 1200) it gives 8533.
        next = std::min(weight + value * (kMaxValue - weight) / kMaxValue, kMaxValue);
    } else {
        // Miss: 8333 * 9800 / 10000 = 8166 for guitar easy.
        next = value * (kMaxValue - weight) / kMaxValue;
    }
    if (mFreeRideTime > 0) {
        const int32_t difficulty = GameplayContext::GetLocalDifficulty();
        // The floor uses the local difficulty for whichever instrument played the note.
        const int32_t low = GetVisualMin(i, difficulty);
        const int32_t high = GetVisualMax(i, difficulty);
        next = std::max(next, low + (high - low) * kFreeRidePermyriad / 10000);
    }
    // The value is not stored here; it comes back through Update.
    Send(TWTypes::kMsgCrowdValueGuitar + i, next);
}

void CrowdMeter::Update(int32_t i, int32_t value) {
    if (!Valid(i)) {
        return;
    }
    value = std::clamp(value, 0, kMaxValue);
    // The old percentage includes any failed sink built up so far, while alive is judged on the
    // new raw value.
    const int32_t old = Bounded(Percentage(i));
    const bool wasInDanger = old <= kDangerPercent;
    const bool alive = (value - mVisualMin[i]) * 100 / (mVisualMax[i] - mVisualMin[i]) > 0;
    if (alive) {
        mFailedTime[i] = 0;
    } else if (mFailedTime[i] == 0) {
        // Starting at 1 marks the player failed, and OnTime then grows it.
        mFailedTime[i] = 1;
    }
    mValue[i] = value;
    const int32_t now = Bounded(Percentage(i));
    const bool inDanger = now <= kDangerPercent;
    mLowestPercentage[i] = std::min(mLowestPercentage[i], now);

    if (i == GameplayContext::GetLocalInstrument() && inDanger != wasInDanger) {
        Send(inDanger ? TWTypes::kMsgDangerEntered : TWTypes::kMsgDangerLeft, 0);
    }
    if (!alive) {
        // Only a drop from above 0 reports the failure, so a failed player is reported once until
        // revived.
        if (old > 0) {
            Send(TWTypes::kMsgPlayerFailed, Utilities::InstrumentMerge(0, i));
        }
        mBlinkTimer[i] = 0;
        SetIconFrame(i, kRedFrame[i]);
    } else if (inDanger != wasInDanger) {
        if (inDanger) {
            // The first toggle comes one blink period later, from OnTime.
            mBlinkTimer[i] = kBlinkMs;
        } else {
            mBlinkTimer[i] = 0;
            SetIconFrame(i, RestingFrame(i));
        }
    }
    LayOutIcons(i, now);
    UpdateBar();
}

void CrowdMeter::LayOutIcons(int32_t changed, int32_t percentage) {
    // Only the changed icon moves in y; the rest keep their last y. At 50 % the icon lands at 162
    // - 62 = 100.
    const int32_t y = -(kIconRange * percentage / 100);
    for (int32_t k = 0; k < kInstruments; ++k) {
        if (!mIconShown[k]) {
            continue;
        }
        int32_t above = 0;
        // Each shown icon shifts 15 right for every later shown instrument at the same bounded
        // percentage. If guitar and drums both show 50 %, guitar's x is 15 and drums' x is 0.
        for (int32_t m = k + 1; m < kInstruments; ++m) {
            if (mIconShown[m] && GetBoundedPercentage(m) == GetBoundedPercentage(k)) {
                ++above;
            }
        }
        mIconX[k] = kIconShift * above;
        if (k == changed) {
            mIconY[k] = kIconBase + y;
        }
        Place(mIcons[k], mIconX[k], mIconY[k]);
        Place(mGlows[k], mIconX[k], mIconY[k] - (kIconBase - kGlowBase));
    }
}

void CrowdMeter::UpdateBar() {
    const int32_t band = BandPercentage();
    // With nobody in play the bar collapses and the needle rises to -127. The early return skips
    // the band failure message.
    if (band < 0) {
        mBarTop = kBarBottom;
        mBarHeight = 0;
        mNeedleFrame = kNeedleFailed;
        if (mBarViewport != nullptr) {
            mBarViewport->SetRect(mBarViewport->GetLeft(), kBarBottom, mBarViewport->GetWidth(), 0);
        }
        Place(mNeedle, mNeedle != nullptr ? mNeedle->GetLeft() : 0, -kBarRange);
        Place(mBandOverlay, mBandOverlay != nullptr ? mBandOverlay->GetLeft() : 0, -kBarRange);
        if (mNeedle != nullptr) {
            mNeedle->SetCurrentFrame(mNeedleFrame);
        }
        // A meter with nobody in play has no band to fail.
        return;
    }
    const int32_t height = band * kBarRange / 100;
    // Needle frames: 16 at 16 % or below (or while the overlay shows), 2 up to 32 %, 1 up to 65 %,
    // 0 above.
    if (band <= 16 || mOverlayShown) {
        mNeedleFrame = kNeedleFailed;
    } else if (band <= kDangerPercent) {
        mNeedleFrame = 2;
    } else if (band <= 65) {
        mNeedleFrame = 1;
    } else {
        mNeedleFrame = 0;
    }
    mBarTop = kBarBottom - height;
    mBarHeight = height;
    if (mNeedle != nullptr) {
        mNeedle->SetCurrentFrame(mNeedleFrame);
        // For a band at 50 %, the top is 114 and the needle goes to y -64.
        Place(mNeedle, mNeedle->GetLeft(), 50 - mBarTop);
    }
    if (mBandOverlay != nullptr) {
        Place(mBandOverlay, mBandOverlay->GetLeft(), 50 - mBarTop);
    }
    if (mBarViewport != nullptr) {
        mBarViewport->SetRect(mBarViewport->GetLeft(), static_cast<int16_t>(mBarTop),
                              mBarViewport->GetWidth(), static_cast<int16_t>(mBarHeight));
    }
    if (BandPercentage() <= 0) {
        // Posted on every call while the band is at 0 %, including each tick through OnTime.
        Send(TWTypes::kMsgBandFailed, 0);
    }
}

void CrowdMeter::OnTime(int32_t, int32_t dt) {
    mFreeRideTime = std::max(mFreeRideTime - dt, 0);
    for (int32_t i = 0; i < kInstruments; ++i) {
        if (mFailedTime[i] != 0) {
            mFailedTime[i] += dt;
        }
        const int32_t percentage = Percentage(i);
        // Blinking needs 1 % to 32 %; a failed player at 0 % stays on the red frame.
        if (IsInPlay(i) && percentage >= 1 && percentage <= kDangerPercent) {
            mBlinkTimer[i] -= dt;
            if (mBlinkTimer[i] <= 0) {
                SetIconFrame(i, mIconFrame[i] == kRedFrame[i] ? RestingFrame(i) : kRedFrame[i]);
                // Adding the period rather than resetting keeps the rhythm steady when ticks are
                // uneven.
                mBlinkTimer[i] += kBlinkMs;
            }
        }
    }
    // Redrawn every tick so the failed sink shows even when no Update comes.
    UpdateBar();
}

void CrowdMeter::OnFailed(int32_t i) {
    if (!Valid(i)) {
        return;
    }
    ShowGlow(i, false);
    if (!mOverlayShown) {
        ShowOverlay(true);
    }
}

void CrowdMeter::OnSaved() {
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    // With no network state the overlay always hides.
    if (band == nullptr || !band->IsFailedAny()) {
        ShowOverlay(false);
    }
}

void CrowdMeter::OnSavedLocal() {
    const int32_t local = GameplayContext::GetLocalInstrument();
    if (Valid(local)) {
        // Posting the start value revives the player through Update.
        Send(TWTypes::kMsgCrowdValueGuitar + local,
             StartValue(local, GameplayContext::GetLocalDifficulty()));
    }
}

void CrowdMeter::OnPlayerDisconnect(int32_t i) {
    if (!IsInPlay(i)) {
        return;
    }
    OnFailed(i);
    // Marks the player failed so their crowd sinks.
    if (mFailedTime[i] == 0) {
        mFailedTime[i] = 1;
    }
    // Hiding the icon takes the player out of play outside a live band.
    ShowIcon(i, false);
    const int32_t local = GameplayContext::GetLocalInstrument();
    if (Valid(local)) {
        // Re-running Update for the local player redraws the icon layout and bar without the
        // player who left.
        Update(local, mValue[local]);
    }
}

void CrowdMeter::OnOverdriveActivated(int32_t i) {
    if (Valid(i)) {
        ShowGlow(i, true);
    }
}

void CrowdMeter::OnOverdriveOver(int32_t i) {
    if (Valid(i)) {
        ShowGlow(i, false);
    }
}

void CrowdMeter::OnSoloStarted(int32_t i) {
    if (Valid(i)) {
        mInSolo[i] = true;
        // Replaces whatever frame shows, including red.
        SetIconFrame(i, RestingFrame(i));
    }
}

void CrowdMeter::OnSoloOver(int32_t i) {
    if (Valid(i)) {
        mInSolo[i] = false;
        SetIconFrame(i, RestingFrame(i));
    }
}

void CrowdMeter::OnFreeRideStart(int32_t remaining) {
    if (GameplayContext::IsLiveSession()) {
        mFreeRideTime = 0;
        return;
    }
    // A negative time counts as 0. On easy, 60000 ms left gives 12000, and on medium 6000. The
    // 64-bit math keeps left * 20 from overflowing.
    const int64_t left = std::max(remaining, 0);
    switch (GameplayContext::GetLocalDifficulty()) {
    case 0:
        mFreeRideTime = static_cast<int32_t>(left * 20 / 100);
        break;
    case 1:
        mFreeRideTime = static_cast<int32_t>(left * 10 / 100);
        break;
    default:
        mFreeRideTime = 0;
        break;
    }
}

int32_t CrowdMeter::RestingFrame(int32_t i) const {
    return mInSolo[i] ? kSoloFrame[i] : kNormalFrame[i];
}

void CrowdMeter::SetIconFrame(int32_t i, int32_t frame) {
    // The frame is kept so OnTime can tell red from resting when blinking.
    mIconFrame[i] = frame;
    if (mIcons[i] != nullptr) {
        mIcons[i]->SetCurrentFrame(frame);
    }
}

void CrowdMeter::ShowIcon(int32_t i, bool shown) {
    mIconShown[i] = shown;
    if (mIcons[i] != nullptr) {
        mIcons[i]->SetVisible(shown);
    }
}

void CrowdMeter::ShowGlow(int32_t i, bool shown) {
    mGlowShown[i] = shown;
    if (mGlows[i] != nullptr) {
        mGlows[i]->SetVisible(shown);
    }
    if (mGlowAnimations[i] != nullptr) {
        if (shown) {
            // Each showing restarts the glow animation from 0.
            Utilities::StartAnimationTimeSystem(*mGlowAnimations[i], 0);
        } else {
            Utilities::StopAnimationTimeSystem(*mGlowAnimations[i]);
        }
    }
}

void CrowdMeter::ShowOverlay(bool shown) {
    // This flag also forces needle frame 16 in UpdateBar.
    mOverlayShown = shown;
    if (mBandOverlay != nullptr) {
        mBandOverlay->SetVisible(shown);
    }
    if (mOverlayViewport != nullptr) {
        mOverlayViewport->SetVisible(shown);
    }
    if (mOverlayAnimation != nullptr) {
        if (shown) {
            Utilities::StartAnimationTimeSystem(*mOverlayAnimation, 0);
        } else {
            mOverlayAnimation->Stop();
        }
    }
}
