#pragma once

#include "menus/road/LoadingMenu.h"
#include "songs/PackageIdsGenerated.h"

// The screen between the instrument choice and the game scene when the song is not in
// memory: it runs the loading animation of the chosen instrument, shows a tip or a piece of
// trivia about the song's band, and once fully shown prepares the song (its chart read into
// memory, its backing and part streams opened) and runs its next command (message 55). The
// streams are read through in slices of a few milliseconds a tick, so the screen keeps drawing
// however long they are. It has no closing animation, so the game scene follows at once.
//
// Failures: a song that cannot be prepared (not in the catalogue, not on disk, a chart or a
// stream that is missing or cannot be read, a chart that does not decode) does not go on to
// the game: the screen shows the song-not-loaded popup once and, when it is dismissed, returns
// to where the song was chosen (the song list; the event list in the tour).
class DownloadSongLoadingMenu : public LoadingMenu {
public:
    static constexpr int32_t kFirstAnimationEntry = 12;
    static constexpr int32_t kTipFont = MenuFontsEntries::kTip;
    static constexpr int32_t kTipAccentFont = MenuFontsEntries::kTipAccent;
    static constexpr int32_t kSongNotLoadedText = 61;

    DownloadSongLoadingMenu(int32_t sceneId, PackageId packageId, int32_t command, int32_t songId,
                            int32_t instrument);

    // The real time a tick gives to reading the song's streams.
    static constexpr int32_t kLoadBudgetMs = 4;

    void Initialize() override;
    void ReceiveFocus() override;
    void OnTime(int32_t total, int32_t elapsed) override;
    void Unload() override;
    void StartClosingAnims() override {}

    // The song's chart and streams are in memory and its chart decodes for the instrument.
    static bool IsSongPrepared(int32_t songId, int32_t instrument);
    bool HasFailed() const { return mFailed; }
    bool IsLoading() const { return mLoading; }

private:
    // The load has ended: the next command, or the failure.
    void EndLoad();
    void ReportFailure();

    int32_t mSongId;
    int32_t mInstrument;
    bool mPrepared = false;
    bool mLoading = false;
    bool mFailed = false;
};
