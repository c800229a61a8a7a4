#pragma once

#include <cstdint>

#include "graphics/Component.h"

// The container component: an ordered list of children drawn back to front through a
// scroll offset and an optional clipping rectangle, and hit-tested front to back.
// Children are in content coordinates: a child at (left, top) shows at the viewport's
// (left - scroll x, top - scroll y). The viewport owns its children; destroying it
// releases them by the release rule.
class Viewport : public Component {
public:
    static constexpr int kTypeId = 68;

    Viewport() = default;
    ~Viewport() override;

    int GetTypeID() const override { return kTypeId; }
    ClassRecord const* GetClass() const override;
    static ClassRecord const* AsClass();

    void ControlValue(int channel, bool set, Controller* controller) override;
    void OnAttach(bool attached) override;
    void OnDraw(DisplayContext& context) const override;
    Component* GetHitTestComponent(int16_t x, int16_t y) override;
    void OnAbsoluteRectChange() override;

    virtual void Term() {}
    virtual void OffsetTo(Vector2<short> const& offset) { OffsetTo(offset.x, offset.y); }
    virtual void OffsetBy(Vector2<short> const& delta) { OffsetBy(delta.x, delta.y); }
    virtual void OffsetTo(int16_t x, int16_t y);
    virtual void OffsetBy(int16_t dx, int16_t dy);
    virtual void OnOffsetChange() {}
    // Passed up to the parent; nothing at the root.
    virtual void OnChildEvent(Component* child);

    // List operations used by Component::SetViewport (which also sets the parent).
    void AddChild(Component& child);
    void RemoveChild(Component& child);
    int16_t GetChildCount() const;
    // Child at a position from the back-most (0); 0 or less gives the first child.
    Component* GetChild(int index) const;
    Component* GetFirstChild() const { return mFirstChild; }
    Component* GetLastChild() const { return mLastChild; }
    void BringComponentToFront(Component& child);
    void SendComponentToBack(Component& child);

    // Draws each visible child back to front, without offset or clipping.
    void DrawChildList(DisplayContext& context) const;
    // The scroll change that would show the descendant whole; alignEnd aligns a
    // descendant larger than the viewport at its end instead of its start.
    void GetRequiredOffsetChange(Vector2<short>& out, Component* descendant, bool alignEnd) const;
    void ChangeOffsetToShow(Component* descendant, bool alignEnd);

    Vector2<short> GetOffset() const { return mOffset; }
    bool IsClipping() const { return mClip; }
    void SetClipping(bool clip) { mClip = clip; }
    int8_t GetSubtypeCode() const { return mSubtype; }
    void SetSubtypeCode(int8_t code) { mSubtype = code; }

    int GetChannelValue(int channel, int32_t* out) const override;
    bool ApplyChannelValue(int channel, const int32_t* in) override;

    // Package form: the Component fields, scroll x and y (int16), clip flag, subtype code
    // (int8), child count (int16) and the child references, back-most first.
    void OnSerialize(Package& package);

protected:
    // Detaches and releases every child, front-most first.
    void ReleaseChildren();

private:
    Component* GetPredecessor(Component const& child) const;
    void Unlink(Component& child);
    void DrawChildren(DisplayContext& context) const;

    bool mClip = false;
    Vector2<short> mOffset;
    int8_t mSubtype = -1;
    Component* mLastChild = nullptr;
    Component* mFirstChild = nullptr;
};
