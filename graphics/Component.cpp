/*
 * Implements the base component around two pieces of shared state: the process-wide host pointer,
 * which every redraw, focus, pen-capture and attachment query goes through, and the mParent chain,
 * which is walked for message routing, depth, root and absolute position. Every geometry setter
 * ends in SetRect and every visibility change in SetVisible; both invalidate before and after the
 * change. Controllers reach component state through channels: GetChannelValue packs fields into
 * int32 words, ApplyChannelValue unpacks them through the setters, and ControlValue carries words
 * between those two and a controller.
 */
#include "graphics/Component.h"

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "framework/PenManager.h"
#include "graphics/ComponentHost.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"

namespace {
// The one installed host. While it is null, Invalidate, TakeFocus and ReleasePen do nothing and
// IsInApplicationTree is false.
ComponentHost* gHost = nullptr;
} // namespace

ComponentHost* GetComponentHost() {
    return gHost;
}

// Swaps in the new host and hands back the old one, which a caller can pass back later to restore
// it.
ComponentHost* SetComponentHost(ComponentHost* host) {
    ComponentHost* previous = gHost;
    gHost = host;
    return previous;
}

// ---------------------------------------------------------------------------------------------

Component::~Component() {
    // The pen manager, when one exists, drops this component before it goes.
    if (VnPenManager* pens = VnPenManager::Peek()) {
        pens->ForgetComponent(this);
    }
    // A pen capture held by this component falls back to the root so the host never points at a
    // destroyed object.
    if (gHost != nullptr && gHost->GetPenCapture() == this) {
        gHost->SetPenCapture(gHost->GetRootComponent());
    }
    // Detaching here runs Component::OnAttach rather than any subclass override, because virtual
    // calls in a destructor dispatch to the class being destroyed. That still hands the focus back
    // to the root.
    if (mParent != nullptr) {
        SetViewport(nullptr);
    }
}

// Links this record to TimeControlled's record so that is-a tests can climb through it.
ClassRecord const* Component::AsClass() {
    return LinkClass(kTypeId, TimeControlled::AsClass());
}

ClassRecord const* Component::GetClass() const {
    return AsClass();
}

void Component::OnFocusChange(bool gained) {
    // The message climbs through SendMsg, so a parent can handle a child's focus change when the
    // child does not.
    SendMsg(this, FrameworkMsg::kFocusChanged, gained ? 1 : 0);
}

int32_t Component::OnMsg(Component*, int32_t, int32_t) {
    return 0;
}

int32_t Component::OnDefaultMsg(Component*, int32_t, int32_t) {
    return 0;
}

void Component::OnAttach(bool attached) {
    // Only leaving matters: a focused component that left the tree would leave the host's focus
    // outside the application.
    if (!attached && gHost != nullptr && gHost->GetCurrentFocus() == this) {
        gHost->SetCurrentFocus(gHost->GetRootComponent());
    }
}

Component* Component::GetHitTestComponent(int16_t x, int16_t y) {
    // Pass-through components are never hit, even when they are visible and contain the point.
    if (!mPassThrough && mVisible && HitTest(x, y)) {
        return this;
    }
    return nullptr;
}

bool Component::HitTest(int16_t x, int16_t y) const {
    // Edges are inclusive. With left 10 and width 5, GetRight is 14, so x from 10 to 14 hits and
    // 15 misses. A zero width gives right = left - 1, so no point hits.
    return x >= mLeft && x <= GetRight() && y >= mTop && y <= GetBottom();
}

int32_t Component::SendMsg(Component* sender, int32_t id, int32_t param) {
    // Each component gets both of its chances before its parent sees the message. The first
    // non-zero result is returned, and 0 means nobody handled it.
    for (Component* c = this; c != nullptr; c = c->mParent) {
        if (int32_t result = c->OnMsg(sender, id, param)) {
            return result;
        }
        if (int32_t result = c->OnDefaultMsg(sender, id, param)) {
            return result;
        }
    }
    return 0;
}

void Component::Invalidate() const {
    // The request is a single host-wide flag with no rectangle. A hidden component requests
    // nothing.
    if (mVisible && gHost != nullptr) {
        gHost->RequestRedraw();
    }
}

void Component::SetRect(int16_t left, int16_t top, int16_t width, int16_t height) {
    // Invalidating on both sides of the change covers a component that is visible either before or
    // after it. OnRectChange runs between them and already sees the new rectangle.
    Invalidate();
    mLeft = left;
    mTop = top;
    mWidth = width;
    mHeight = height;
    OnRectChange();
    Invalidate();
}

void Component::SetSize(int16_t width, int16_t height) {
    SetRect(mLeft, mTop, width, height);
}

void Component::SetTopLeft(int16_t x, int16_t y) {
    SetRect(x, y, mWidth, mHeight);
}

void Component::SetCenter(int16_t x, int16_t y) {
    // Example: x 100 and width 21 give 21 / 2 = 10, so left is 90.
    SetRect(static_cast<int16_t>(x - mWidth / 2), static_cast<int16_t>(y - mHeight / 2), mWidth,
            mHeight);
}

void Component::SetVisible(bool visible) {
    // An unchanged value returns early, so it causes no redraw and no OnVisibilityChange.
    if (visible == mVisible) {
        return;
    }
    // Hiding is redrawn through this call, while the component still counts as visible. Showing is
    // redrawn through the call after the flag changes.
    Invalidate();
    mVisible = visible;
    OnVisibilityChange();
    Invalidate();
}

void Component::SetViewport(Viewport* parent) {
    if (mParent != nullptr) {
        // Attachment is tested while the old parent is still linked, so OnAttach(false) and the
        // redraw fire only for a tree the application really shows.
        if (IsInApplicationTree()) {
            Invalidate();
            OnAttach(false);
        }
        mParent->RemoveChild(*this);
    }
    mParent = parent;
    if (parent == nullptr) {
        return;
    }
    parent->AddChild(*this);
    // Re-tested under the new parent, so moving between two detached trees fires no OnAttach.
    if (IsInApplicationTree()) {
        Invalidate();
        OnAttach(true);
    }
}

void Component::BringToFront() {
    if (mParent != nullptr) {
        mParent->BringComponentToFront(*this);
        Invalidate();
    }
}

void Component::SendToBack() {
    if (mParent != nullptr) {
        mParent->SendComponentToBack(*this);
        Invalidate();
    }
}

void Component::TakeFocus() {
    if (gHost != nullptr) {
        gHost->SetCurrentFocus(this);
    }
}

bool Component::DescendentOrSelfHasFocus() const {
    return gHost != nullptr && IsSelfOrAncestorOf(gHost->GetCurrentFocus());
}

bool Component::IsSelfOrAncestorOf(Component const* other) const {
    // Includes other == this. A null other is false.
    for (Component const* c = other; c != nullptr; c = c->mParent) {
        if (c == this) {
            return true;
        }
    }
    return false;
}

int Component::GetDepth() const {
    int depth = 0;
    // A root alone has depth 1.
    for (Component const* c = this; c != nullptr; c = c->mParent) {
        ++depth;
    }
    return depth;
}

Component* Component::GetRoot() {
    Component* c = this;
    while (c->mParent != nullptr) {
        c = c->mParent;
    }
    return c;
}

bool Component::IsInApplicationTree() const {
    if (gHost == nullptr) {
        return false;
    }
    Component const* root = this;
    // The same walk as GetRoot, kept const.
    while (root->mParent != nullptr) {
        root = root->mParent;
    }
    return root == gHost->GetRootComponent();
}

void Component::ReleasePen() {
    if (gHost != nullptr) {
        gHost->SetPenCapture(gHost->GetRootComponent());
    }
}

int16_t Component::GetAbsoluteLeft() const {
    if (mParent == nullptr) {
        return mLeft;
    }
    // The parent's scroll offset is subtracted. Example: left 5, parent absolute left 40 and
    // offset x 10 give 35. The sum is truncated to int16.
    return static_cast<int16_t>(mLeft + mParent->GetAbsoluteLeft() - mParent->GetOffset().x);
}

int16_t Component::GetAbsoluteTop() const {
    if (mParent == nullptr) {
        return mTop;
    }
    return static_cast<int16_t>(mTop + mParent->GetAbsoluteTop() - mParent->GetOffset().y);
}

// ---------------------------------------------------------------------------------------------
// Channels

int Component::GetChannelValue(int channel, int32_t* out) const {
    switch (channel) {
    case Channel::kPosition:
        out[0] = mLeft;
        out[1] = mTop;
        return 2;
    case Channel::kSize:
    // Centred size reads the same as size. The two differ only when applied.
    case Channel::kCentredSize:
        out[0] = mWidth;
        out[1] = mHeight;
        return 2;
    case Channel::kRect:
        out[0] = mLeft;
        out[1] = mTop;
        out[2] = mWidth;
        out[3] = mHeight;
        return 4;
    case Channel::kVisibility:
        out[0] = mVisible ? 1 : 0;
        return 1;
    default:
        return 0;
    }
}

bool Component::ApplyChannelValue(int channel, const int32_t* in) {
    // Channels of one word (visibility) read only that word.
    const auto v0 = static_cast<int16_t>(in[0]);
    // A lambda, so in[1] is read only by channels that carry two or more words. Visibility reads
    // in[0] alone.
    const auto v1 = [in] { return static_cast<int16_t>(in[1]); };
    switch (channel) {
    case Channel::kPosition:
        SetRect(v0, v1(), mWidth, mHeight);
        return true;
    case Channel::kSize:
        SetRect(mLeft, mTop, v0, v1());
        return true;
    case Channel::kCentredSize: {
        // Keeps the centre. Example: left 10 and width 20 (centre 20), new width 30 give 10 + 10 -
        // 15 = 5. The arithmetic shift rounds negative halves down.
        const auto left = static_cast<int16_t>(mLeft + (mWidth >> 1) - (v0 >> 1));
        const auto top = static_cast<int16_t>(mTop + (mHeight >> 1) - (v1() >> 1));
        SetRect(left, top, v0, v1());
        return true;
    }
    case Channel::kRect:
        SetRect(v0, v1(), static_cast<int16_t>(in[2]), static_cast<int16_t>(in[3]));
        return true;
    case Channel::kVisibility:
        SetVisible(in[0] != 0);
        return true;
    default:
        return false;
    }
}

// With set false, the component's current value is pushed to the controller. With set true, the
// controller's value is pulled and applied. A null controller or an unhandled channel does
// nothing.
void Component::ControlValue(int channel, bool set, Controller* controller) {
    if (controller == nullptr) {
        return;
    }
    // Zeroed, so words that a channel or the controller leaves unfilled read as 0.
    int32_t words[4] = {0, 0, 0, 0};
    const int n = GetChannelValue(channel, words);
    if (n == 0) {
        return;
    }
    if (!set) {
        if (n == 1) {
            controller->SetValue(words[0] != 0);
        } else if (n == 2) {
            controller->SetValue(static_cast<short>(words[0]), static_cast<short>(words[1]));
        } else {
            controller->SetValue(static_cast<short>(words[0]), static_cast<short>(words[1]),
                                 static_cast<short>(words[2]), static_cast<short>(words[3]));
        }
        return;
    }
    controller->GetControlledValue(words, 4);
    // A one-word channel takes the controller's bool in place of the raw word.
    if (n == 1) {
        words[0] = controller->GetBoolValue() ? 1 : 0;
    }
    ApplyChannelValue(channel, words);
}

// ---------------------------------------------------------------------------------------------
// Package form

void Component::OnSerialize(Package& package) {
    package.SerializeBytes(&mLeft, 2);
    package.SerializeBytes(&mTop, 2);
    package.SerializeBytes(&mWidth, 2);
    package.SerializeBytes(&mHeight, 2);
    uint8_t flags = 0;
    package.SerializeBytes(&flags, 1);
    mVisible = (flags & 1) != 0;
    mPassThrough = (flags & 2) != 0;
}

void RegisterComponentTypes() {
    // Component is registered by size only, since its pure virtual OnDraw means it cannot be
    // created on its own.
    TypeTable::RegisterSizeOnly<Component>(Component::kTypeId, TimeControlled::kTypeId);
    TypeTable::RegisterClass<Viewport>(Viewport::kTypeId, Component::kTypeId);
    // Link the records of the classes so that is-a tests work before any object exists.
    Viewport::AsClass();
}
