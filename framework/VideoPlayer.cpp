/*
 * Package loading and playback of full-screen videos. A VnVideo reads its stored value and file
 * name, then resolves a path against the host's bundle folder. The VnVideoPlayer singleton makes
 * its platform implementor lazily through the installed host and forwards every request to it. The
 * implementor tracks the current video and a playing flag, calls the Concrete hooks, and on the
 * end of a movie notifies the focused component. Both the host and the player live in file-scope
 * pointers shared by every function here.
 */
#include "framework/VideoPlayer.h"

#include "framework/ObjectReader.h"
#include "framework/Package.h"

namespace {

VnVideoPlayer* gPlayer = nullptr;
VideoPlayerHost* gHost = nullptr;

constexpr int32_t kVideoEndedMsg = -101;

} // namespace

// ---------------------------------------------------------------------------------------------
// VnVideoImp, VnVideo

VnVideoImp::~VnVideoImp() = default;

void VnVideoImp::OnSerialize(Package& package) {
    // Both fields start at zero, so reading them back is defined even when the package fails. One
    // failure check after the two reads covers both.
    int32_t value = 0;
    package.SerializeBytes(&value, 4);
    int16_t n = 0;
    package.SerializeBytes(&n, 2);
    if (package.IsReadFailing()) {
        return;
    }
    // A negative count fails the load; otherwise 2 * n would ask PlaceData for a negative size.
    if (n < 0) {
        package.FailLoad();
        return;
    }
    // The units lie in place in the package buffer, as every String body does; the
    // implementor keeps its own copy.
    auto* units = static_cast<char16_t*>(package.PlaceData(2 * n));
    if (units == nullptr) {
        return;
    }
    if (n > 0) {
        package.SerializeBytes(units, 2 * n);
        if (package.IsReadFailing()) {
            return;
        }
    }
    // For example, n = 3 with units 'a', 'b', 0 gives the name "ab". The members are assigned only
    // after every check passes, so a failed load leaves the earlier name and path in place.
    if (n > 0 && units[n - 1] != 0) {
        // Without its terminating unit the name cannot be used as a text.
        package.FailLoad();
        return;
    }
    mValue = value;
    mFileName = n > 0 ? String(units) : String();
    // Without a host the path is relative: the name "a.mp4" becomes "./a.mp4".
    mFilePath = (gHost != nullptr ? gHost->GetBundleDir() : String(u"./")) + mFileName;
}

VnVideoIPhoneImp::~VnVideoIPhoneImp() = default;

// Each video owns exactly one implementor, deleted in the destructor. Copying is deleted so that
// two videos can never delete the same one.
VnVideo::VnVideo() : mImp(new VnVideoIPhoneImp) {}

VnVideo::~VnVideo() {
    delete mImp;
}

ClassRecord const* VnVideo::AsClass() {
    return LinkClass(kTypeId, nullptr);
}

ClassRecord const* VnVideo::GetClass() const {
    return AsClass();
}

void VnVideo::OnSerialize(Package& package) {
    mImp->OnSerialize(package);
}

void RegisterVideoTypes() {
    // Lets the object reader create VnVideo objects for type id 115.
    TypeTable::RegisterClass<VnVideo>(VnVideo::kTypeId);
}

// ---------------------------------------------------------------------------------------------
// VnVideoPlayerImp

void VnVideoPlayerImp::OnAppPaused() {
    if (mVideo != nullptr && mPlaying) {
        ConcreteStop();
    }
}

void VnVideoPlayerImp::OnAppResumed() {}

void VnVideoPlayerImp::Play() {
    if (mVideo == nullptr) {
        return;
    }
    // The Concrete hook runs first, so the flag is set only after the movie has been asked to
    // start.
    ConcretePlay();
    mPlaying = true;
}

void VnVideoPlayerImp::Stop() {
    if (mVideo != nullptr && mPlaying) {
        ConcreteStop();
    }
}

void VnVideoPlayerImp::SetVideo(VnVideo* video) {
    if (mVideo != nullptr && mPlaying) {
        ConcreteStop();
    }
    // The video is stored before ConcreteSetVideo runs, so GetVideo already returns the new video
    // inside the hook. A null video is passed on as well.
    mVideo = video;
    ConcreteSetVideo(video);
}

void VnVideoPlayerImp::OnVideoEnd() {
    // The flag is cleared before the message goes out, so a focus handler that checks IsPlaying
    // already sees false.
    ConcreteOnVideoEnd();
    mPlaying = false;
    if (gHost != nullptr) {
        gHost->SendToFocus(kVideoEndedMsg, -1);
    }
}

// ---------------------------------------------------------------------------------------------
// VnVideoPlayer

VnVideoPlayer* VnVideoPlayer::GetInstance() {
    if (gPlayer == nullptr) {
        gPlayer = new VnVideoPlayer;
    }
    return gPlayer;
}

VnVideoPlayer* VnVideoPlayer::Peek() {
    return gPlayer;
}

void VnVideoPlayer::Destroy() {
    // Deleting the player also deletes its implementor. Afterwards Peek returns null until
    // GetInstance makes a new player.
    delete gPlayer;
    gPlayer = nullptr;
}

void VnVideoPlayer::SetHost(VideoPlayerHost* host) {
    gHost = host;
}

VideoPlayerHost* VnVideoPlayer::GetHost() {
    return gHost;
}

VnVideoPlayer::~VnVideoPlayer() {
    delete mImp;
}

VnVideoPlayerImp* VnVideoPlayer::GetImplementor() {
    // The implementor is made once, on the first call after a host is set. Until then every
    // forwarding method does nothing, and a later change of host does not replace an implementor
    // that already exists.
    if (mImp == nullptr && gHost != nullptr) {
        mImp = gHost->CreatePlayerImplementor();
    }
    return mImp;
}

void VnVideoPlayer::SetVideo(VnVideo* video) {
    if (VnVideoPlayerImp* imp = GetImplementor()) {
        imp->SetVideo(video);
    }
}

void VnVideoPlayer::Play(VnVideo* video) {
    if (VnVideoPlayerImp* imp = GetImplementor()) {
        imp->SetVideo(video);
        imp->Play();
    }
}

void VnVideoPlayer::Stop() {
    if (VnVideoPlayerImp* imp = GetImplementor()) {
        imp->Stop();
    }
}

bool VnVideoPlayer::IsPlaying() const {
    // IsPlaying, OnAppPaused and OnAppResumed read mImp directly, so they never create the
    // implementor.
    return mImp != nullptr && mImp->IsPlaying();
}

void VnVideoPlayer::OnAppPaused() {
    if (mImp != nullptr) {
        mImp->OnAppPaused();
    }
}

void VnVideoPlayer::OnAppResumed() {
    if (mImp != nullptr) {
        mImp->OnAppResumed();
    }
}

void VnVideoPlayer::OnVideoEnd() {
    if (VnVideoPlayerImp* imp = GetImplementor()) {
        imp->OnVideoEnd();
    }
}
