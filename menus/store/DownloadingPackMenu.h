#pragma once

#include <cstdint>

#include "game/SceneFactory.h"
#include "menus/road/LoadingMenu.h"

class Text;
class Viewport;

// The song-pack download screen (scene 62 over the loading screens' package): downloads the
// pack the store chose (the song manager's download pack), resuming its partial file when the
// pack's download was started before, shows the progress bar (222 pixels at 100 %), repeats a
// failed request up to five times (six requests in all, see below), installs the pack when the
// transfer completes (its songs judged and installed a few milliseconds a tick, the screen drawing
// on and its keys answering; leaving meanwhile installs nothing) and then goes back to the store
// list
// (-68) with a popup telling success or failure (or, when some of the pack's songs were left out,
// success without them), which survives this screen and shows over the list. The device's idle
// timer is off while the screen is up. Leaving early (the clear key, -68) cancels the transfer; the
// partial file stays, so choosing the pack again resumes it.
//
// Failures: a transfer error is retried at once, resuming; an attempt that failed after taking
// the download on as a link that keeps bringing bytes does (TWMicroTransAPI::
// HasDownloadAdvanced) is not counted; after the sixth counted failure, or when the
// song catalogue refuses to install the completed pack, the failure popup shows and the pack
// keeps its type. A pack the catalogue refuses for what it holds (its songs would replace
// songs already on the device, or their files cannot be played), or whose archive cannot be
// installed (it unpacks past its cap, holds too many entries or names a file it may not), is
// not downloaded again, since the same archive would be refused alike: the popup tells that
// reason at once. Main thread only.
class DownloadingPackMenu : public LoadingMenu {
public:
    static constexpr int32_t kSceneId = SceneFactory::kLoadingSceneId;
    static constexpr int32_t kContentServerMsg = -96;
    static constexpr int32_t kMaxRetries = 5;
    static constexpr int32_t kBarFullWidth = 222;
    static constexpr int32_t kBarHeight = 32;
    static constexpr int32_t kPackDownloadEvent = 40002;
    enum State : int32_t {
        kBuilt = -1,
        kRequested = 0,
        kRunning = 1,
        kCompleted = 2,
        kFailed = 3,
        kInstalling = 4, // the downloaded pack's songs are judged and installed, a slice a tick
    };
    // Real time a tick spends on the install at most.
    static constexpr int32_t kInstallBudgetMs = 4;
    // The popup text (five languages) of a pack whose archive cannot be installed.
    static constexpr int32_t kCannotInstallText = 81;

    DownloadingPackMenu();

    void RemovePendingPopups() override {}
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    int32_t GetState() const { return mState; }
    int32_t GetPack() const { return mPack; }
    int32_t GetRetries() const { return mRetries; }
    // Songs of the installed pack's list that were left out.
    int32_t GetLeftOut() const { return mLeftOut; }
    // Why the song catalogue refused the pack (a SongManager::PackRefusal; 0 when it did not).
    int32_t GetRefusal() const { return mRefusal; }
    // The pack's archive cannot be installed (past its unpacking cap, too many entries, a name
    // it may not have): it was downloaded once and the popup says so.
    bool IsArchiveRefused() const { return mArchiveRefused; }
    Viewport* GetProgressBar() const { return mProgressBar; }
    Viewport* GetProgressFrame() const { return mProgressFrame; }

private:
    int32_t PackSellId() const;
    // The download completed: the install begins (or the pack is refused at once).
    void OnCompleted();
    // One tick of the install; the state becomes kCompleted or kFailed when it has ended.
    void StepInstall();
    // The view's ticks reach OnTime (once, however often asked).
    void RegisterForTicks();

    int32_t mState = kBuilt;
    int32_t mPack = -1;
    int32_t mRetries = 0;
    int32_t mLeftOut = 0;
    int32_t mRefusal = 0;
    bool mArchiveRefused = false;
    // The result popup has been queued.
    bool mEnded = false;
    Text* mCaption = nullptr;
    Viewport* mProgressFrame = nullptr;
    Viewport* mProgressBar = nullptr;
};
