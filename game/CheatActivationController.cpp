/*
 * Runs the hidden cheat entry. OnMsg follows the hold-and-tap gesture and OnKey follows key downs
 * against mSequence, and either path ends in ActivateInput, which swaps the input mapping, shows
 * the on-screen keyboard and turns touches off. While the entry is open, OnKey passes each key
 * down to DetectCheatActivation, which buffers digits in mTyped and toggles the first cheat whose
 * code and parameter are complete. OnTime counts time only while mControllable is registered in
 * global time, and it closes the entry after kTimeOutMs.
 */
#include "game/CheatActivationController.h"

#include <algorithm>

#include "application/Application.h"
#include "framework/KeyManager.h"
#include "framework/PenManager.h"
#include "game/Cheat.h"
#include "game/CheatContainer.h"
#include "game/InputMapper.h"
#include "graphics/Messages.h"
#include "songs/MediaPlayer.h"

namespace {

// Ten key codes, kFirstDigitKey to kLastDigitKey inclusive, count as digits; a digit's value is
// its code minus kFirstDigitKey.
bool IsDigit(int32_t key) {
    return key >= CheatActivationController::kFirstDigitKey &&
           key <= CheatActivationController::kLastDigitKey;
}

void PlayEffect(int32_t sound) {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->StopSoundFx();
        player->PlaySoundFx(static_cast<SoundId::Id>(sound), false);
    }
}

int32_t Distance(int32_t a, int32_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

CheatActivationController::CheatActivationController() {
    mControllable.SetController(this);
}

CheatActivationController::~CheatActivationController() {
    Terminate();
    mControllable.SetController(nullptr);
}

// A negative count stores an empty sequence, which OnKey never matches; mListening keeps repeated
// calls from adding the listener twice.
void CheatActivationController::Initialize(const int32_t* keys, int32_t count) {
    mSequence.assign(keys, keys + (count > 0 ? count : 0));
    if (!mListening) {
        VnPenManager::Get()->AddListener(&mControllable);
        mListening = true;
    }
}

void CheatActivationController::Terminate() {
    StopTimer();
    if (mListening) {
        if (VnPenManager* pens = VnPenManager::Peek()) {
            pens->RemoveListener(&mControllable);
        }
        mListening = false;
    }
}

void CheatActivationController::StartTimer() {
    mElapsed = 0;
    if (!mControllable.IsRegisteredInGlobalTime()) {
        mControllable.RegisterInGlobalTime();
    }
}

void CheatActivationController::StopTimer() {
    if (mControllable.IsRegisteredInGlobalTime()) {
        mControllable.UnRegisterInGlobalTime();
    }
}

void CheatActivationController::ClearGesture() {
    // -100 means no first finger is down; OnMsg counts taps of the second finger only while
    // mFirstX differs from it.
    mFirstX = mFirstY = mAnchorX = mAnchorY = -100;
    mTapCount = 0;
    mLastTapTime = 0;
}

// Never consumes a message. Example: the first finger goes down, then the second taps at
// (200,300), (210,320) and (195,310), each within kTapWindowMs of the last. The first tap sets the
// anchor, all three stay under kTapDistance of it on both axes, and the third opens the entry.
int32_t CheatActivationController::OnMsg(Component*, int32_t id, int32_t param) {
    if (!mEnabled) {
        return 0;
    }
    const int pen = PenParamIndex(param);
    const auto x = static_cast<int16_t>(PenParamX(param));
    const auto y = static_cast<int16_t>(PenParamY(param));
    if (id == FrameworkMsg::kPenDown && pen == 0) {
        ClearGesture();
        mFirstX = x;
        mFirstY = y;
    } else if (id == FrameworkMsg::kPenDown && pen == 1 && mFirstX != -100) {
        const int32_t now = Application::GetRealTime();
        if (mTapCount == 0) {
            mAnchorX = x;
            mAnchorY = y;
        } else if (now - mLastTapTime > kTapWindowMs) {
            // A late tap drops the whole gesture, first finger included, so the first finger must
            // be pressed again.
            ClearGesture();
            return 0;
        }
        if (Distance(x, mAnchorX) < kTapDistance && Distance(y, mAnchorY) < kTapDistance) {
            ++mTapCount;
            mLastTapTime = now;
            if (mTapCount >= kTapsToOpen) {
                ActivateInput();
                ClearGesture();
            }
        }
    } else if ((id == FrameworkMsg::kPenUp && pen == 0) ||
               (id == FrameworkMsg::kPenLeft && (pen == 0 || pen == 1))) {
        // Lifting the first finger, or either finger leaving, cancels the gesture; the second
        // finger lifting between taps does not.
        ClearGesture();
    }
    return 0;
}

void CheatActivationController::OnTime(int32_t, int32_t elapsed) {
    mElapsed += elapsed;
    if (mElapsed >= kTimeOutMs) {
        DeactivateInput();
    }
}

// Key-ups, and keys while disabled, are claimed exactly when the entry is open. With sequence
// {5,5,9}, keys 5, 5 bring mTypedCount to 2; a third 5 misses the 9, resets the count and is not
// counted as a new first key.
bool CheatActivationController::OnKey(int32_t, int32_t key, bool up) {
    if (up || !mEnabled) {
        return mEntryOpen;
    }
    if (mEntryOpen) {
        mElapsed = 0;
        DetectCheatActivation(key);
        return true;
    }
    const int32_t length = static_cast<int32_t>(mSequence.size());
    if (length > 0 && mTypedCount < length && key == mSequence[mTypedCount]) {
        ++mTypedCount;
        StartTimer();
        if (mTypedCount >= length) {
            mTypedCount = 0;
            ActivateInput();
            // ActivateInput zeroed mElapsed, and the timer keeps running, so an open entry left
            // idle for kTimeOutMs closes.
            StartTimer();
        }
    } else {
        mTypedCount = 0;
        StopTimer();
    }
    return false;
}

void CheatActivationController::ActivateInput() {
    if (InputMapper* mapper = InputMapper::Get()) {
        mSavedMapping = mapper->ChangeMapping(InputMapper::kCheatEntry);
    }
    mTypedCount = 0;
    mElapsed = 0;
    mEntryOpen = true;
    VnKeyManager::GetInstance()->EnableOnScreenKeyboard(true);
    // No timer starts here, so an entry opened by the gesture has no time-out.
    VnPenManager::Get()->Deactivate();
}

// Also runs with the entry closed, at the time-out of a partly typed sequence, and it still resets
// the count, stops the timer and reactivates touches.
void CheatActivationController::DeactivateInput() {
    if (mEntryOpen) {
        InputMapper* mapper = InputMapper::Get();
        if (mapper != nullptr && mSavedMapping >= 0 &&
            mapper->GetMapping() == InputMapper::kCheatEntry) {
            mapper->ChangeMapping(static_cast<InputMapper::Mapping>(mSavedMapping));
        }
        mEntryOpen = false;
    }
    mTypedCount = 0;
    StopTimer();
    if (VnKeyManager* keys = VnKeyManager::Peek()) {
        keys->EnableOnScreenKeyboard(false);
    }
    VnPenManager::Get()->Activate();
}

// Example: a cheat has code keys {8,9} and one parameter digit. Typing 8, 9, 12 matches the code
// over min(3, 2) digits, reaches 2 + 1 digits and gives parameter 12 - 7 = 5. Cheats are scanned
// by id, and the first complete one wins.
void CheatActivationController::DetectCheatActivation(int32_t key) {
    if (!IsDigit(key) || mTypedCount >= kTypedCapacity) {
        DeactivateInput();
        return;
    }
    mTyped[mTypedCount++] = key;
    const CheatContainer* cheats = CheatContainer::Get();
    bool waiting = false;
    for (int32_t id = 0; cheats != nullptr && id < CheatContainer::kCapacity; ++id) {
        Cheat* cheat = cheats->GetCheat(id);
        if (cheat == nullptr || cheat->GetCodeLength() <= 0) {
            continue;
        }
        const int32_t compared = std::min(mTypedCount, cheat->GetCodeLength());
        if (!std::equal(mTyped, mTyped + compared, cheat->GetCode())) {
            continue;
        }
        if (mTypedCount == cheat->GetCodeLength() + cheat->GetParamLength()) {
            int32_t parameter = 0;
            for (int32_t i = cheat->GetCodeLength(); i < mTypedCount; ++i) {
                parameter = parameter * 10 + (mTyped[i] - kFirstDigitKey);
            }
            if (!cheat->IsActivated()) {
                mCheatUsed = true;
                PlayEffect(kSwitchedOnSound);
                cheat->Activate(parameter);
            } else {
                PlayEffect(kSwitchedOffSound);
                cheat->Deactivate();
            }
            DeactivateInput();
            return;
        }
        // When no matching cheat is still short of digits, a dead-end digit closes the entry.
        if (mTypedCount < cheat->GetCodeLength() + cheat->GetParamLength()) {
            waiting = true;
        }
    }
    if (!waiting) {
        DeactivateInput();
    }
}
