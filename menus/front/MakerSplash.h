#pragma once

#include <cstdint>

#include "menus/front/Splash.h"

class CircuitResource;
class VnVideo;

// The maker's splash: the video of package entry 3 over the prepared main menu. While it
// loads it also loads the solo tour's data, so the scene transition waits for both (and the
// splash fails to load when either cannot be had), and it initialises the tour context from
// that data before it is shown. It ends (-83) at the end
// of the video, at once when the player's own music plays, when the application resumes
// from a suspension, and at once when its package holds no video (it never waits for a
// video that cannot come). Main thread only.
class MakerSplash : public Splash {
public:
    static constexpr int32_t kVideoEntry = 3;

    MakerSplash(int32_t sceneId, PackageId packageId, int32_t durationMs);
    ~MakerSplash() override;

    void Load() override;
    bool IsLoaded() const override;
    // The splash's package or the tour's data cannot be had.
    bool HasLoadFailed() const override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Resume() override;
    void Unload() override;
    void OnVideoEnd() override;

    bool IsPlayingVideo() const { return mPlaying; }

private:
    void ReleaseTourData();

    CircuitResource* mTourData = nullptr;
    bool mPlaying = false;
};
