/*
 * Keeps a component's children in a singly linked list from mFirstChild to mLastChild through each
 * child's mNext. The last child is front-most: it is drawn last and hit-tested first. Drawing and
 * hit testing shift into content coordinates by left minus the scroll offset mOffset, and with
 * clipping on, drawing is cut to the viewport's rectangle. OffsetTo and OffsetBy scroll, calling
 * the OnOffsetChange hook and invalidating, and ChangeOffsetToShow computes the shift that brings
 * a nested descendant into view. The package form reads offset, clip, subtype and the child list,
 * attaching each child to this viewport.
 */
#include "graphics/Viewport.h"

#include <algorithm>

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"

Viewport::~Viewport() {
    ReleaseChildren();
}

void Viewport::ReleaseChildren() {
    // The loop ends only when mLastChild changes, so clearing the child's viewport or releasing it
    // must take the child out of this list.
    while (mLastChild != nullptr) {
        Component* child = mLastChild;
        child->SetViewport(nullptr);
        SafeRelease(child);
    }
}

ClassRecord const* Viewport::AsClass() {
    return LinkClass(kTypeId, Component::AsClass());
}

ClassRecord const* Viewport::GetClass() const {
    return AsClass();
}

// ---------------------------------------------------------------------------------------------
// Child list

Component* Viewport::GetPredecessor(Component const& child) const {
    // A linear walk from the head; the first child gets null.
    Component* previous = nullptr;
    for (Component* c = mFirstChild; c != nullptr && c != &child; c = c->mNext) {
        previous = c;
    }
    return previous;
}

void Viewport::Unlink(Component& child) {
    // The predecessor is relinked, or the head moves on when the child is first. mLastChild falls
    // back to the predecessor.
    Component* previous = GetPredecessor(child);
    if (previous != nullptr) {
        previous->mNext = child.mNext;
    } else if (mFirstChild == &child) {
        mFirstChild = child.mNext;
    }
    if (mLastChild == &child) {
        mLastChild = previous;
    }
    child.mNext = nullptr;
}

void Viewport::AddChild(Component& child) {
    // Appending at the end makes the child front-most.
    child.mNext = nullptr;
    if (mLastChild != nullptr) {
        mLastChild->mNext = &child;
    } else {
        mFirstChild = &child;
    }
    mLastChild = &child;
    child.Invalidate();
}

void Viewport::RemoveChild(Component& child) {
    Unlink(child);
    child.Invalidate();
}

int16_t Viewport::GetChildCount() const {
    int16_t count = 0;
    // The count comes from walking the list on each call.
    for (Component* c = mFirstChild; c != nullptr; c = c->mNext) {
        ++count;
    }
    return count;
}

Component* Viewport::GetChild(int index) const {
    Component* c = mFirstChild;
    // The walk follows index links. An index past the end returns null, and a negative one returns
    // the first child.
    for (int i = 0; i < index && c != nullptr; ++i) {
        c = c->mNext;
    }
    return c;
}

void Viewport::BringComponentToFront(Component& child) {
    // With fewer than two children there is nothing to reorder.
    if (mFirstChild == nullptr || mFirstChild->mNext == nullptr) {
        return;
    }
    RemoveChild(child);
    AddChild(child);
}

void Viewport::SendComponentToBack(Component& child) {
    if (mFirstChild == nullptr || mFirstChild->mNext == nullptr) {
        return;
    }
    RemoveChild(child);
    // The child is put at the head, the back-most place.
    child.mNext = mFirstChild;
    mFirstChild = &child;
    if (mLastChild == nullptr) {
        mLastChild = &child;
    }
    child.Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Drawing and hit testing

void Viewport::DrawChildren(DisplayContext& context) const {
    // Children are drawn in list order, back to front, so later ones paint over earlier ones;
    // hidden children are skipped.
    for (Component const* c = mFirstChild; c != nullptr; c = c->mNext) {
        if (c->IsVisible()) {
            c->OnDraw(context);
        }
    }
}

void Viewport::DrawChildList(DisplayContext& context) const {
    // This is the child-drawing step subclasses call; VnTransformViewport calls it under its
    // matrix.
    DrawChildren(context);
}

void Viewport::OnDraw(DisplayContext& context) const {
    // A hidden viewport draws nothing, also when it is drawn directly rather than by its
    // parent (a game scene draws its marked components on top of the tree).
    if (!IsVisible()) {
        return;
    }
    // Left minus offset moves the context origin to where content (0,0) lands; the shift is undone
    // at the end.
    const auto dx = static_cast<int16_t>(GetLeft() - mOffset.x);
    const auto dy = static_cast<int16_t>(GetTop() - mOffset.y);
    context.OffsetBy(dx, dy);
    if (!mClip) {
        DrawChildren(context);
    } else {
        // The current clip in content coordinates, intersected with the visible area.
        const int originX = context.GetOriginX();
        const int originY = context.GetOriginY();
        const int clipX = context.GetClipX() - originX;
        const int clipY = context.GetClipY() - originY;
        // For example, origin 100, clip x 120 width 50, offset 0 and width 30 give clipX 20, x0 20
        // and x1 min(70, 30) = 30. That is a clip 10 wide at absolute 120.
        const int x0 = std::max(clipX, static_cast<int>(mOffset.x));
        const int y0 = std::max(clipY, static_cast<int>(mOffset.y));
        const int x1 = std::min(clipX + context.GetClipWidth(), mOffset.x + GetWidth());
        const int y1 = std::min(clipY + context.GetClipHeight(), mOffset.y + GetHeight());
        // An empty intersection skips the children entirely; otherwise the previous clip is
        // restored after drawing.
        if (x1 - x0 > 0 && y1 - y0 > 0) {
            const int16_t saved[4] = {context.GetClipX(), context.GetClipY(),
                                      context.GetClipWidth(), context.GetClipHeight()};
            context.SetAbsoluteClippingRect(
                static_cast<int16_t>(x0 + originX), static_cast<int16_t>(y0 + originY),
                static_cast<int16_t>(x1 - x0), static_cast<int16_t>(y1 - y0));
            DrawChildren(context);
            context.SetAbsoluteClippingRect(saved[0], saved[1], saved[2], saved[3]);
        }
    }
    context.OffsetBy(static_cast<int16_t>(-dx), static_cast<int16_t>(-dy));
}

Component* Viewport::GetHitTestComponent(int16_t x, int16_t y) {
    if (!IsVisible() || !HitTest(x, y)) {
        return nullptr;
    }
    // The point moves from parent coordinates into content coordinates, the inverse of the drawing
    // shift.
    const auto cx = static_cast<int16_t>(x - GetLeft() + mOffset.x);
    const auto cy = static_cast<int16_t>(y - GetTop() + mOffset.y);
    // Front-most first, stepping back through GetPredecessor, which walks from the head at each
    // step.
    for (Component* c = mLastChild; c != nullptr; c = GetPredecessor(*c)) {
        if (Component* hit = c->GetHitTestComponent(cx, cy)) {
            return hit;
        }
    }
    // No child took the point, so the viewport itself answers as a component.
    return Component::GetHitTestComponent(x, y);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

void Viewport::OffsetTo(int16_t x, int16_t y) {
    mOffset = Vector2<short>(x, y);
    // OnOffsetChange lets subclasses react; VnTransformViewport marks its matrix dirty there.
    OnOffsetChange();
    Invalidate();
}

void Viewport::OffsetBy(int16_t dx, int16_t dy) {
    // The sums are cast to short, so an offset past 32767 wraps.
    mOffset =
        Vector2<short>(static_cast<short>(mOffset.x + dx), static_cast<short>(mOffset.y + dy));
    OnOffsetChange();
    Invalidate();
}

void Viewport::OnChildEvent(Component* child) {
    // The event is passed up toward the top viewport; this level adds nothing.
    if (Viewport* parent = GetViewport()) {
        parent->OnChildEvent(child);
    }
}

namespace {
// The scroll change along one axis that shows a span of size `size` at `rel` in a
// window of `window` pixels.
int16_t RequiredChange(int rel, int size, int window, bool alignEnd) {
    // Examples with a window of 100: rel -10 and size 20 give -10; rel 90 and size 20 give end,
    // which is 10; size 150 gives end or rel, chosen by alignEnd; a span already inside gives 0.
    const int end = rel + size - window;
    int change = 0;
    if (size > window) {
        change = alignEnd ? end : rel;
    } else if (end > 0) {
        change = end;
    } else if (rel < 0) {
        change = rel;
    }
    return static_cast<int16_t>(change);
}
} // namespace

void Viewport::GetRequiredOffsetChange(Vector2<short>& out, Component* descendant,
                                       bool alignEnd) const {
    out = Vector2<short>(0, 0);
    if (descendant == nullptr) {
        return;
    }
    int sumX = 0;
    int sumY = 0;
    Viewport const* v = descendant->GetViewport();
    // Each intermediate viewport's left minus offset is added, which takes the descendant's
    // position into this viewport's content coordinates.
    for (; v != nullptr && v != this; v = v->GetViewport()) {
        sumX += v->GetLeft() - v->mOffset.x;
        sumY += v->GetTop() - v->mOffset.y;
    }
    // Null here means this viewport is not an ancestor, so the change stays zero.
    if (v == nullptr) {
        return;
    }
    // Subtracting this viewport's offset gives the position inside its visible window.
    const auto relX = static_cast<int16_t>(descendant->GetLeft() - mOffset.x + sumX);
    const auto relY = static_cast<int16_t>(descendant->GetTop() - mOffset.y + sumY);
    out.x = RequiredChange(relX, descendant->GetWidth(), GetWidth(), alignEnd);
    out.y = RequiredChange(relY, descendant->GetHeight(), GetHeight(), alignEnd);
}

void Viewport::ChangeOffsetToShow(Component* descendant, bool alignEnd) {
    Vector2<short> change;
    GetRequiredOffsetChange(change, descendant, alignEnd);
    OffsetBy(change.x, change.y);
}

// ---------------------------------------------------------------------------------------------
// Notifications and channels

void Viewport::OnAttach(bool attached) {
    // next is taken before the callback, so the walk survives a child changing its own link.
    for (Component* c = mFirstChild; c != nullptr;) {
        Component* next = c->mNext;
        c->OnAttach(attached);
        c = next;
    }
    // Children are told first, then this component, and then the attach message goes out.
    Component::OnAttach(attached);
    SendMsg(this, FrameworkMsg::kAttached, attached ? 1 : 0);
}

void Viewport::OnAbsoluteRectChange() {
    for (Component* c = mFirstChild; c != nullptr; c = c->mNext) {
        c->OnAbsoluteRectChange();
    }
}

void Viewport::ControlValue(int channel, bool set, Controller* controller) {
    if (channel == Channel::kOpacity) {
        // Opacity goes to every child instead of through this component's own handling.
        for (Component* c = mFirstChild; c != nullptr; c = c->mNext) {
            c->ControlValue(channel, set, controller);
        }
        return;
    }
    Component::ControlValue(channel, set, controller);
}

int Viewport::GetChannelValue(int channel, int32_t* out) const {
    if (channel == Channel::kViewportRect) {
        // The viewport rect channel reads as the plain rect.
        return Component::GetChannelValue(Channel::kRect, out);
    }
    return Component::GetChannelValue(channel, out);
}

bool Viewport::ApplyChannelValue(int channel, const int32_t* in) {
    if (channel == Channel::kViewportRect) {
        const int16_t oldLeft = GetLeft();
        const int16_t oldTop = GetTop();
        Component::ApplyChannelValue(Channel::kRect, in);
        // The offset moves with the rect, so children keep their screen positions. For example,
        // left + 10 and offset + 10 cancel out in left minus offset.
        OffsetBy(static_cast<int16_t>(GetLeft() - oldLeft),
                 static_cast<int16_t>(GetTop() - oldTop));
        return true;
    }
    return Component::ApplyChannelValue(channel, in);
}

// ---------------------------------------------------------------------------------------------
// Package form

void Viewport::OnSerialize(Package& package) {
    Component::OnSerialize(package);
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    uint8_t clip = 0;
    int8_t subtype = -1;
    int16_t count = 0;
    package.SerializeBytes(&offsetX, 2);
    package.SerializeBytes(&offsetY, 2);
    package.SerializeBytes(&clip, 1);
    package.SerializeBytes(&subtype, 1);
    package.SerializeBytes(&count, 2);
    // Every field is read before any is applied, so a failed read leaves offset, clip and subtype
    // unchanged.
    if (package.IsReadFailing()) {
        return;
    }
    mOffset = Vector2<short>(offsetX, offsetY);
    mClip = clip != 0;
    mSubtype = subtype;
    // A zero or negative count reads no children.
    for (int i = 0; i < count; ++i) {
        void* object = package.SerializePointer(Component::kTypeId, true, false);
        if (package.IsReadFailing()) {
            return;
        }
        if (object == nullptr) {
            // A child list names components only; a null entry is a corrupt package.
            package.FailLoad();
            return;
        }
        // Each child is linked to this viewport as it is read.
        static_cast<Component*>(object)->SetViewport(this);
    }
}
