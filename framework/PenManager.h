#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Component;

// What the pen manager needs of the user-interface tree: the root's size and game
// orientation, the hit test and message delivery. The application side installs it;
// components stay opaque here.
class PenHost {
public:
    virtual ~PenHost() = default;
    virtual int16_t GetRootWidth() const = 0;
    virtual int16_t GetRootHeight() const = 0;
    // The game orientation: 1 portrait, 2 quarter turn, 4 upside down, 8 three quarters.
    virtual int GetGameOrientation() const = 0;
    // The front-most component under the point in game coordinates, or null.
    virtual Component* HitTest(int16_t x, int16_t y) = 0;
    virtual void SendPenMsg(Component* to, Component* sender, int32_t id, int32_t param) = 0;
};

// Turns touches into pen messages. Each finger is a pen (index 0-4); the component under
// the pen when it goes down stays its target for the whole stroke. Listeners receive
// every pen message of every pen as well.
//
// Input is off (inactive) while screens change. A screen that is drawn in its final layout
// but does not take input yet can have the strokes that begin meanwhile held: they are kept,
// in order, and posted again to the event queue when input comes back (Activate), so that
// the next frame delivers them to what is drawn under them; turning input off again
// (Deactivate) drops them, as it drops every stroke.
class VnPenManager {
public:
    static constexpr int kPenCount = 5;
    static constexpr int32_t kPenDownMsg = -117;
    static constexpr int32_t kPenDragMsg = -116;
    static constexpr int32_t kPenLeftMsg = -115;
    static constexpr int32_t kPenUpMsg = -118;
    static constexpr int32_t kPenCancelMsg = -114;

    static VnPenManager* Get();
    // The singleton when it exists; Destroy deletes it (application destruction).
    static VnPenManager* Peek();
    static void Destroy();

    static void SetHost(PenHost* host);
    static PenHost* GetHost();

    virtual ~VnPenManager();

    // Turns input on; strokes held meanwhile are posted to the event queue, oldest first.
    void Activate();
    void Deactivate();
    // While input is off: strokes that begin from now on are held until Activate (at most
    // kHeldEventCount events; later ones are dropped). Does nothing while input is on.
    void HoldStrokes();
    // Activates the manager (creating it) or deactivates the existing one (making none).
    static void SetInputActive(bool active);
    // Holds the strokes of the existing manager (see HoldStrokes).
    static void HoldInput();
    bool IsActive() const { return mActive; }
    bool IsHolding() const { return mHolding; }
    int GetHeldEventCount() const { return mHeldCount; }

    void AddListener(const Component* listener);
    void RemoveListener(const Component* listener);
    // A component being destroyed: it stops being a pen target and a listener, so no
    // later pen message reaches freed memory.
    void ForgetComponent(const Component* component);

    // Screen coordinates, from the event drain.
    void OnPenDown(int16_t x, int16_t y, signed char pen);
    void OnPenDrag(int16_t x, int16_t y, signed char pen);
    void OnPenUp(int16_t x, int16_t y, signed char pen);
    void OnAppResumed();

    // The message parameter: x << 18 | y << 4 | pen, coordinates clamped to 0..16383.
    static int32_t PackParam(int x, int y, int pen);
    static int GetPenPositionX(int param) {
        return static_cast<int>(static_cast<uint32_t>(param) >> 18);
    }
    static int GetPenPositionY(int param) { return (param >> 4) & 0x3FFF; }
    static int GetPenIndex(int param) { return param & 0xF; }

    Component* GetPenTarget(int pen) const;
    int16_t GetPenX(int pen) const { return mPositions[pen]; }
    int16_t GetPenY(int pen) const { return mPositions[kPenCount + pen]; }

    // Pen indices for the touches of the GL view.
    int RequestPenIndex();
    void FreePenIndex(int pen);

    static constexpr int kHeldEventCount = 32;

private:
    // A pen event held while a screen is not taking input yet: screen coordinates, as the
    // event queue carries them, and the moment of the touch.
    struct HeldEvent {
        int32_t type; // the event queue's pen event type (1 down, 2 drag, 3 up)
        int16_t x;
        int16_t y;
        signed char pen;
        int32_t time;
    };

    VnPenManager();
    // While holding: keeps the event when it belongs to a stroke that began while holding.
    void Hold(int32_t type, int16_t x, int16_t y, signed char pen);
    void DropHeld();
    bool ToGame(int16_t x, int16_t y, int16_t& gx, int16_t& gy) const;
    void Send(Component* to, Component* sender, int32_t id, int32_t param);
    // Tells every listener; one that was removed or destroyed meanwhile is skipped, one
    // added meanwhile hears from the next message on. Allocates nothing.
    void TellListeners(Component* sender, int32_t id, int32_t param);
    // Takes listener slot i out: nulled while listeners are being told (their indexes
    // must not move), erased otherwise.
    void DropListenerAt(size_t i);
    void CancelAll();

    int16_t mPositions[2 * kPenCount] = {};
    bool mActive = false;
    bool mHolding = false;
    HeldEvent mHeld[kHeldEventCount] = {};
    int mHeldCount = 0;
    bool mHeldPens[kPenCount] = {}; // pens whose stroke began while holding
    // Listeners in the order they were added; a slot may be null while they are being told.
    std::vector<Component*> mListeners;
    int mTelling = 0;       // nesting depth of TellListeners
    bool mHasHoles = false; // null slots wait for the end of the telling
    Component* mTargets[kPenCount] = {};
    uint8_t mFreePens[kPenCount] = {1, 1, 1, 1, 1};
};

int IPhone_RequestPenIndex();
void IPhone_FreePenIndex(int pen);
