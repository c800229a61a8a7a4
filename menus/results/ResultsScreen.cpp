/*
 * Runs the shared results screen from construction to unload. The constructor picks the ambiance
 * sound and logs a passed song's figures. GetEntryPoints takes the title, song name and song
 * viewport and creates the animation time system, and Initialize lays out the lines, queues popups
 * and writes the save. ReceiveFocus starts the line animations once no popup is shown or waiting.
 * The session and score are fetched afresh from the facade on each call, so every method copes
 * with either being absent.
 */
#include "menus/results/ResultsScreen.h"

#include <cstdio>

#include "framework/Controller.h"
#include "framework/ObjectManager.h"
#include "framework/PenManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CheatActivationController.h"
#include "game/CommandIds.h"
#include "game/FileManager.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/Rewards.h"
#include "game/SaveNotices.h"
#include "game/Statistics.h"
#include "game/TWUtils.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/Bitmap.h"
#include "graphics/Font.h"
#include "graphics/Messages.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/lists/NextEntry.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitSession.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"
#include "songs/UnlockedData.h"
#include "songs/texts/MenuText.h"

namespace {

constexpr int32_t kScoreFont = MenuFontsEntries::kScore;
constexpr int32_t kScoreLabelFont = MenuFontsEntries::kMarker;
constexpr int32_t kCompletionFont = MenuFontsEntries::kCompletion;
constexpr int32_t kCompletionSuffixFont = MenuFontsEntries::kCompletionSuffix;
// Usage events of a passed song: points, stars, hit percentage, longest streak.
constexpr int32_t kResultEvents[4] = {145, 146, 147, 148};
// Passed as the second argument with each of the four result events, each value being sent as a
// decimal string.
constexpr int32_t kResultEventKey = 14;
// Achievements evaluated on every passed song, in the tour, and in a band game.
constexpr int32_t kCommonAchievements = 12;
constexpr int32_t kTourAchievement = 12;
constexpr int32_t kFirstBandAchievement = 18;
constexpr int32_t kBandAchievements = 4;
// The line animation: 11 step keys opening over 333 ms.
constexpr int32_t kLineKeys = 11;
// Key i of 1-10 falls at delay + 333*i/10 ms, so key 5 is at delay + 166 and key 10 at delay +
// 333.
constexpr int32_t kLineOpenMs = 333;

// Null when there is no facade or it holds no session; callers treat that as no result and a
// failed song.
TWSession* CurrentSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

const TWScore* CurrentScore() {
    const TWSession* session = CurrentSession();
    return session != nullptr ? session->GetScore() : nullptr;
}

// Both fonts must load; if either is missing the text keeps whatever fonts it had.
void SetFonts(Text* text, int32_t first, int32_t second) {
    const Font* a = PackageEntries::As<Font>(PackageIds::kMenuFonts, first);
    const Font* b = PackageEntries::As<Font>(PackageIds::kMenuFonts, second);
    if (text != nullptr && a != nullptr && b != nullptr) {
        const Font* fonts[2] = {a, b};
        text->SetMultipleFonts(fonts, 2);
    }
}

// Sixteen bytes hold any int32 in decimal, the longest being -2147483648 at eleven characters plus
// the terminator.
String Number(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return String::DecodeUTF8(buffer);
}

} // namespace

// The outcome is read once here to pick the ambiance sound, 26 for a passed song and 25 otherwise,
// and a missing score counts as failed.
ResultsScreen::ResultsScreen(int32_t sceneId, PackageId packageId)
    : SelectableScrollerMenu(sceneId, packageId) {
    const TWScore* score = CurrentScore();
    const bool succeeded = score != nullptr && score->IsSongSucceeded();
    SetAmbianceSoundId(succeeded ? kSucceededSound : kFailedSound);
    AddFlags(kSocialScene);
    // Without the tracker nothing is logged or sent, but the sound and social flag above are
    // already set.
    TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get();
    if (tracker == nullptr) {
        return;
    }
    if (succeeded) {
        // Stars are narrowed to int32_t so all four values share one formatter; the order matches
        // events 145, 146, 147 and 148.
        const int32_t values[4] = {score->GetPoints(), static_cast<int32_t>(score->GetStars()),
                                   score->GetGemSuccessPercent(), score->GetMaxStreak()};
        for (int32_t i = 0; i < 4; ++i) {
            tracker->LogEvent(kResultEvents[i], kResultEventKey, Number(values[i]), -1, String());
        }
    }
    // Sent for a failed song too, flushing whatever was logged earlier.
    tracker->SendEventsToServer();
}

// Releases the same resources as Unload for a screen destroyed without being unloaded; Unload
// nulls each pointer it frees, so nothing is freed twice.
ResultsScreen::~ResultsScreen() {
    if (mTicker != nullptr) {
        // The ticker is detached from the song viewport before it is released.
        mTicker->SetTickerViewport(nullptr);
        SafeRelease(mTicker);
    }
    if (mAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mAnimation);
        delete mAnimation;
        mAnimation = nullptr;
    }
    for (KeyFrameSequence*& sequence : mSequences) {
        delete sequence;
        sequence = nullptr;
    }
}

bool ResultsScreen::IsSongSucceeded() const {
    const TWScore* score = CurrentScore();
    return score != nullptr && score->IsSongSucceeded();
}

// Writes the outcome into the session as a side effect; with no score the session is marked
// failed, and with no session only the result is returned.
bool ResultsScreen::RecordSessionSuccess() {
    TWSession* session = CurrentSession();
    const TWScore* score = CurrentScore();
    const bool succeeded = score != nullptr && score->IsSongSucceeded();
    if (session != nullptr) {
        session->SetSuccess(succeeded);
    }
    return succeeded;
}

bool ResultsScreen::IsAnyCheatUsed() {
    const CheatActivationController* cheats = CheatActivationController::Get();
    return cheats != nullptr && cheats->IsCheatUsed();
}

// The three TakeNextEntry calls read consecutive entries in the order title, song name, song
// viewport, so reordering them changes which entry each field gets. The time system is created
// once and kept until Unload or destruction.
void ResultsScreen::GetEntryPoints() {
    SelectableScrollerMenu::GetEntryPoints();
    mTitle = TakeNextEntry<Text>(GetPackage());
    mSongName = TakeNextEntry<Text>(GetPackage());
    mSongView = TakeNextEntry<Viewport>(GetPackage());
    if (mAnimation == nullptr) {
        mAnimation = new TimeSystem();
    }
}

void ResultsScreen::TakeResultLines(Text* score, IndexedSprite* icon, Text* difficulty,
                                    Text* hitPercent, Text* streak) {
    mScoreLine = score;
    mInstrumentIcon = icon;
    mDifficulty = difficulty;
    mHitPercent = hitPercent;
    mStreakLine = streak;
}

// Entry 7 is the score line and 8-11 follow in the overload's order: icon, difficulty, hit
// percentage, streak. An entry of another kind comes back null and its line is skipped later.
void ResultsScreen::TakeResultLines() {
    constexpr int32_t kFirstLineEntry = 7;
    Package* package = GetPackage();
    TakeResultLines(PackageEntries::As<Text>(package, kFirstLineEntry),
                    PackageEntries::As<IndexedSprite>(package, kFirstLineEntry + 1),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 2),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 3),
                    PackageEntries::As<Text>(package, kFirstLineEntry + 4));
}

// Each line animates its viewport, not the component itself; these calls use at most four of the
// twelve animation slots.
void ResultsScreen::AnimateResultLines() {
    for (Component* line :
         {static_cast<Component*>(mInstrumentIcon), static_cast<Component*>(mDifficulty),
          static_cast<Component*>(mHitPercent)}) {
        if (line != nullptr) {
            AddAnimatedViewport(line->GetViewport(), 500);
        }
    }
    if (mStreakLine != nullptr) {
        AddAnimatedViewport(mStreakLine->GetViewport(), 998);
    }
}

// The decorations array must hold count pointers; null ones are skipped.
void ResultsScreen::ShowFailureLook(Bitmap* background, const Palette* colours,
                                    Sprite* const* decorations, int32_t count) {
    if (background != nullptr && colours != nullptr) {
        background->SetPalette(colours);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (decorations[i] != nullptr) {
            decorations[i]->SetVisible(true);
        }
    }
}

// A null viewport, no time system yet (before GetEntryPoints) or all twelve slots in use leaves
// the viewport as it is, fully open.
void ResultsScreen::AddAnimatedViewport(Viewport* viewport, int32_t delay) {
    if (viewport == nullptr || mAnimation == nullptr || mLineCount >= kMaxLineAnimations) {
        return;
    }
    const int32_t h = viewport->GetHeight();
    auto* sequence = new KeyFrameSequence(kLineKeys, 2, 0, 4);
    sequence->SetInterpolator(KeyFrameSequence::kStep);
    // Key 0 at time 0 takes all of h off the height, so the line is hidden from the start until
    // its delay has passed; the step interpolator makes each key take effect at once.
    int32_t closed[4] = {0, 0, 0, -h};
    sequence->SetKeyFrame(0, 0, closed);
    for (int32_t i = 1; i < kLineKeys; ++i) {
        // For h = 36: key 1 gives q = 18, top +18 and height -36, still closed; key 5 gives q =
        // 10, top +10 and height -20, a 16-pixel band in the middle; key 10 gives q = 0, the full
        // line.
        const int32_t q = (10 - i) * h / 18;
        int32_t values[4] = {0, q, 0, -2 * q};
        sequence->SetKeyFrame(i, delay + kLineOpenMs * i / 10, values);
    }
    auto* controller = new KeyFrameController(sequence);
    controller->SetControlParameters(viewport, Channel::kViewportRect);
    // The key values are offsets from the viewport's own rectangle, not absolute coordinates.
    controller->SetIsAbsolute(false);
    mAnimation->Register(controller);
    // Only the sequence is deleted by this class in Unload; the controller is registered with the
    // time system and is just recorded here.
    mSequences[mLineCount] = sequence;
    mControllers[mLineCount] = controller;
    ++mLineCount;
}

void ResultsScreen::Initialize() {
    SelectableScrollerMenu::Initialize();
    // The results' own actions are their rows: the soft keys stay hidden until a reward
    // popup takes them over to be closed.
    SoftkeySelectSetEnabled(false);
    SoftkeyClearSetEnabled(false);
    // Set on every Initialize, so the line animations play again the next time the screen gets the
    // focus.
    mAnimationPending = true;
    if (mTicker == nullptr) {
        // Created once and kept across Initialize calls until Unload.
        mTicker = new TextTickerView(false, false, 1000, 33, 1, 0);
    }
    VerticalScroller::Initialize(GetScroller(), 0, VerticalScroller::kBottom, 0, 0);
    // The lines are filled before any popup is queued, and the withheld-save popup below is queued
    // ahead of every reward popup.
    UpdateResultLayout();
    // No save is written in this run (a save file could not be read, or another program holds
    // the data folder): what this song brought is lost at the end of the run, and the player
    // is told so first.
    const FileManager* files = FileManager::Get();
    if (files != nullptr && files->AreSavesWithheld()) {
        if (const String* text = EntryPoint::GetString(
                PackageIds::kPopupTexts, files->IsFolderHeldElsewhere() ? kProgressNotKeptHereText
                                                                        : kProgressNotSavedText)) {
            QueueRewardPopup(*text);
        }
    }
    // Rewards and their popups are worked out only for a passed song; the save below is written
    // either way.
    if (IsSongSucceeded()) {
        UpdateRewards();
    }
    // What the song brought is saved now, so that a save that fails is told here, beside the
    // score it did not keep, and not over the screen that follows (a song played again).
    if (FileManager* store = FileManager::Get()) {
        store->WriteApplicationObjects();
        SaveNotices::Save(SaveNotices::kSongNotSavedText);
    }
}

// The title is upper-cased and the text is sized to its measured width; an unknown song or an
// empty title gives width 0.
void ResultsScreen::UpdateSongName() {
    if (mSongName == nullptr) {
        return;
    }
    const TWSession* session = CurrentSession();
    const SongManager* songs = SongManager::Get();
    const Song* song =
        songs != nullptr && session != nullptr ? songs->GetSong(session->GetSongId()) : nullptr;
    auto* name = new String(song != nullptr ? song->GetTitle() : String());
    name->ToUpper();
    const Font* font = mSongName->GetFont();
    const int width =
        name->GetLength() > 0 && font != nullptr ? font->GetLineWidth(*name, 0, -1, true, true) : 0;
    mSongName->SetCaption(name, false);
    mSongName->SetSize(static_cast<int16_t>(width), mSongName->GetHeight());
    if (mSongView == nullptr) {
        return;
    }
    // The name stays at x 0 while the ticker has to scroll it and is centred only when it has no
    // need to tick: for a 200-wide viewport and a 140-wide name, x = 30.
    mSongName->SetTopLeft(0, mSongName->GetTop());
    if (mTicker != nullptr) {
        mTicker->SetTickerViewport(mSongView);
        if (!mTicker->NeedsToTick()) {
            mSongName->SetTopLeft(static_cast<int16_t>((mSongView->GetWidth() - width) / 2),
                                  mSongName->GetTop());
        }
    }
}

// The title and song name are set even with no session or score, but the player lines need both. A
// failed song fills only the score line, as the completion line, and leaves hit percentage and
// streak untouched.
void ResultsScreen::UpdateResultLayout() {
    const TWSession* session = CurrentSession();
    const TWScore* score = CurrentScore();
    const bool succeeded = score != nullptr && score->IsSongSucceeded();
    if (mTitle != nullptr) {
        auto* title = new String();
        MenuText::Append(succeeded ? kSuccessTitle : kFailureTitle, *title);
        mTitle->SetCaption(title, false);
    }
    UpdateSongName();
    if (session == nullptr || score == nullptr) {
        return;
    }
    if (mInstrumentIcon != nullptr) {
        // The local instrument's index selects the icon's frame.
        mInstrumentIcon->SetCurrentFrame(session->GetInstrumentLocal());
    }
    if (mDifficulty != nullptr) {
        String* difficulty = TWUtils::GetDifficultyString(session->GetDifficultyLocal());
        mDifficulty->SetCaption(difficulty != nullptr ? difficulty : new String(), false);
    }
    if (!succeeded) {
        if (mScoreLine != nullptr) {
            // For 63% complete the caption is 63, the percent symbol, then the completion text
            // wrapped in <1> and </>, and the line is given the completion and suffix fonts.
            auto* line = new String(Number(score->GetSongDurationCompletePercent()));
            *line += TWUtils::GetPercentSymbol();
            *line += String(u"<1>");
            MenuText::Append(kCompletionText, *line);
            *line += String(u"</>");
            SetFonts(mScoreLine, kCompletionFont, kCompletionSuffixFont);
            mScoreLine->SetCaption(line, true);
        }
        return;
    }
    if (mHitPercent != nullptr) {
        auto* percent = new String(Number(score->GetGemSuccessPercent()));
        *percent += TWUtils::GetPercentSymbol();
        mHitPercent->SetCaption(percent, false);
    }
    if (mScoreLine != nullptr) {
        auto* line = new String();
        Statistics* statistics = Statistics::Get();
        // When UpdateBestScore returns true, the new-best label is prepended inside <1> and </>
        // with a trailing space.
        if (statistics != nullptr &&
            statistics->UpdateBestScore(score->GetPoints(), session->GetSongId(),
                                        session->GetInstrumentLocal(), score->GetStars())) {
            *line += String(u"<1>");
            MenuText::Append(kNewBestLabel, *line);
            *line += String(u" </>");
        }
        *line += TWUtils::GetScoreString(score->GetPoints());
        // One "s" per star after the points, so three stars append "sss".
        for (int32_t star = 0; star < static_cast<int32_t>(score->GetStars()); ++star) {
            *line += String(u"s");
        }
        SetFonts(mScoreLine, kScoreFont, kScoreLabelFont);
        mScoreLine->SetCaption(line, true);
    }
    if (mStreakLine != nullptr) {
        const String* streak = MenuText::Get(kStreakText);
        // The longest streak replaces the [x.xxx] placeholder of the streak text; a missing text
        // gives an empty line.
        auto* line = new String(Utilities::Replace(streak != nullptr ? *streak : String(),
                                                   String(u"[x.xxx]"),
                                                   TWUtils::GetScoreString(score->GetMaxStreak())));
        mStreakLine->SetCaption(line, false);
    }
}

// Maps a running index to an achievement id, giving -1 past the end so callers loop until -1. Tour
// and band game: 0-11 give 0-11, 12 gives 12, 13-16 give 18-21 and 17 gives -1. Band game outside
// the tour: 12-15 give 18-21. Neither: 12 gives -1.
int32_t ResultsScreen::AchievementAt(int32_t i, bool tour, bool live) {
    if (i < kCommonAchievements) {
        return i;
    }
    i -= kCommonAchievements;
    if (tour) {
        if (i == 0) {
            return kTourAchievement;
        }
        --i;
    }
    if (live && i < kBandAchievements) {
        return kFirstBandAchievement + i;
    }
    return -1;
}

void ResultsScreen::UpdateAchievements() {
    TWSession* session = CurrentSession();
    Rewards* rewards = Rewards::Get();
    if (session == nullptr || rewards == nullptr) {
        return;
    }
    const bool tour = session->IsCircuitSession();
    const bool live = session->IsMultiplayerLiveSession();
    for (int32_t i = 0;; ++i) {
        const int32_t achievement = AchievementAt(i, tour, live);
        if (achievement < 0) {
            break;
        }
        // An achievement reported as newly reached is marked just unlocked in the session, which
        // QueueAchievementPopups reads afterwards.
        if (rewards->UpdateAchievementReward(achievement)) {
            session->GetUnlockedData().SetUnlockNewAchievement(true, achievement);
        }
    }
}

void ResultsScreen::QueueRewardPopup(const String& text) {
    PopupBuilder popup;
    popup.text = &text;
    popup.type = 0;
    popup.selectEnabled = true;
    popup.selectCommand = CommandIds::cmdSelectAndHidePopup;
    popup.soundEnabled = true;
    popup.Build();
}

// A missing Rewards instance still lets the popups be queued; only the shown state goes
// unrecorded.
void ResultsScreen::QueueAchievementPopups() {
    TWSession* session = CurrentSession();
    Rewards* rewards = Rewards::Get();
    if (session == nullptr) {
        return;
    }
    const UnlockedData& unlocked = session->GetUnlockedData();
    const bool tour = session->IsCircuitSession();
    const bool live = session->IsMultiplayerLiveSession();
    for (int32_t i = 0;; ++i) {
        const int32_t achievement = AchievementAt(i, tour, live);
        if (achievement < 0) {
            break;
        }
        if (!unlocked.IsAchievementRewardJustUnlocked(achievement)) {
            continue;
        }
        String text;
        unlocked.UpdateUnlockedAchievementString(achievement, text);
        QueueRewardPopup(text);
        if (rewards != nullptr) {
            rewards->SetAchievementRewardState(achievement, Rewards::kShown);
        }
    }
}

// The model update comes first, ahead of the statistics and the achievement evaluation.
void ResultsScreen::UpdateRewards() {
    TWSession* session = CurrentSession();
    const TWScore* score = CurrentScore();
    if (session == nullptr || score == nullptr) {
        return;
    }
    if (TWFacade* facade = TWFacade::Get()) {
        facade->UpdateModel();
    }
    const int32_t instrument = session->GetInstrumentLocal();
    if (Statistics* statistics = Statistics::Get()) {
        statistics->UpdateLongestNoteStreak(score->GetMaxStreak(), instrument);
        statistics->IncreaseFavoriteInstrumentCount(instrument);
        statistics->IncreaseDifficultyChoiceCount(session->GetDifficultyLocal());
    }
    // Outside the tour only achievements are evaluated and shown, and the unlocked flags are
    // cleared so the next evaluation starts with none just unlocked.
    UpdateAchievements();
    if (!session->IsCircuitSession()) {
        QueueAchievementPopups();
        session->GetUnlockedData().Reset();
        return;
    }
    // IsCircuitSession returned true above, the only case in which the session is cast to
    // CircuitSession.
    auto& tour = static_cast<CircuitSession&>(*session);
    UnlockedData& unlocked = tour.GetUnlockedData();
    Rewards* rewards = Rewards::Get();
    // Progression rewards are evaluated first, but their popups are queued last, after those for
    // events, cities and achievements.
    for (int32_t reward = 0; reward < TWTypes::kProgressionCount; ++reward) {
        if (rewards != nullptr && rewards->UpdateProgressionReward(reward)) {
            unlocked.SetUnlockNewProgression(true, reward);
        }
    }
    const CircuitTypes::Cities city = tour.GetCityId();
    // Only the current city's events are checked; a city id outside 0 to kCityCount-1 queues no
    // event popup.
    for (int32_t event = 0; event < CircuitTypes::kEventCount; ++event) {
        if (city >= 0 && city < CircuitTypes::kCityCount &&
            unlocked.IsEventJustUnlocked(city, event)) {
            String text;
            unlocked.UpdateUnlockedEventString(city, event, text);
            QueueRewardPopup(text);
        }
    }
    for (int32_t c = 0; c < CircuitTypes::kCityCount; ++c) {
        if (unlocked.IsCityJustUnlocked(c)) {
            String text;
            unlocked.UpdateUnlockedCityString(c, text);
            QueueRewardPopup(text);
        }
    }
    QueueAchievementPopups();
    for (int32_t reward = 0; reward < TWTypes::kProgressionCount; ++reward) {
        if (unlocked.IsProgressionRewardJustUnlocked(reward)) {
            String text;
            unlocked.UpdateUnlockedProgressionString(reward, text);
            QueueRewardPopup(text);
        }
    }
    // The attempt is counted on the played event after all popups are queued; a missing city or
    // event skips it.
    if (const TWFacade* facade = TWFacade::Get()) {
        if (CircuitCity* place = facade->GetCity(city)) {
            if (CircuitEvent* gig = place->GetEvent(tour.GetEventId())) {
                gig->OnAttempt();
            }
        }
    }
    // Clearing the just-unlocked flags keeps these rewards from being queued again by a later
    // evaluation.
    unlocked.Reset();
}

// The animation starts only on a focus with no popup shown or waiting, and only once per
// Initialize. While a popup is still waiting, the view takes the focus and pen input is
// deactivated, and mAnimationPending stays set for a later call.
void ResultsScreen::ReceiveFocus() {
    SelectableScrollerMenu::ReceiveFocus();
    const PopupManager* popups = PopupManager::Get();
    const bool active = popups != nullptr && popups->HasActivePopup();
    const bool pending = popups != nullptr && popups->IsPopupPending();
    if (!active && !pending && mAnimationPending) {
        if (mAnimation != nullptr) {
            Utilities::StartAnimationTimeSystem(*mAnimation, 0);
        }
        mAnimationPending = false;
    } else if (pending) {
        if (View* view = GetView()) {
            view->TakeFocus();
        }
        if (VnPenManager* pens = VnPenManager::Get()) {
            pens->Deactivate();
        }
    }
}

// Turns the post-score row into the leaderboard row. Its command becomes the subclass's request
// command (213 here, 212 for quick play), and its first child, if it is a Text, gets the
// leaderboard caption. Without a post-score row nothing changes.
void ResultsScreen::UpdatePostSelection() {
    Scroller* list = GetScroller();
    const int index = Utilities::GetSelectionIndexFromCommand(list, kPostScoreCommand);
    auto* row =
        list != nullptr && index >= 0 ? AsKind<Selection>(list->GetElementAt(index)) : nullptr;
    if (row == nullptr) {
        return;
    }
    row->SetCommand(static_cast<int16_t>(GetRequestCommandForLeaderboards()));
    if (row->GetChildCount() > 0) {
        if (auto* caption = AsKind<Text>(row->GetChild(0))) {
            auto* text = new String();
            MenuText::Append(kLeaderboardRowText, *text);
            caption->SetCaption(text, false);
        }
    }
}

// The change command returns 1 at once. The leaderboard command runs the response command (50
// here, 49 for quick play) and then still falls through to BaseScene::OnCommand.
int32_t ResultsScreen::OnCommand(int32_t command) {
    if (command == CommandIds::cmdChangePostScoreToLeaderBoards) {
        UpdatePostSelection();
        return 1;
    }
    if (command == CommandIds::cmdGotoLeaderboardMenu) {
        if (GameCommandHandler* handler = GameCommandHandler::Get()) {
            handler->Execute(GetResponseCommandForLeaderboards());
        }
    }
    return BaseScene::OnCommand(command);
}

// Returns true in every context and saves only when leaving.
bool ResultsScreen::SaveFiles(TransitionContext context) {
    // Whatever changed while the screen stood is saved as it is left. What this save comes to
    // is told by the next screen that saves (a popup raised now would come over the song
    // played again); the song's own progress was saved, and told, when the screen came in.
    if (context == kLeaving) {
        if (FileManager* files = FileManager::Get()) {
            files->OnSave();
        }
    }
    return true;
}

void ResultsScreen::SerializeObjects(TransitionContext context) {
    if (context == kLeaving) {
        if (FileManager* files = FileManager::Get()) {
            files->WriteApplicationObjects();
        }
    }
}

// Releases in the destructor's order, then clears every entry pointer and the line count, so a
// later GetEntryPoints and Initialize start with no lines and no animations; the base Unload runs
// last.
void ResultsScreen::Unload() {
    if (mTicker != nullptr) {
        mTicker->SetTickerViewport(nullptr);
        SafeRelease(mTicker);
    }
    if (mAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mAnimation);
        delete mAnimation; // releases the controllers still registered in it
        mAnimation = nullptr;
    }
    for (int32_t i = 0; i < kMaxLineAnimations; ++i) {
        delete mSequences[i];
        mSequences[i] = nullptr;
        mControllers[i] = nullptr;
    }
    mLineCount = 0;
    mTitle = mSongName = nullptr;
    mSongView = nullptr;
    TakeResultLines(nullptr, nullptr, nullptr, nullptr, nullptr);
    SelectableScrollerMenu::Unload();
}
