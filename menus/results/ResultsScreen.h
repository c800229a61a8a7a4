#pragma once

#include "game/CommandIds.h"
#include "menus/lists/ScrollerMenu.h"

class Bitmap;
class IndexedSprite;
class KeyFrameController;
class KeyFrameSequence;
class Palette;
class Sprite;
class Text;
class TextTickerView;
class TimeSystem;
class Viewport;

// The base of the results screens: whether the song succeeded, its title, the player's
// instrument, difficulty, hit percentage, score with the new-best label and one star glyph
// per star, and the longest streak. For a succeeded song it writes the statistics, evaluates
// the achievements (0-11, then 12 in the tour, then 18-21 in a band game) and queues one
// reward popup per newly reached reward in that order (each shown achievement becomes
// obtained); the tour screen adds its events, cities and progression rewards. The result
// lines open in from their middles once the screen has the focus after the last popup. The
// game is saved once the screen has taken in the song (a save that fails is told after the
// rewards, SaveNotices) and again when it is left. A failed song shows the failure title,
// the completion line and no statistics, rewards or reward popups.
//
// Entries: 3 the action rows, 4 the title, 5 the song name in the viewport 6; the
// subclasses take the score line, icon, difficulty, hit percentage and streak line (7-11).
// Missing entries are skipped. A popup that finds the queue full is not shown; its reward
// stays reached. Main thread only.
class ResultsScreen : public SelectableScrollerMenu {
public:
    static constexpr int32_t kSucceededSound = 26;
    static constexpr int32_t kFailedSound = 25;
    static constexpr int32_t kSuccessTitle = 208;
    static constexpr int32_t kFailureTitle = 209;
    static constexpr int32_t kNewBestLabel = 139;
    static constexpr int32_t kStreakText = 213;
    static constexpr int32_t kCompletionText = 214;
    static constexpr int32_t kLeaderboardRowText = 297;
    // The popup text (package 0x80598086) telling that the song's progress is not saved: no
    // save is written in this run.
    static constexpr int32_t kProgressNotSavedText = 65;
    // The same while another program holds the data folder.
    static constexpr int32_t kProgressNotKeptHereText = 80;
    static constexpr int32_t kPostScoreCommand = CommandIds::cmdPostScore;
    static constexpr int32_t kMaxLineAnimations = 12;

    ResultsScreen(int32_t sceneId, PackageId packageId);
    ~ResultsScreen() override;

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void ReceiveFocus() override;
    void Unload() override;
    bool SaveFiles(TransitionContext context) override;
    void SerializeObjects(TransitionContext context) override;
    bool IsAmbianceSoundLooping() const override { return false; }

    virtual void UpdateResultLayout();
    virtual int32_t GetRequestCommandForLeaderboards() const { return 213; }
    virtual int32_t GetResponseCommandForLeaderboards() const { return 50; }
    virtual void UpdatePostSelection();

    Text* GetResultTitle() const { return mTitle; }
    Text* GetScoreLine() const { return mScoreLine; }
    Text* GetStreakLine() const { return mStreakLine; }
    Text* GetHitPercentText() const { return mHitPercent; }
    Text* GetDifficultyText() const { return mDifficulty; }
    IndexedSprite* GetInstrumentIcon() const { return mInstrumentIcon; }
    bool IsAnimationPending() const { return mAnimationPending; }
    int32_t GetLineAnimationCount() const { return mLineCount; }
    TimeSystem* GetResultsAnimation() const { return mAnimation; }

protected:
    // The subclass's entries 7-11.
    void TakeResultLines(Text* score, IndexedSprite* icon, Text* difficulty, Text* hitPercent,
                         Text* streak);
    // Entries 7-11 of the screen's package.
    void TakeResultLines();
    // The line viewports of the icon, difficulty and hit percentage open after 500 ms, the
    // streak line's after 998 ms.
    void AnimateResultLines();
    // The failure look: the background takes the failure colours, the decorations show.
    static void ShowFailureLook(Bitmap* background, const Palette* colours,
                                Sprite* const* decorations, int32_t count);
    // Opens the viewport in from its middle in ten steps over 333 ms after `delay` ms.
    void AddAnimatedViewport(Viewport* viewport, int32_t delay);
    void UpdateSongName();
    // Queues one message popup with the text.
    static void QueueRewardPopup(const String& text);
    // Evaluates achievements, marking each newly reached one just unlocked.
    void UpdateAchievements();
    // Queues the popups of the achievements just unlocked, in evaluation order.
    void QueueAchievementPopups();
    virtual void UpdateRewards();
    static bool IsAnyCheatUsed();
    // The session's success becomes the score's; returns it.
    static bool RecordSessionSuccess();
    bool IsSongSucceeded() const;

private:
    static int32_t AchievementAt(int32_t i, bool tour, bool live);

    Text* mTitle = nullptr;
    Text* mSongName = nullptr;
    Viewport* mSongView = nullptr;
    Text* mScoreLine = nullptr;
    IndexedSprite* mInstrumentIcon = nullptr;
    Text* mDifficulty = nullptr;
    Text* mHitPercent = nullptr;
    Text* mStreakLine = nullptr;
    TextTickerView* mTicker = nullptr;
    TimeSystem* mAnimation = nullptr;
    KeyFrameSequence* mSequences[kMaxLineAnimations] = {};
    KeyFrameController* mControllers[kMaxLineAnimations] = {};
    int32_t mLineCount = 0;
    bool mAnimationPending = true;
};
