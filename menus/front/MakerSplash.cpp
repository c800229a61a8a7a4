/*
 * Plays the maker's video as a splash and loads the tour data alongside the package. Load starts
 * both, IsLoaded and HasLoadFailed combine them, Initialize hands the data to the facade, and
 * ReceiveFocus either starts the video or ends at once.
 */
#include "menus/front/MakerSplash.h"

#include "framework/VideoPlayer.h"
#include "game/PackageEntries.h"
#include "songs/CircuitResource.h"
#include "songs/MediaPlayer.h"
#include "songs/TWFacade.h"

MakerSplash::MakerSplash(int32_t sceneId, PackageId packageId, int32_t durationMs)
    : Splash(sceneId, packageId, durationMs) {}

MakerSplash::~MakerSplash() {
    ReleaseTourData();
}

void MakerSplash::Load() {
    BaseScene::Load();
    // The tour data is created once; a repeated Load keeps the data already held.
    if (mTourData == nullptr) {
        mTourData = new CircuitResource();
        mTourData->Load();
    }
}

bool MakerSplash::IsLoaded() const {
    // Without tour data, only the package decides.
    return BaseScene::IsLoaded() && (mTourData == nullptr || mTourData->IsLoaded());
}

bool MakerSplash::HasLoadFailed() const {
    return BaseScene::HasLoadFailed() || (mTourData != nullptr && mTourData->HasLoadFailed());
}

void MakerSplash::Initialize() {
    Splash::Initialize();
    mPlaying = false;
    if (mTourData != nullptr) {
        if (TWFacade* facade = TWFacade::Get()) {
            facade->Initialize(*mTourData);
        }
    }
}

void MakerSplash::ReceiveFocus() {
    BaseScene::ReceiveFocus();
    const MediaPlayer* player = MediaPlayer::Get();
    // The player's own music and a missing video both end the splash before anything plays, so
    // mPlaying stays false.
    if (player != nullptr && player->IsUserMusicPlaying()) {
        End();
        return;
    }
    VnVideo* video = PackageEntries::As<VnVideo>(GetPackage(), kVideoEntry);
    if (video == nullptr) {
        End();
        return;
    }
    mPlaying = true;
    VnVideoPlayer::GetInstance()->Play(video);
}

void MakerSplash::Resume() {
    BaseScene::Resume();
    End();
}

void MakerSplash::OnVideoEnd() {
    mPlaying = false;
    End();
}

void MakerSplash::Unload() {
    ReleaseTourData();
    // Any existing player drops its video before the package unloads.
    if (VnVideoPlayer* player = VnVideoPlayer::Peek()) {
        player->SetVideo(nullptr);
    }
    mPlaying = false;
    BaseScene::Unload();
}

void MakerSplash::ReleaseTourData() {
    if (mTourData != nullptr) {
        mTourData->Unload();
        delete mTourData;
        mTourData = nullptr;
    }
}
