#pragma once

#include <cstdint>

#include "songs/PackageIdsGenerated.h"

class GameplayEventSender;
class GameSceneRenderingState;
class SoloEvent;
class SongData;
class String;
class Text;
class TimeSystem;
class Viewport;

// The solo rule of the instrument scene and its display. While the song is inside a solo the
// meter shows the share of the solo's gems hit; when the solo has ended it grades the share
// into seven bands, reports the bonus (gems hit x the band's points per gem) once per solo
// with message 43 (after a first 43 with 0), and shows the rating, then the points, then
// hides (200 ms, 1733 ms, 1733 ms; measured on the package animations when the package is
// loaded, else on the song time). Gem hits of a new solo that begin while the previous
// solo's result shows are kept for the new solo. A pause that reloads the scene mid-display
// replays the end without a second report. Messages carry the local instrument and are not
// sent without a valid one. Not time-controlled: the scene calls Update once a frame and
// MonitorInterval for every gem hit. Main thread only.
class SoloMeter {
public:
    enum State : int32_t {
        kActive = 0,
        kFadingOut = 1,
        kRating = 2,
        kPoints = 3,
        kInactive = 4,
        kSongOver = 5
    };
    enum SoloIntervalEvent : int32_t { kGemHit = 0 };
    static constexpr int32_t kBands = 7;
    static constexpr int32_t kFadeOutMs = 200;
    static constexpr int32_t kShowMs = 1733;
    static constexpr int32_t kCaptionPackage = PackageIds::kGameplayTexts;
    static const int32_t mPointsPerGemArray[kBands];

    SoloMeter() = default;
    virtual ~SoloMeter() = default;
    SoloMeter(const SoloMeter&) = delete;
    SoloMeter& operator=(const SoloMeter&) = delete;

    void SetGameplayEventSender(GameplayEventSender* sender) { mSender = sender; }
    void SetGameSceneRenderingState(GameSceneRenderingState* state) { mRenderingState = state; }
    void SetEntryPoints(Viewport* root, TimeSystem* rating, TimeSystem* fadeOut, TimeSystem* points,
                        int32_t textPackage, int32_t firstText);
    void Initialize();
    void Activate();
    void Update(int32_t songTime, const SongData& chart, bool soloStillActive);
    void MonitorInterval(const SoloEvent* solo, SoloIntervalEvent event);
    void OnResume(int32_t resumeTime, const SongData& chart);
    void OnSongOver();
    bool IsActivated() const { return mState != kInactive; }
    void Unload();

    // The band (0 to 6) of a percentage.
    static int32_t GetBand(int32_t percentage);

    State GetState() const { return mState; }
    int32_t GetGemsHit() const { return mGemsHit; }
    int32_t GetPercentage() const { return mPercentage; }
    int32_t GetSoloPoints() const { return mSoloPoints; }
    bool IsRootShown() const { return mRootShown; }
    // The caption entry (1 to 7) shown by the rating text, 0 before any.
    int32_t GetRatingCaptionEntry() const { return mRatingEntry; }

private:
    void ShowSoloPercentage();
    void ShowSoloPoints();
    void OnFadeOut();
    void ShowRoot(bool shown);
    void ShowText(int32_t index, bool shown);
    void SetCaption(int32_t index, const String& caption);
    // Starts a phase of the display at a song time (and its animation, when there is one).
    void StartPhase(State state, TimeSystem* animation);
    // Whether the phase's animation (or the song time since it began) has passed ms.
    bool PhaseTimeReached(TimeSystem* animation, int32_t ms) const;
    void Send(int32_t id, int32_t value);

    State mState = kInactive;
    Viewport* mRoot = nullptr;
    GameplayEventSender* mSender = nullptr;
    const SoloEvent* mSolo = nullptr;
    int32_t mGemsHit = 0;
    // Hits of a new solo while the previous one's result shows.
    int32_t mNextSoloHits = 0;
    int32_t mPercentage = 0;
    int32_t mSoloPoints = 0;
    TimeSystem* mRatingAnimation = nullptr;
    TimeSystem* mFadeOutAnimation = nullptr;
    TimeSystem* mPointsAnimation = nullptr;
    const String* mCaptions[kBands] = {};
    Text* mTexts[4] = {};
    GameSceneRenderingState* mRenderingState = nullptr;
    bool mPointsReported = false;

    bool mRootShown = false;
    int32_t mRatingEntry = 0;
    int32_t mSongTime = 0;
    int32_t mPhaseStart = 0;
};
