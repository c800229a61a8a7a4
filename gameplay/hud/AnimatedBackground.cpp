/*
 * Drives the animated stage behind the highway. Load requests a venue package and four show
 * packages from the library, and IsLoaded waits until each one has loaded or failed.
 * GetEntryPoints then takes the viewport, sprite and frame maps out of those packages. OnTime
 * steps the sprite through the chosen sequence, where sequence 0 is the venue and 1 to 4 are the
 * shows. Unload detaches everything and releases the packages.
 */
#include "gameplay/hud/AnimatedBackground.h"

#include "framework/EntryPoint.h"
#include "framework/VnMath.h"
#include "game/PackageEntries.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "graphics/BitmapMap.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"

namespace {

// Show packages in sequence order; index i fills mSequences[i + 1].
constexpr int32_t kSequencePackages[4] = {PackageIds::kShowStrobes, PackageIds::kShowFire,
                                          PackageIds::kShowSmoke, PackageIds::kShowLasers};
// By venue: variant 0, variant 1.
constexpr int32_t kVenuePackages[3][2] = {{PackageIds::kVenue00, PackageIds::kVenue01},
                                          {PackageIds::kVenue10, PackageIds::kVenue11},
                                          {PackageIds::kVenue20, PackageIds::kVenue21}};

// A slot never requested counts as settled, and so does a failed load, so waiting cannot hang on a
// missing package.
bool Settled(const GameLibrary& library, const MetaPackage* handle) {
    return handle == nullptr || library.IsPackageLoaded(handle) || library.HasLoadFailed(handle);
}

} // namespace

AnimatedBackground::~AnimatedBackground() {
    Unload();
}

int32_t AnimatedBackground::GetVenuePackageId(int32_t venue, int32_t variant) {
    // An out-of-range venue or variant gives 0, which Load treats as no venue package.
    if (venue < 0 || venue >= TWTypes::kVenueCount || variant < 0 || variant > 1) {
        return 0;
    }
    return kVenuePackages[venue][variant];
}

int32_t AnimatedBackground::GetSequenceTypeOfBackground(int32_t backgroundId) {
    switch (backgroundId) {
    case 63:
        return 1;
    case 61:
        return 2;
    case 62:
        return 3;
    case 64:
        return 4;
    default:
        return 0;
    }
}

void AnimatedBackground::Load() {
    const TWSession* session = GameplayContext::GetSession();
    const int32_t venue = session != nullptr ? session->GetVenue() : -1;
    // A live session always takes variant 0; otherwise a random 0 or 1 picks it.
    const int32_t variant = GameplayContext::IsLiveSession() ? 0 : VnMath::Rand(false) % 2;
    mVenuePackageId = GetVenuePackageId(venue, variant);
    GameLibrary* library = GameLibrary::Get();
    // Without a library nothing is requested, and IsLoaded then reports true.
    if (library == nullptr) {
        return;
    }
    // Handles already held are kept, so a second Load requests nothing again.
    if (mVenuePackageId != 0 && mVenuePackage == nullptr) {
        mVenuePackage = library->GetPackage(mVenuePackageId);
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (mSequencePackages[i] == nullptr) {
            mSequencePackages[i] = library->GetPackage(kSequencePackages[i]);
        }
    }
}

bool AnimatedBackground::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    if (library == nullptr) {
        return true;
    }
    bool settled = Settled(*library, mVenuePackage);
    for (const MetaPackage* handle : mSequencePackages) {
        settled = settled && Settled(*library, handle);
    }
    return settled;
}

void AnimatedBackground::GetEntryPoints() {
    // Type-checked: a package missing from the bundle, or one holding other objects, gives
    // no background rather than an object of the wrong class.
    const auto scene = static_cast<PackageId>(kScenePackage);
    // Entry 0 of the scene package is the viewport and entry 1 the sprite; the sequence frames are
    // entry 0 of each package.
    mViewport = PackageEntries::As<Viewport>(scene, 0);
    mSprite = PackageEntries::As<IndexedSprite>(scene, 1);
    mSequences[0] = mVenuePackageId != 0
                        ? PackageEntries::As<BitmapMap>(static_cast<PackageId>(mVenuePackageId), 0)
                        : nullptr;
    for (int32_t i = 0; i < 4; ++i) {
        mSequences[i + 1] =
            PackageEntries::As<BitmapMap>(static_cast<PackageId>(kSequencePackages[i]), 0);
    }
}

void AnimatedBackground::SetParentViewport(Component* parent) {
    // Only a viewport parent is attached, and the background is sent to the back within it.
    auto* viewport = dynamic_cast<Viewport*>(parent);
    if (mViewport != nullptr && viewport != nullptr) {
        mViewport->SetViewport(viewport);
        mViewport->SendToBack();
    }
}

void AnimatedBackground::ShowSequence() {
    mFrame = 0;
    if (mSprite != nullptr) {
        mSprite->SetBitmapMap(mSequences[mSequenceType]);
        mSprite->SetCurrentFrame(0);
    }
}

void AnimatedBackground::Initialize() {
    mFrameClock = 0;
    mEndTime = 0;
    ShowSequence();
}

void AnimatedBackground::SetBackgroundSequenceType(int32_t type, int32_t endTime) {
    // Types outside 0 to kSequenceTypes - 1 are ignored, keeping the current sequence and end
    // time.
    if (type < 0 || type >= kSequenceTypes) {
        return;
    }
    mSequenceType = type;
    mEndTime = endTime;
    ShowSequence();
}

void AnimatedBackground::OnTime(int32_t songTime, int32_t elapsed) {
    mFrameClock += elapsed;
    if (mFrameClock < kFrameMs) {
        return;
    }
    // Once the song time reaches the end time, BackgroundChanged is sent on every frame step until
    // a new end time is set; the end time of 0 left by Initialize sends it as soon as the song
    // time is not negative.
    if (mEndTime <= songTime && mSender != nullptr) {
        mSender->SendMessage(TWTypes::kMsgBackgroundChanged, 0);
    }
    // Only one frame advances per call, even when the elapsed time spans several; the rest stays
    // in the clock.
    mFrameClock -= kFrameMs;
    const BitmapMap* frames = mSequences[mSequenceType];
    const int32_t count = frames != nullptr ? frames->GetBitmapCount() : 0;
    // Frames wrap over the map's bitmap count, so with 12 bitmaps frame 11 goes back to 0; without
    // a map the index just grows.
    mFrame = count > 0 ? (mFrame + 1) % count : mFrame + 1;
    if (mSprite != nullptr) {
        mSprite->SetCurrentFrame(mFrame);
    }
}

void AnimatedBackground::Unload() {
    if (mSprite != nullptr) {
        mSprite->SetBitmapMap(nullptr);
    }
    if (mViewport != nullptr) {
        mViewport->SetViewport(nullptr);
    }
    // Handles are released only while a library exists, but they are cleared either way so that a
    // later Load requests them afresh.
    if (GameLibrary* library = GameLibrary::Get()) {
        library->ReleasePackage(mVenuePackage);
        for (MetaPackage* handle : mSequencePackages) {
            library->ReleasePackage(handle);
        }
    }
    mVenuePackage = nullptr;
    for (MetaPackage*& handle : mSequencePackages) {
        handle = nullptr;
    }
    mSprite = nullptr;
    mViewport = nullptr;
    // The entry points are cleared too, so GetEntryPoints must run again after the next load.
    for (BitmapMap*& frames : mSequences) {
        frames = nullptr;
    }
}
