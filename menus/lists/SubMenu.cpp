/*
 * Adds an opening animation to a scroller menu. After the base takes its scroller, GetEntryPoints
 * reads an entry controller, descriptors, a decoration viewport and node animations from two
 * packages, and holds the animation package. Initialize turns on the depth buffer, initializes the
 * scroller through VerticalScroller and starts the node and background animations. It then builds,
 * for each group, one key-frame track and controller per animated row from the package
 * descriptors, all registered with the opening animation. FlushAnimatedComponent unregisters and
 * deletes these. Unload and the destructor call it and release the animation package, and Unload
 * also turns the depth buffer off.
 */
#include "menus/lists/SubMenu.h"

#include "framework/Array.h"
#include "framework/ClassRecord.h"
#include "framework/Controller.h"
#include "framework/TimeSystem.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Scroller.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"

namespace {

constexpr int32_t kEntryControllerEntry = 1;
constexpr int32_t kFirstDescriptorEntry = 2;
constexpr int32_t kDescriptorTypeId = 93;
constexpr int32_t kScrollerStyle = 3;

using Descriptor = Array<int32_t>;

PackageId Id(uint32_t id) {
    return static_cast<PackageId>(id);
}

void ActivateDepthBuffer(bool active) {
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(active);
    }
}

// Word i of a descriptor, 0 past its end.
int32_t At(const Descriptor& d, int32_t i) {
    return i >= 0 && i < d.GetCount() ? d[i] : 0;
}

// Adds a controller to the opening animation; a timer sequence (the shared transition) ticks
// only children with a window, so it gets one open from the start.
void AddToOpening(TimeSystem* opening, TimeControlled* controller) {
    if (opening == nullptr) {
        return;
    }
    if (auto* sequence = AsKind<TimerSequence>(opening)) {
        sequence->AddChildInWindow(controller, 0, TimerSequence::kOpenWindow);
    } else {
        opening->Register(controller);
    }
}

} // namespace

SubMenu::~SubMenu() {
    // The controllers are removed before the package that supplied their descriptors is released.
    FlushAnimatedComponent();
    if (mAnimationPackage != nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            library->ReleasePackage(mAnimationPackage);
        }
    }
}

void SubMenu::OnTime(int32_t total, int32_t delta) {
    SelectableScrollerMenu::OnTime(total, delta);
    if (mDecoration != nullptr) {
        // The decoration is invalidated on every tick so it redraws while its node animations run.
        mDecoration->Invalidate();
    }
}

void SubMenu::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    mEntryController =
        PackageEntries::As<KeyFrameController>(Id(kAnimationPackage), kEntryControllerEntry);
    // The package is fetched only while none is held, so a second GetEntryPoints before Unload
    // does not fetch it again.
    if (mAnimationPackage == nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            mAnimationPackage = library->GetPackage(Id(kAnimationPackage));
        }
    }
    mBackground = GetBackgroundAnimationTimeSystem();
    SetAnimatedScroller(GetAnimatedScroller());
    mDecoration = PackageEntries::As<Viewport>(Id(kDecorationPackage), 0);
    // A missing node animation stays null and is skipped when starting and stopping.
    for (int32_t i = 0; i < kNodeAnimations; ++i) {
        mNodeAnimations[i] = PackageEntries::As<VnNodeAnimation>(Id(kDecorationPackage),
                                                                 kFirstNodeAnimationEntry + i);
    }
}

void SubMenu::Initialize() {
    ScrollerMenu::Initialize();
    // The depth buffer is turned on here and turned off in Unload.
    ActivateDepthBuffer(true);
    VerticalScroller::Initialize(GetScroller(), 0, kScrollerStyle, 0, 0);
    for (VnNodeAnimation* animation : mNodeAnimations) {
        if (animation != nullptr) {
            StartAnim(animation->GetTimeSystem());
        }
    }
    // This runs after the scroller is initialized, because the count reads the rows' tops and the
    // scroller's sizes.
    CreateSelectorAnimation();
    if (mBackground != nullptr) {
        Utilities::StartAnimationTimeSystem(*mBackground, 0);
    }
}

int32_t SubMenu::CountAnimatedEntries(const Scroller& scroller) const {
    const int32_t elements = scroller.GetNumElements();
    int32_t n = elements;
    // A horizontal scroller animates at most one entry, which drives the scroller itself.
    if (!scroller.IsVertical()) {
        n = elements >= 1 ? 1 : 0;
    } else if (scroller.GetTotalScrollingSize() > scroller.GetVisibleWindowSize()) {
        const Component* first = scroller.GetElementAt(0);
        const Component* second = elements >= 2 ? scroller.GetElementAt(1) : nullptr;
        const int32_t t1 = second != nullptr ? second->GetTop() : 0;
        // A second row at the top (or none) gives no pitch: the rows that exist are animated.
        if (t1 > 0 && first != nullptr) {
            // For example, a 200-pixel window, a pitch of 23 and a 62-pixel first row give (200 +
            // 46 - 62) / 23 = 8.
            n = (scroller.GetVisibleWindowSize() + 2 * t1 - first->GetHeight()) / t1;
        }
    }
    if (n > elements) {
        n = elements;
    }
    // The result stays between 0 and kMaxAnimated and never exceeds the element count.
    return n < 0 ? 0 : (n > kMaxAnimated ? kMaxAnimated : n);
}

void SubMenu::CreateSelectorAnimation() {
    // Old tracks and controllers are removed first, so a rebuild never leaves two sets registered.
    FlushAnimatedComponent();
    Scroller* scroller = GetAnimatedScroller_();
    TimeSystem* opening = GetOpeningAnimation();
    if (mEntryController != nullptr && scroller != nullptr && scroller->GetViewport() != nullptr) {
        Component* target = scroller->GetViewport()->GetChild(0);
        // The entry controller drives the first child of the scroller's viewport on its own
        // channel.
        mEntryController->SetControlParameters(target, mEntryController->GetChannel());
        AddToOpening(opening, mEntryController);
    }
    mAnimatedCount = scroller != nullptr ? CountAnimatedEntries(*scroller) : 0;
    for (int32_t group = 0; group < kGroups; ++group) {
        // The descriptors sit in consecutive package entries starting at 2, one for each group.
        BuildAnimation(kFirstDescriptorEntry + group, group, mAnimatedCount);
    }
}

void SubMenu::BuildAnimation(int32_t entry, int32_t group, int32_t count) {
    const Descriptor* d =
        PackageEntries::As<Descriptor>(Id(kAnimationPackage), entry, kDescriptorTypeId);
    Scroller* scroller = GetAnimatedScroller_();
    if (d == nullptr || scroller == nullptr || group < 0 || group >= kGroups) {
        return;
    }
    const int32_t keys = At(*d, 0);
    // A descriptor is read as word 0 for the key count, 2 for the channel, 3 for the child index
    // and 4 for the stagger, then key pairs of value and time from kFirstKeyIndex. The key count
    // must be 1 to 0x7fff so that it fits the short the track takes.
    if (keys < 1 || keys > 0x7fff || kFirstKeyIndex + 2 * keys > d->GetCount()) {
        return; // a descriptor shorter than its keys is not played
    }
    const int32_t channel = At(*d, 2);
    const int32_t child = At(*d, 3);
    const int32_t stagger = At(*d, 4);
    if (count > kMaxAnimated) {
        count = kMaxAnimated;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto* element = AsKind<Viewport>(scroller->GetElementAt(i));
        // A row that is not a viewport, or has no child at that index, gets no track, and its slot
        // stays null.
        if (element == nullptr || child < 0 || child >= element->GetChildCount()) {
            continue;
        }
        auto* track = new KeyFrameSequence(static_cast<short>(keys), 2, 0, 2);
        int32_t lastTime = 0;
        for (int32_t j = 0; j < keys; ++j) {
            int32_t values[2] = {At(*d, kFirstKeyIndex + 2 * j), 0};
            // Every key after the first is delayed by i * stagger, so the rows start one after
            // another. For example, a stagger of 50 puts row 3's keys 150 later than row 0's.
            lastTime = At(*d, kFirstKeyIndex + 1 + 2 * j) + (j >= 1 ? i * stagger : 0);
            track->ExtendTimeValues(lastTime);
            track->SetKeyFrame(j, lastTime, values);
        }
        auto* controller = new KeyFrameController(track);
        // A vertical scroller animates the row's child. A horizontal one animates the scroller
        // itself.
        TimeControlled* target = scroller->IsVertical() ? element->GetChild(child)
                                                        : static_cast<TimeControlled*>(scroller);
        controller->SetControlParameters(target, channel);
        controller->SetIsAbsolute(true);
        // Each pair is stored by group and row so FlushAnimatedComponent can find and delete it.
        mTracks[group][i] = track;
        mControllers[group][i] = controller;
        AddToOpening(GetOpeningAnimation(), controller);
        // The last animated row's final key time raises the opening's end time when it is later.
        if (i == count - 1 && lastTime > GetOpeningEndTime()) {
            SetOpeningEndTime(lastTime);
        }
    }
}

void SubMenu::FlushAnimatedComponent() {
    TimeSystem* opening = GetOpeningAnimation();
    if (mEntryController != nullptr && opening != nullptr) {
        opening->UnRegister(mEntryController);
    }
    for (int32_t group = 0; group < kGroups; ++group) {
        for (int32_t i = 0; i < kMaxAnimated; ++i) {
            if (KeyFrameController* controller = mControllers[group][i]) {
                if (opening != nullptr) {
                    opening->UnRegister(controller);
                }
                // The track is detached from its controller, and the track is then deleted
                // separately through mTracks.
                controller->SetSequence(nullptr);
                delete controller;
            }
            // An empty slot holds null, and delete does nothing with null.
            delete mTracks[group][i];
            mControllers[group][i] = nullptr;
            mTracks[group][i] = nullptr;
        }
    }
}

void SubMenu::Unload() {
    if (mBackground != nullptr) {
        // The background is stopped before the controllers are flushed and the package is
        // released.
        Utilities::StopAnimationTimeSystem(*mBackground);
        mBackground = nullptr;
    }
    FlushAnimatedComponent();
    if (mAnimationPackage != nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            library->ReleasePackage(mAnimationPackage);
        }
        mAnimationPackage = nullptr;
    }
    for (VnNodeAnimation*& animation : mNodeAnimations) {
        if (animation != nullptr) {
            StopAnim(animation->GetTimeSystem());
        }
        animation = nullptr;
    }
    mDecoration = nullptr;
    mEntryController = nullptr;
    // This matches the ActivateDepthBuffer(true) call in Initialize.
    ActivateDepthBuffer(false);
    ScrollerMenu::Unload();
}
