/*
 * Turns screen touches into pen messages through a lazily created singleton and a separately
 * installed PenHost that maps, hit-tests and delivers. While input is on, each handler converts
 * the point with ToGame, tracks the pen's position and target, messages the target and then every
 * listener. While input is off, strokes are either held for Activate to repost or lost, and
 * Deactivate and OnAppResumed cancel open strokes.
 */
#include "framework/PenManager.h"

#include <algorithm>

#include "framework/EventQueue.h"

namespace {
VnPenManager* gPenManager = nullptr;
PenHost* gPenHost = nullptr;

constexpr int kGrowthStep = 32;
constexpr int kMaxCoordinate = 0x3FFF;
} // namespace

VnPenManager* VnPenManager::Get() {
    if (gPenManager == nullptr) {
        // Created on first use; after Destroy, the next Get makes a fresh one with no listeners or
        // held strokes.
        gPenManager = new VnPenManager();
    }
    return gPenManager;
}

VnPenManager* VnPenManager::Peek() {
    return gPenManager;
}

void VnPenManager::Destroy() {
    delete gPenManager;
    gPenManager = nullptr;
}

void VnPenManager::SetHost(PenHost* host) {
    gPenHost = host;
}

PenHost* VnPenManager::GetHost() {
    return gPenHost;
}

VnPenManager::VnPenManager() {
    mListeners.reserve(kGrowthStep);
}

VnPenManager::~VnPenManager() = default;

int32_t VnPenManager::PackParam(int x, int y, int pen) {
    x = std::clamp(x, 0, kMaxCoordinate);
    y = std::clamp(y, 0, kMaxCoordinate);
    // Example: (100, 50, pen 2) gives 100 << 18 | 50 << 4 | 2 = 26215202. An x of 8192 or more
    // sets bit 31 and the result turns negative, which is why GetPenPositionX reads it back with
    // an unsigned shift; negative coordinates become 0.
    return static_cast<int32_t>((static_cast<uint32_t>(x) << 18) | (static_cast<uint32_t>(y) << 4) |
                                (static_cast<uint32_t>(pen) & 0xFu));
}

Component* VnPenManager::GetPenTarget(int pen) const {
    return pen >= 0 && pen < kPenCount ? mTargets[pen] : nullptr;
}

bool VnPenManager::ToGame(int16_t x, int16_t y, int16_t& gx, int16_t& gy) const {
    if (gPenHost == nullptr) {
        return false;
    }
    const int w = gPenHost->GetRootWidth();
    const int h = gPenHost->GetRootHeight();
    int X = x;
    int Y = y;
    // Any orientation other than 2, 4 or 8 keeps the screen point. Example, orientation 8 with
    // width 320: touch (10, 20) becomes (300, 10).
    switch (gPenHost->GetGameOrientation()) {
    case 4:
        X = w - x;
        Y = h - y;
        break;
    case 8:
        X = w - y;
        Y = x;
        break;
    case 2:
        X = y;
        Y = h - x;
        break;
    default:
        break;
    }
    gx = static_cast<int16_t>(std::clamp(X, -32768, 32767));
    gy = static_cast<int16_t>(std::clamp(Y, -32768, 32767));
    return true;
}

void VnPenManager::Send(Component* to, Component* sender, int32_t id, int32_t param) {
    if (gPenHost != nullptr) {
        gPenHost->SendPenMsg(to, sender, id, param);
    }
}

void VnPenManager::OnPenDown(int16_t x, int16_t y, signed char pen) {
    // A pen outside 0..kPenCount-1 would index past mPositions, mTargets and mHeldPens.
    if (pen < 0 || pen >= kPenCount) {
        return;
    }
    if (!mActive) {
        Hold(kEventPenDown, x, y, pen);
        return;
    }
    int16_t gx = 0;
    int16_t gy = 0;
    if (!ToGame(x, y, gx, gy)) {
        return;
    }
    // x values fill the first kPenCount slots and y values the rest, as GetPenX and GetPenY read
    // them.
    mPositions[pen] = gx;
    mPositions[kPenCount + pen] = gy;
    Component* target = gPenHost->HitTest(gx, gy);
    // This target gets the stroke's later messages until the finger moves over another component
    // or lifts.
    mTargets[pen] = target;
    const int32_t param = PackParam(gx, gy, pen);
    if (target != nullptr) {
        Send(target, target, kPenDownMsg, param);
    }
    // The target may have been destroyed by its own message.
    TellListeners(mTargets[pen], kPenDownMsg, param);
}

void VnPenManager::OnPenDrag(int16_t x, int16_t y, signed char pen) {
    if (pen < 0 || pen >= kPenCount) {
        return;
    }
    if (!mActive) {
        Hold(kEventPenDrag, x, y, pen);
        return;
    }
    int16_t gx = 0;
    int16_t gy = 0;
    if (!ToGame(x, y, gx, gy)) {
        return;
    }
    // A drag that maps to the same game point as the last one sends nothing.
    if (gx == mPositions[pen] && gy == mPositions[kPenCount + pen]) {
        return;
    }
    mPositions[pen] = gx;
    mPositions[kPenCount + pen] = gy;
    Component* now = gPenHost->HitTest(gx, gy);
    const int32_t param = PackParam(gx, gy, pen);
    // Moving onto another component, or off every component, sends PenLeft to the old target and
    // makes the new one, possibly null, the target.
    if (now != mTargets[pen]) {
        if (mTargets[pen] != nullptr) {
            Send(mTargets[pen], mTargets[pen], kPenLeftMsg, param);
        }
        mTargets[pen] = now;
    }
    if (now != nullptr) {
        Send(now, now, kPenDragMsg, param);
    }
    TellListeners(mTargets[pen], kPenDragMsg, param);
}

void VnPenManager::OnPenUp(int16_t x, int16_t y, signed char pen) {
    if (pen < 0 || pen >= kPenCount) {
        return;
    }
    if (!mActive) {
        Hold(kEventPenUp, x, y, pen);
        return;
    }
    int16_t gx = 0;
    int16_t gy = 0;
    if (!ToGame(x, y, gx, gy)) {
        return;
    }
    // The up goes to the stroke's target, not to what is under the finger, and mPositions keeps
    // the last down or drag point.
    const int32_t param = PackParam(gx, gy, pen);
    Component* target = mTargets[pen];
    if (target != nullptr) {
        Send(target, target, kPenUpMsg, param);
    }
    TellListeners(mTargets[pen], kPenUpMsg, param);
    // Cleared only after the listeners, so they still get the target as sender.
    mTargets[pen] = nullptr;
}

void VnPenManager::CancelAll() {
    for (int pen = 0; pen < kPenCount; ++pen) {
        const int32_t param = -16 + pen;
        Component* target = mTargets[pen];
        if (target != nullptr) {
            Send(target, target, kPenCancelMsg, param);
        }
        TellListeners(mTargets[pen], kPenCancelMsg, param);
        mTargets[pen] = nullptr;
    }
    // Every pen index becomes requestable again, even ones RequestPenIndex handed out.
    std::fill(std::begin(mFreePens), std::end(mFreePens), uint8_t{1});
}

void VnPenManager::SetInputActive(bool active) {
    if (active) {
        // Turning input on creates the manager; turning it off never does.
        Get()->Activate();
    } else if (VnPenManager* pens = Peek()) {
        pens->Deactivate();
    }
}

void VnPenManager::HoldInput() {
    if (VnPenManager* pens = Peek()) {
        pens->HoldStrokes();
    }
}

void VnPenManager::Activate() {
    mActive = true;
    mHolding = false;
    // Posted, not delivered: the screen that turned input on finishes taking the focus first,
    // and the next frame hands the strokes to what it draws under them.
    for (int i = 0; i < mHeldCount; ++i) {
        const HeldEvent& e = mHeld[i];
        AddEventAt(static_cast<IPhoneEventType>(e.type), PackPenEventPosition(e.x, e.y), e.pen,
                   e.time);
    }
    // Without this the same held events would be posted again by a later Activate.
    DropHeld();
}

void VnPenManager::Deactivate() {
    mActive = false;
    mHolding = false;
    // Held strokes go first, so none of them is posted later, then open strokes are cancelled.
    DropHeld();
    CancelAll();
}

void VnPenManager::HoldStrokes() {
    if (!mActive) {
        mHolding = true;
    }
}

void VnPenManager::Hold(int32_t type, int16_t x, int16_t y, signed char pen) {
    if (!mHolding) {
        return;
    }
    if (type != kEventPenDown && !mHeldPens[pen]) {
        return; // a stroke that began before, or one that found no room: its down was not kept
    }
    // The last kPenCount places are kept for the ends of the strokes held, so that none is
    // handed over without its end.
    if (type != kEventPenUp && mHeldCount >= kHeldEventCount - kPenCount) {
        return;
    }
    // With 32 places and 5 pens, downs and drags stop at 27 events; each of the at most 5 open
    // strokes can still add its up, so mHeldCount never passes 32.
    if (type == kEventPenDown) {
        mHeldPens[pen] = true;
    }
    int32_t time = kNoEventTime;
    GetInputEventTime(time);
    mHeld[mHeldCount++] = HeldEvent{type, x, y, pen, time};
    if (type == kEventPenUp) {
        mHeldPens[pen] = false;
    }
}

void VnPenManager::DropHeld() {
    mHeldCount = 0;
    std::fill(std::begin(mHeldPens), std::end(mHeldPens), false);
}

void VnPenManager::OnAppResumed() {
    // The touches of before the suspension will not end: their strokes are over.
    DropHeld();
    if (mActive) {
        CancelAll();
    }
}

void VnPenManager::AddListener(const Component* listener) {
    // Capacity grows by kGrowthStep at a time; reserving first keeps push_back from reallocating
    // on its own.
    if (mListeners.size() == mListeners.capacity()) {
        mListeners.reserve(mListeners.capacity() + kGrowthStep);
    }
    mListeners.push_back(const_cast<Component*>(listener));
}

void VnPenManager::ForgetComponent(const Component* component) {
    for (Component*& target : mTargets) {
        if (target == component) {
            target = nullptr;
        }
    }
    // From the back, so erasing slot i leaves the lower indexes still to visit in place; every
    // occurrence goes.
    for (size_t i = mListeners.size(); i > 0; --i) {
        if (mListeners[i - 1] == component) {
            DropListenerAt(i - 1);
        }
    }
}

void VnPenManager::DropListenerAt(size_t i) {
    if (mTelling > 0) {
        mListeners[i] = nullptr;
        mHasHoles = true;
    } else {
        mListeners.erase(mListeners.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void VnPenManager::TellListeners(Component* sender, int32_t id, int32_t param) {
    // No copy of the list: a listener removed or destroyed while others are told leaves a
    // null slot, so the indexes stay valid, and the holes close once the telling is over.
    ++mTelling;
    // Listeners added while telling land past count and are not told this time; a reallocation by
    // AddListener does no harm because slots are read by index.
    const size_t count = mListeners.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* listener = mListeners[i]) {
            Send(listener, sender, id, param);
        }
    }
    // When a listener's message leads to another TellListeners, the holes are closed only as the
    // outermost one ends.
    if (--mTelling == 0 && mHasHoles) {
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), nullptr),
                         mListeners.end());
        mHasHoles = false;
    }
}

void VnPenManager::RemoveListener(const Component* listener) {
    for (size_t i = mListeners.size(); i > 0; --i) {
        if (mListeners[i - 1] == listener && listener != nullptr) {
            DropListenerAt(i - 1);
            return;
        }
    }
}

int VnPenManager::RequestPenIndex() {
    for (int pen = 0; pen < kPenCount; ++pen) {
        // The lowest free index wins; -1 when all kPenCount are taken.
        if (mFreePens[pen] != 0) {
            mFreePens[pen] = 0;
            return pen;
        }
    }
    return -1;
}

void VnPenManager::FreePenIndex(int pen) {
    if (pen >= 0 && pen < kPenCount) {
        // Out-of-range indexes, including -1 from a failed request, are ignored; freeing twice
        // does nothing more.
        mFreePens[pen] = 1;
    }
}

int IPhone_RequestPenIndex() {
    return VnPenManager::Get()->RequestPenIndex();
}

void IPhone_FreePenIndex(int pen) {
    VnPenManager::Get()->FreePenIndex(pen);
}
