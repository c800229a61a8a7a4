#pragma once

#include <cstdint>

#include "framework/Rect.h"
#include "framework/TimeControlled.h"
#include "framework/Vector.h"

class Controller;
class DisplayContext;
class Package;
class Viewport;

// The base of every user-interface element. A component has a rectangle in its
// parent's content coordinates (right and bottom edges inclusive), a parent viewport,
// a visible flag and a pass-through flag. It draws itself through a DisplayContext,
// receives messages as (sender, id, parameter) triples that climb the parent chain
// until one component handles them, takes part in focus and hit testing, and exposes
// animated values (channels, see graphics/Messages.h) to controllers.
//
// Redraw rule: a change of geometry, visibility or look requests a redraw when the
// component is visible before the change, and again when it is visible after it.
class Component : public TimeControlled {
public:
    static constexpr int kTypeId = 67;

    Component() = default;
    ~Component() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;

    // Sends message -128 (1 gained, 0 lost) from this component to itself.
    virtual void OnFocusChange(bool gained);
    // The component that really takes the focus when this one is given it.
    virtual Component* ForwardFocus() { return this; }
    // First chance at a message (game code); non-zero: handled.
    virtual int32_t OnMsg(Component* sender, int32_t id, int32_t param);
    // Second chance: the class's built-in behaviour; non-zero: handled.
    virtual int32_t OnDefaultMsg(Component* sender, int32_t id, int32_t param);
    // Joining (true) or leaving (false) the application's tree. Leaving while holding
    // the focus gives the focus back to the root.
    virtual void OnAttach(bool attached);
    virtual void OnDraw(DisplayContext& context) const = 0;
    // The component under a point in the parent's coordinates, or null.
    virtual Component* GetHitTestComponent(int16_t x, int16_t y);
    virtual void OnMouseRightDown(Vector2<short> const&) {}
    virtual void OnMouseOver() {}
    virtual void OnMouseOut() {}
    virtual void OnMouseRightUp(Vector2<short> const&) {}
    virtual void OnMouseRightDrag(Vector2<short> const&) {}
    // Point in rectangle, parent's coordinates, last row and column included.
    virtual bool HitTest(int16_t x, int16_t y) const;
    virtual void OnVisibilityChange() {}
    virtual void OnRectChange() { OnAbsoluteRectChange(); }
    virtual void OnAbsoluteRectChange() {}

    // Routes a message: OnMsg, then OnDefaultMsg, of this component and then of each
    // ancestor, until one returns non-zero. The sender and parameter pass unchanged.
    int32_t SendMsg(Component* sender, int32_t id, int32_t param);

    // Requests a redraw when this component is visible.
    void Invalidate() const;

    void SetRect(int16_t left, int16_t top, int16_t width, int16_t height);
    void SetRect(VnRect const& rect) { SetRect(rect.x, rect.y, rect.width, rect.height); }
    void SetSize(int16_t width, int16_t height);
    void SetTopLeft(int16_t x, int16_t y);
    // left = x - width / 2, top = y - height / 2 (truncating), size kept.
    void SetCenter(int16_t x, int16_t y);
    void SetVisible(bool visible);
    void SetPassThrough(bool passThrough) { mPassThrough = passThrough; }

    // Moves the component to another parent, at the front of its children (null detaches).
    void SetViewport(Viewport* parent);
    // Front or back of the parent's children; needs a parent.
    void BringToFront();
    void SendToBack();

    void TakeFocus();
    bool DescendentOrSelfHasFocus() const;
    bool IsSelfOrAncestorOf(Component const* other) const;
    // Components from this one up to its root, itself included.
    int GetDepth() const;
    // The top of this component's tree.
    Component* GetRoot();
    // Whether the tree's root is the host's root component (the application).
    bool IsInApplicationTree() const;
    // Gives the pen capture back to the root of the application.
    void ReleasePen();

    int16_t GetLeft() const { return mLeft; }
    int16_t GetTop() const { return mTop; }
    int16_t GetWidth() const { return mWidth; }
    int16_t GetHeight() const { return mHeight; }
    VnRect GetRect() const { return VnRect(mLeft, mTop, mWidth, mHeight); }
    int16_t GetRight() const { return static_cast<int16_t>(mLeft + mWidth - 1); }
    int16_t GetBottom() const { return static_cast<int16_t>(mTop + mHeight - 1); }
    int16_t GetAbsoluteLeft() const;
    int16_t GetAbsoluteTop() const;
    Viewport* GetViewport() const { return mParent; }
    Component* GetNextSibling() const { return mNext; }
    bool IsVisible() const { return mVisible; }
    bool IsPassThrough() const { return mPassThrough; }

    // Channel values as controllers exchange them, one int32 word per component:
    // reads the channel into out (up to 4 words) and returns the word count, 0 for a
    // channel this class does not handle.
    virtual int GetChannelValue(int channel, int32_t* out) const;
    // Applies a channel value (redraw rule observed); false for an unknown channel.
    virtual bool ApplyChannelValue(int channel, const int32_t* in);

    // Package form: left, top, width, height (int16), flags byte (bit 0 visible,
    // bit 1 pass-through).
    void OnSerialize(Package& package);

private:
    friend class Viewport;

    int16_t mLeft = 0;
    int16_t mTop = 0;
    int16_t mWidth = 0;
    int16_t mHeight = 0;
    Viewport* mParent = nullptr;
    bool mVisible = true;
    bool mPassThrough = true;
    Component* mNext = nullptr;
};

// Adds the rows of the component classes to the object reader's type table (call once
// at start-up; repeated calls are harmless).
void RegisterComponentTypes();
