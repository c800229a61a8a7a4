/*
 * Handles the choice of instrument and difficulty before a song. The instrument rows come from the
 * scroller menu base, and a second scroller holds the difficulty rows. Choosing an instrument
 * selects its row and shows the difficulty list. Choosing a difficulty then either commits both to
 * the session or, in a live band, sends each choice to the band state and waits for its assignment
 * messages. While a song leaderboard is browsed, an instrument choice instead requests that song's
 * scores. In a leaderboard session, three sprites and the band figures wear other bitmaps and
 * textures until Unload puts the originals back.
 */
#include "menus/road/MusicianSelectMenu.h"

#include "framework/ClassRecord.h"
#include "framework/Device.h"
#include "framework/GlobalTime.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/Constants.h"
#include "game/FConstantsManager.h"
#include "game/GameAppImpl.h"
#include "game/LeaderboardResult.h"
#include "game/PackageEntries.h"
#include "game/Statistics.h"
#include "game/TWDRXClient.h"
#include "game/TWNetworkGameState.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/ScrollerPenController.h"
#include "game/widgets/VerticalScroller.h"
#include "graphics/Bitmap.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/Font.h"
#include "graphics/MeshNode.h"
#include "graphics/NodeAnimation.h"
#include "graphics/RenderState.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/SkinnedMesh.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Texture2D.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"
#include "songs/texts/MenuText.h"

namespace {

using C = CommandIds;

// Package entries after the scroller menu's instrument list (entry 3).
constexpr int32_t kDifficultyListEntry = 4;
constexpr int32_t kCaptionEntry = 5;
constexpr int32_t kCaptionViewEntry = 6;
constexpr int32_t kMusiciansAnimEntry = 7;
constexpr int32_t kOpenAnimEntry = 8;
constexpr int32_t kCloseAnimEntry = 9;
constexpr int32_t kSwitchAnimEntry = 10;
constexpr int32_t kMusiciansViewEntry = 11;
// The band members of the characters package: skinned meshes 14, 17, 20, 23, meshes 8-11.
constexpr int32_t kFirstFigureEntry = CharactersEntries::kSkinnedMesh;
constexpr int32_t kFirstFigureMeshEntry = CharactersEntries::kMesh;
// Their leaderboard textures: skinned meshes take 4-7, meshes 0-3.
constexpr int32_t kFirstFigureTexture = CharactersEntries::kSkinnedMeshTexture;
constexpr int32_t kFirstFigureMeshTexture = CharactersEntries::kMeshTexture;
constexpr int32_t kLookSpriteEntries[3] = {12, 14, 15};
constexpr int32_t kLookBitmapEntries[3] = {13, 16, 17};
constexpr int32_t kFrameEntry = 18;
constexpr int32_t kFrameBarEntries[2] = {19, 22};
constexpr int32_t kFrameCapEntries[2] = {21, 24};
// Children of an instrument row.
constexpr int32_t kNameChild = 0;
constexpr int32_t kIconChild = 1;
constexpr int32_t kOverlayChild = 2;
constexpr int32_t kScoreChild = 3;
constexpr int32_t kDeviceChild = 4;
constexpr int32_t kDifficultyChild = 5;
// The number of frames between an icon's plain and selected looks; see UpdateInstrumentLabels.
constexpr int32_t kIconStep = 4;
// Band slots 0 to 3.
constexpr int32_t kPlayers = 4;

// The session's instrument mask: bass 1, drums 2, guitar 4, vocals 8.
bool IsAvailable(int32_t mask, int32_t instrument) {
    // Indexed in row order (guitar, bass, drums, vocals), so instrument 0 tests bit 4. A mask of 5
    // makes instruments 0 and 1 available; anything outside 0 to 3 is unavailable.
    static constexpr int32_t kBits[4] = {4, 1, 2, 8};
    return instrument >= 0 && instrument < 4 && (mask & kBits[instrument]) != 0;
}

// The command of an instrument's row.
int32_t InstrumentCommand(int32_t instrument) {
    static constexpr int32_t kCommands[4] = {
        C::cmdSelectGuitarInstrument, C::cmdSelectBassInstrument, C::cmdSelectDrumsInstrument,
        C::cmdSelectVocalsInstrument};
    // Any instrument outside 0 to 3 gives command 0.
    return instrument >= 0 && instrument < 4 ? kCommands[instrument] : 0;
}

TWSession* CurrentSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

// Returns null for a missing row or a child index past the end; AsKind decides whether the child
// is of the requested kind.
template <class T> T* ChildOf(const Selection* row, int32_t index) {
    return row != nullptr && index < row->GetChildCount() ? AsKind<T>(row->GetChild(index))
                                                          : nullptr;
}

const Font* MenuFont(int32_t index) {
    return PackageEntries::As<Font>(PackageIds::kMenuFonts, index);
}

// Leaves the font unchanged when the text or the font entry is missing.
void SetFont(Text* text, int32_t font) {
    if (text != nullptr) {
        if (const Font* f = MenuFont(font)) {
            text->SetFont(f);
        }
    }
}

} // namespace

MusicianSelectMenu::MusicianSelectMenu(int32_t sceneId, PackageId packageId)
    : SelectableScrollerMenu(sceneId, packageId) {
    SetAmbianceSoundId(kAmbianceSound);
    AddFlags(kSocialScene);
}

MusicianSelectMenu::~MusicianSelectMenu() {
    // Releases the ticker and the pen controller if Unload did not. The ticker is detached from
    // its viewport before it is released.
    if (mTicker != nullptr) {
        mTicker->SetTickerViewport(nullptr);
        SafeRelease(mTicker);
    }
    if (mDifficultyPen != nullptr) {
        mDifficultyPen->OnDelete();
        SafeRelease(mDifficultyPen);
    }
}

bool MusicianSelectMenu::IsLiveSession() {
    const TWSession* session = CurrentSession();
    return session != nullptr && session->IsMultiplayerLiveSession();
}

bool MusicianSelectMenu::IsChoosingRanking() {
    const LeaderboardResult* board = LeaderboardResult::Get();
    return board != nullptr && board->isSongLeaderboard;
}

int32_t MusicianSelectMenu::GetDifficultyWidth() {
    const GameAppImpl* registry = GameAppImpl::Get();
    const FConstantsManager* constants =
        registry != nullptr ? registry->GetConstantsManager() : nullptr;
    const Constants* values = constants != nullptr ? constants->GetConstants() : nullptr;
    // The width of the difficulty selector comes from the game constants, falling back to 91 when
    // any link in the chain is missing.
    return values != nullptr ? values->difficultySelectMenuSelectorTextWFct() : 91;
}

Selection* MusicianSelectMenu::GetInstrumentRow(int32_t row) const {
    Scroller* list = GetScroller();
    // Bounds-checked: a negative or out-of-range index gives null, so callers can pass a raw index
    // from a command lookup.
    return list != nullptr && row >= 0 && row < list->GetNumElements()
               ? AsKind<Selection>(list->GetElementAt(row))
               : nullptr;
}

Selection* MusicianSelectMenu::GetDifficultyRow(int32_t row) const {
    return mDifficultyList != nullptr && row >= 0 && row < mDifficultyList->GetNumElements()
               ? AsKind<Selection>(mDifficultyList->GetElementAt(row))
               : nullptr;
}

Viewport* MusicianSelectMenu::GetDifficultyList() const {
    return mDifficultyList;
}

void MusicianSelectMenu::GetEntryPoints() {
    SelectableScrollerMenu::GetEntryPoints();
    Package* package = GetPackage();
    mDifficultyList = PackageEntries::As<Scroller>(package, kDifficultyListEntry);
    mCaption = PackageEntries::As<Text>(package, kCaptionEntry);
    mCaptionView = PackageEntries::As<Viewport>(package, kCaptionViewEntry);
    const auto* musicians = PackageEntries::As<VnNodeAnimation>(package, kMusiciansAnimEntry);
    // The stored animation is the node animation's time system, not the package entry itself.
    mMusiciansAnim = musicians != nullptr ? musicians->GetTimeSystem() : nullptr;
    mOpenAnim = PackageEntries::As<TimeSystem>(package, kOpenAnimEntry);
    mCloseAnim = PackageEntries::As<TimeSystem>(package, kCloseAnimEntry);
    mSwitchAnim = PackageEntries::As<TimeSystem>(package, kSwitchAnimEntry);
    mMusiciansView = PackageEntries::As<Viewport>(package, kMusiciansViewEntry);
    for (int32_t c = 0; c < kFigureCount; ++c) {
        mFigures[c] =
            PackageEntries::As<SkinnedMeshNode>(PackageIds::kCharacters, kFirstFigureEntry + 3 * c);
        mFigureMeshes[c] =
            PackageEntries::As<MeshNode>(PackageIds::kCharacters, kFirstFigureMeshEntry + c);
    }
    for (int32_t i = 0; i < 3; ++i) {
        mLookSprites[i] = PackageEntries::As<Sprite>(package, kLookSpriteEntries[i]);
        mLookBitmaps[i] = PackageEntries::As<Bitmap>(package, kLookBitmapEntries[i]);
    }
    mFrame = PackageEntries::As<Viewport>(package, kFrameEntry);
    for (int32_t i = 0; i < 2; ++i) {
        mFrameBars[i] = PackageEntries::As<Sprite>(package, kFrameBarEntries[i]);
        mFrameCaps[i] = PackageEntries::As<Sprite>(package, kFrameCapEntries[i]);
    }
    // The pen controller is created once; a repeated GetEntryPoints keeps the first one.
    if (mDifficultyList != nullptr && mDifficultyPen == nullptr) {
        mDifficultyPen = new ScrollerPenController(mDifficultyList, GetScrollerVisibleHeightCut());
    }
}

// Builds "band - title" for the song in question: the leaderboard's song while ranking, otherwise
// the session's. A mystery song shows the mystery text unless ranking. An unknown song leaves the
// caption empty with width 0.
void MusicianSelectMenu::SetCaption() {
    if (mCaption == nullptr) {
        return;
    }
    auto* caption = new String();
    const bool ranking = IsChoosingRanking();
    const TWSession* session = CurrentSession();
    if (!ranking && session != nullptr && session->IsSongAMystery()) {
        MenuText::Append(kMysteryText, *caption);
    } else {
        const LeaderboardResult* board = LeaderboardResult::Get();
        const int32_t songId = ranking && board != nullptr ? board->songId
                               : session != nullptr        ? session->GetSongId()
                                                           : -1;
        const SongManager* songs = SongManager::Get();
        if (const Song* song = songs != nullptr ? songs->GetSong(songId) : nullptr) {
            *caption += song->GetBandName();
            *caption += String(u" - ");
            *caption += song->GetTitle();
        }
    }
    const Font* font = mCaption->GetFont();
    const int width = caption->GetLength() > 0 && font != nullptr
                          ? font->GetLineWidth(*caption, 0, -1, true, true)
                          : 0;
    // The text takes ownership of the string, and is then sized to exactly the measured line
    // width.
    mCaption->SetCaption(caption, false);
    mCaption->SetSize(static_cast<int16_t>(width), mCaption->GetHeight());
    if (mCaptionView != nullptr) {
        // The ticker is created once; later calls only attach it to the caption view again.
        if (mTicker == nullptr) {
            mTicker = new TextTickerView(false, false, 1000, 33, 1, 0);
        }
        mTicker->SetTickerViewport(mCaptionView);
    }
}

void MusicianSelectMenu::Initialize() {
    SelectableScrollerMenu::Initialize();
    const TWSession* session = CurrentSession();
    // Leaderboard sessions switch the sprites and figures to the leaderboard look; Unload restores
    // them.
    if (session != nullptr && session->GetSessionType() == TWTypes::kLeaderboard) {
        ChangeToLeaderBoardsAppearance();
    }
    SetCaption();
    const bool live = IsLiveSession();
    // Best scores are shown only outside ranking and for a song that is not a mystery. A best
    // score of 0 leaves the score text as it was.
    const bool showScores =
        !IsChoosingRanking() && session != nullptr && !session->IsSongAMystery();
    const Statistics* statistics = Statistics::Get();
    for (int32_t row = kRowCount - 1; row >= 0; --row) {
        Selection* selection = GetInstrumentRow(row);
        if (selection == nullptr) {
            continue;
        }
        Text* score = ChildOf<Text>(selection, kScoreChild);
        // In a live band, the score is hidden and the device and difficulty labels are shown
        // instead.
        if (live) {
            if (score != nullptr) {
                score->SetVisible(false);
            }
            for (int32_t child : {kDeviceChild, kDifficultyChild}) {
                if (Component* c = ChildOf<Component>(selection, child)) {
                    c->SetVisible(true);
                }
            }
        } else if (showScores && score != nullptr && statistics != nullptr) {
            const int32_t instrument = TWUtils::GetInstrumentFromCommand(selection->GetCommand());
            const int32_t best = statistics->GetBestScore(session->GetSongId(), instrument);
            if (best != 0) {
                score->SetCaption(new String(TWUtils::GetScoreString(best)), false);
            }
        }
    }
    if (live) {
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            // This runs before UpdateInstrumentAvailability below, which reads the band's
            // instrument holders.
            band->PlayerRemoveDisconnected();
        }
    }
    // The difficulty rows are resized before VerticalScroller::Initialize lays out the list.
    ResizeDifficulty();
    UpdateInstrumentAvailability();
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(true);
    }
    VerticalScroller::Initialize(mDifficultyList, 0, VerticalScroller::kBottom, 0, 0);
    if (mMusiciansAnim != nullptr) {
        StartAnim(mMusiciansAnim);
    }
    // Registration makes OnTime run every tick; Unload unregisters the view.
    if (TimeSystem* global = GetGlobalTime(); global != nullptr && !mRegistered) {
        global->Register(GetView());
        mRegistered = true;
    }
}

void MusicianSelectMenu::ResizeDifficulty() {
    // With the default width of 91: the rows, their first child and the list become 91 wide, the
    // frame 171, each bar 141, and each cap is placed so its right edge is at 171.
    const auto w = static_cast<int16_t>(GetDifficultyWidth());
    for (int32_t row = 0; row < kDifficultyRowCount; ++row) {
        if (Selection* selection = GetDifficultyRow(row)) {
            selection->SetSize(w, selection->GetHeight());
            if (Component* caption = ChildOf<Component>(selection, 0)) {
                caption->SetSize(w, caption->GetHeight());
            }
        }
    }
    if (mDifficultyList != nullptr) {
        mDifficultyList->SetSize(w, mDifficultyList->GetHeight());
    }
    if (mFrame != nullptr) {
        mFrame->SetSize(static_cast<int16_t>(w + 80), mFrame->GetHeight());
    }
    for (Sprite* bar : mFrameBars) {
        if (bar != nullptr) {
            bar->SetSize(static_cast<int16_t>(w + 50), bar->GetHeight());
        }
    }
    for (Sprite* cap : mFrameCaps) {
        if (cap != nullptr) {
            cap->SetTopLeft(static_cast<int16_t>(w + 80 - cap->GetWidth()), cap->GetTop());
        }
    }
}

void MusicianSelectMenu::UpdateEnabledLook(Selection* row) {
    // The overlay is shown on disabled rows. The selected row keeps its selected name font, and
    // only other rows switch between the normal and disabled fonts.
    if (Component* overlay = ChildOf<Component>(row, kOverlayChild)) {
        overlay->SetVisible(!row->IsEnabled());
    }
    if (row != mSelectedRow) {
        SetFont(ChildOf<Text>(row, kNameChild), row->IsEnabled() ? kNameFont : kDisabledNameFont);
    }
}

// Enables each row by the session's instrument mask; with no session, all rows are disabled. In a
// live band it then fills each row's device text with the holder's device name, truncated to the
// text's width, using the local font when the holder is this device. An instrument with no valid
// holder gets an empty name.
void MusicianSelectMenu::UpdateInstrumentAvailability() {
    const TWSession* session = CurrentSession();
    const int32_t mask = session != nullptr ? session->GetAvailableInstruments() : 0;
    const bool live = IsLiveSession();
    const TWNetworkGameState* band = live ? TWNetworkGameState::Get() : nullptr;
    for (int32_t row = kRowCount - 1; row >= 0; --row) {
        Selection* selection = GetInstrumentRow(row);
        if (selection == nullptr) {
            continue;
        }
        const int32_t instrument = TWUtils::GetInstrumentFromCommand(selection->GetCommand());
        selection->SetEnabledState(IsAvailable(mask, instrument));
        UpdateEnabledLook(selection);
        Text* device = ChildOf<Text>(selection, kDeviceChild);
        if (band == nullptr || device == nullptr) {
            continue;
        }
        const int32_t holder = band->GetPlayerIdOfInstrument(instrument);
        const bool valid = holder >= 0 && holder < kPlayers;
        const int32_t fontIndex =
            valid && holder == band->GetPlayerIdLocal() ? kLocalDeviceFont : kOtherDeviceFont;
        auto* name = new String(valid ? ShownDeviceName(band->GetDeviceName(holder)) : String());
        // Without the font, the name is neither truncated nor refonted.
        if (const Font* font = MenuFont(fontIndex)) {
            Utilities::Trunc(name, device->GetWidth(), *font);
            device->SetFont(font);
        }
        device->SetCaption(name, false);
    }
}

void MusicianSelectMenu::UpdateDifficulty() {
    // Only in a live band. Each row's difficulty label shows its holder's difficulty, or an empty
    // caption when there is no valid holder or the difficulty is -1.
    const TWNetworkGameState* band = IsLiveSession() ? TWNetworkGameState::Get() : nullptr;
    if (band == nullptr) {
        return;
    }
    for (int32_t row = 0; row < kRowCount; ++row) {
        Selection* selection = GetInstrumentRow(row);
        Text* label = ChildOf<Text>(selection, kDifficultyChild);
        if (label == nullptr) {
            continue;
        }
        const int32_t holder = band->GetPlayerIdOfInstrument(
            TWUtils::GetInstrumentFromCommand(selection->GetCommand()));
        const int32_t difficulty =
            holder >= 0 && holder < kPlayers ? band->GetDifficulty(holder) : -1;
        String* text = difficulty != -1 ? TWUtils::GetDifficultyString(difficulty) : nullptr;
        // The label takes either the string from GetDifficultyString or a new empty one.
        label->SetCaption(text != nullptr ? text : new String(), false);
    }
}

// Switches the name and score fonts, and moves the icon back kIconStep frames on select and
// forward on deselect: an icon on frame 5 shows frame 1 while selected. Calls must therefore
// alternate for each row, which SelectInstrument ensures.
void MusicianSelectMenu::UpdateInstrumentLabels(Selection* row, bool selected) {
    if (row == nullptr) {
        return;
    }
    SetFont(ChildOf<Text>(row, kNameChild),
            selected ? kSelectedNameFont : (row->IsEnabled() ? kNameFont : kDisabledNameFont));
    SetFont(ChildOf<Text>(row, kScoreChild), selected ? kSelectedScoreFont : kScoreFont);
    if (auto* icon = ChildOf<IndexedSprite>(row, kIconChild)) {
        icon->SetCurrentFrame(icon->GetCurrentFrame() + (selected ? -kIconStep : kIconStep));
    }
}

void MusicianSelectMenu::SelectInstrument(int32_t instrument) {
    Selection* row = nullptr;
    if (TWTypes::IsValidInstrument(instrument)) {
        const int index =
            Utilities::GetSelectionIndexFromCommand(GetScroller(), InstrumentCommand(instrument));
        row = GetInstrumentRow(index);
        // Choosing the row that is already selected toggles it off: the instrument becomes -1 and
        // the difficulty list is hidden.
        if (row != nullptr && row == mSelectedRow) {
            instrument = -1;
            row = nullptr;
        }
    }
    if (mSelectedRow != nullptr) {
        mSelectedRow->SetSelectedState(false, false, true);
        Selection* previous = mSelectedRow;
        // Cleared before the labels update, so any later enabled-look pass treats the previous row
        // as unselected.
        mSelectedRow = nullptr;
        UpdateInstrumentLabels(previous, false);
    }
    if (row != nullptr) {
        row->SetSelectedState(true, false, true);
        // Set before ShowDifficultySelectMenu, so its availability pass leaves this row's selected
        // name font in place.
        mSelectedRow = row;
        UpdateInstrumentLabels(row, true);
        mInstrument = instrument;
        ShowDifficultySelectMenu();
    } else {
        mInstrument = instrument;
        HideDifficultySelectMenu();
    }
}

void MusicianSelectMenu::StopDifficultyAnims() {
    for (TimeSystem* ts : {mOpenAnim, mCloseAnim, mSwitchAnim}) {
        if (ts != nullptr) {
            StopAnim(ts);
        }
    }
}

// The open animation plays only when the list was hidden; a list already shown plays the switch
// animation. In a live band the difficulty choice is reset: -1 is sent as the local choice and
// every difficulty row is deselected.
void MusicianSelectMenu::ShowDifficultySelectMenu() {
    StopDifficultyAnims();
    if (mDifficultyList != nullptr && !mDifficultyList->IsVisible()) {
        mDifficultyList->SetVisible(true);
        StartAnim(mOpenAnim);
    } else {
        StartAnim(mSwitchAnim);
    }
    PlayMenuTransitionSound(false);
    if (IsLiveSession()) {
        mSelectedDifficulty = nullptr;
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->OnMenuDifficultySelectUpdateLocal(-1);
        }
        for (int32_t row = 0; row < kDifficultyRowCount; ++row) {
            if (Selection* selection = GetDifficultyRow(row)) {
                selection->SetSelectedState(false, false, true);
            }
        }
    }
    UpdateInstrumentAvailability();
}

void MusicianSelectMenu::HideDifficultySelectMenu() {
    // An absent or hidden list means there is nothing to close, so no animation plays and
    // availability is not refreshed.
    if (mDifficultyList == nullptr || !mDifficultyList->IsVisible()) {
        return;
    }
    StopDifficultyAnims();
    mDifficultyList->SetVisible(false);
    StartAnim(mCloseAnim);
    if (IsLiveSession()) {
        mSelectedDifficulty = nullptr;
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->OnMenuDifficultySelectUpdateLocal(-1);
        }
    }
    UpdateInstrumentAvailability();
}

int32_t MusicianSelectMenu::OnCommand(int32_t command) {
    TWSession* session = CurrentSession();
    const bool live = session != nullptr && session->IsMultiplayerLiveSession();
    // The range test relies on every instrument command id lying between the bass and vocals ids.
    if (command >= C::cmdSelectBassInstrument && command <= C::cmdSelectVocalsInstrument) {
        int32_t instrument = TWUtils::GetInstrumentFromCommand(command);
        // While browsing a leaderboard, the choice only records the instrument and requests that
        // song's scores; no row is selected.
        if (IsChoosingRanking()) {
            LeaderboardResult* board = LeaderboardResult::Get();
            board->instrument = instrument;
            if (TWDRXClient* server = TWDRXClient::Get()) {
                server->SendLeaderboardScoreBySong(board->songId, instrument);
            }
            return 1;
        }
        if (live) {
            // In a live band, choosing the instrument this device already holds sends -1, giving
            // it up. The row changes only when kInstrumentAssignedMsg comes back.
            if (session != nullptr && instrument == session->GetInstrumentLocal()) {
                instrument = -1;
            }
            if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
                band->OnMenuMusicianSelectUpdateLocal(instrument);
            }
            return 1;
        }
        SelectInstrument(instrument);
        return 1;
    }
    if (command >= C::cmdSelectEasyDifficulty && command <= C::cmdSelectHardDifficulty) {
        const int32_t difficulty = TWUtils::GetDifficultyFromCommand(command);
        Selection* row =
            GetDifficultyRow(Utilities::GetSelectionIndexFromCommand(mDifficultyList, command));
        // The previously selected difficulty row is deselected unless the same row was chosen
        // again.
        if (mSelectedDifficulty != nullptr && mSelectedDifficulty != row) {
            mSelectedDifficulty->SetSelectedState(false, false, true);
        }
        if (row != nullptr) {
            row->SetSelectedState(true, false, true);
        }
        mSelectedDifficulty = row;
        if (live) {
            if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
                band->OnMenuDifficultySelectUpdateLocal(difficulty);
            }
            return 1;
        }
        // Offline, a difficulty chosen before any instrument is consumed and does nothing.
        if (session == nullptr || !TWTypes::IsValidInstrument(mInstrument)) {
            return 1;
        }
        session->SetInstrument(mInstrument);
        int32_t next = C::cmdCheckForSongInMemory;
        // When the session needs the instrument validated, the invite goes to the server and no
        // further command runs here; otherwise the song-in-memory check follows. The difficulty is
        // stored in both cases.
        if (session->MustValidateInstrument()) {
            next = 0;
            if (TWDRXClient* server = TWDRXClient::Get()) {
                server->SendInviteInstrumentSelect(*session);
            }
        }
        session->SetDifficulty(difficulty);
        // next is 0 only on the validation path, where the command is simply consumed.
        return next != 0 ? BaseScene::OnCommand(next) : 1;
    }
    if (command == C::cmdRefreshInstrumentList) {
        UpdateInstrumentAvailability();
        return 1;
    }
    // In a live band, Back is passed to the band state instead of being run here.
    if (command == C::cmdBack && live) {
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->OnMenuCommandSynchronizedLocal(C::cmdBack);
        }
        return 1;
    }
    return BaseScene::OnCommand(command);
}

int32_t MusicianSelectMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    // Band messages arrive with no sender and are handled only in a live session. An assignment
    // for this device reselects its row from the session's local instrument, and any assignment
    // refreshes availability and difficulty labels.
    if (sender == nullptr && IsLiveSession()) {
        if (id == kInstrumentAssignedMsg) {
            const TWNetworkGameState* band = TWNetworkGameState::Get();
            const TWSession* session = CurrentSession();
            if (band != nullptr && param == band->GetPlayerIdLocal() && session != nullptr) {
                SelectInstrument(session->GetInstrumentLocal());
            }
            UpdateInstrumentAvailability();
            UpdateDifficulty();
            return 1;
        }
        if (id == kDifficultyAssignedMsg) {
            const TWNetworkGameState* band = TWNetworkGameState::Get();
            // The song-in-memory check starts only under this band-state condition; the labels are
            // refreshed either way.
            if (band != nullptr && !band->IsDifficultyAssigned(-1)) {
                BaseScene::OnCommand(C::cmdCheckForSongInMemory);
            }
            UpdateDifficulty();
            return 1;
        }
    }
    return SelectableScrollerMenu::OnMsg(sender, id, param);
}

int32_t MusicianSelectMenu::OnPenMsg(Component* sender, int32_t id, int32_t param) {
    // Pen input is consumed until the opening animations end. After that, the difficulty pen
    // controller gets the first claim while the list is visible.
    if (!IsOpeningAnimsEnded()) {
        return 1;
    }
    if (mDifficultyPen != nullptr && mDifficultyList != nullptr && mDifficultyList->IsVisible() &&
        mDifficultyPen->OnPenMsg(sender, id, param)) {
        return 1;
    }
    return SelectableScrollerMenu::OnPenMsg(sender, id, param);
}

void MusicianSelectMenu::OnTime(int32_t, int32_t) {
    // Runs every tick while the view is registered in global time, redrawing the musicians view
    // each time.
    if (mMusiciansView != nullptr) {
        mMusiciansView->Invalidate();
    }
}

// Skinned figures use slots 0 to kFigureCount - 1 and meshes use kFigureCount upward, so
// mSavedTextures is indexed up to 2 * kFigureCount - 1. Each slot is paired with its leaderboard
// texture entry.
template <class F> void MusicianSelectMenu::ForEachFigureNode(F visit) const {
    for (int32_t c = 0; c < kFigureCount; ++c) {
        visit(c, mFigures[c], kFirstFigureTexture + c);
        visit(kFigureCount + c, mFigureMeshes[c], kFirstFigureMeshTexture + c);
    }
}

void MusicianSelectMenu::ChangeToLeaderBoardsAppearance() {
    if (mLeaderboardLook) {
        return; // already worn: saving again would lose the looks to restore
    }
    // A sprite changes only when both it and its replacement bitmap exist; the others keep a null
    // saved bitmap, which RestoreAppearance skips.
    for (int32_t i = 0; i < 3; ++i) {
        if (mLookSprites[i] != nullptr && mLookBitmaps[i] != nullptr) {
            mSavedBitmaps[i] = mLookSprites[i]->GetBitmap();
            mLookSprites[i]->SetBitmap(mLookBitmaps[i]);
        }
    }
    // The appearances keep the texture pointers without owning them anew: the package owns
    // both textures, and Unload gives each appearance its own one back before the package
    // can release either.
    ForEachFigureNode([this](int32_t slot, MeshNode* node, int32_t textureEntry) {
        Appearance* appearance = node != nullptr ? node->GetAppearance() : nullptr;
        Texture* texture = PackageEntries::As<Texture>(PackageIds::kCharacters, textureEntry);
        if (appearance != nullptr && texture != nullptr) {
            mSavedTextures[slot] = appearance->GetTexture(0);
            appearance->SetTexture(0, texture);
        }
    });
    mLeaderboardLook = true;
}

// A saved texture is put back only if the node still wears the leaderboard texture, so a texture
// changed elsewhere is left alone. Every saved slot is cleared either way.
void MusicianSelectMenu::RestoreAppearance() {
    for (int32_t i = 0; i < 3; ++i) {
        if (mLookSprites[i] != nullptr && mSavedBitmaps[i] != nullptr) {
            mLookSprites[i]->SetBitmap(mSavedBitmaps[i]);
        }
        mSavedBitmaps[i] = nullptr;
    }
    ForEachFigureNode([this](int32_t slot, MeshNode* node, int32_t textureEntry) {
        Appearance* appearance = node != nullptr ? node->GetAppearance() : nullptr;
        const Texture* worn = PackageEntries::As<Texture>(PackageIds::kCharacters, textureEntry);
        if (appearance != nullptr && worn != nullptr && appearance->GetTexture(0) == worn) {
            appearance->SetTexture(0, mSavedTextures[slot]);
        }
        mSavedTextures[slot] = nullptr;
    });
    mLeaderboardLook = false;
}

void MusicianSelectMenu::Unload() {
    // Appearances are restored first, while their package entries can still be looked up. The view
    // then leaves time, the animations are stopped before their pointers are cleared, every
    // package pointer is dropped, and the Z buffer is switched off before the base Unload.
    if (mLeaderboardLook) {
        RestoreAppearance();
    }
    if (mRegistered) {
        if (TimeSystem* global = GetGlobalTime()) {
            global->UnRegister(GetView());
        }
        mRegistered = false;
    }
    StopDifficultyAnims();
    if (mMusiciansAnim != nullptr) {
        StopAnim(mMusiciansAnim);
    }
    // Cleared after stopping, so the menu holds no animation pointers once the package can be
    // released.
    mOpenAnim = mCloseAnim = mSwitchAnim = mMusiciansAnim = nullptr;
    if (mTicker != nullptr) {
        mTicker->SetTickerViewport(nullptr);
        SafeRelease(mTicker);
    }
    if (mDifficultyPen != nullptr) {
        mDifficultyPen->OnDelete();
        SafeRelease(mDifficultyPen);
    }
    mMusiciansView = nullptr;
    for (int32_t c = 0; c < kFigureCount; ++c) {
        mFigures[c] = nullptr;
        mFigureMeshes[c] = nullptr;
    }
    mCaption = nullptr;
    mCaptionView = nullptr;
    mSelectedRow = nullptr;
    mSelectedDifficulty = nullptr;
    mDifficultyList = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        mLookSprites[i] = nullptr;
        mLookBitmaps[i] = nullptr;
    }
    mFrame = nullptr;
    mFrameBars[0] = mFrameBars[1] = mFrameCaps[0] = mFrameCaps[1] = nullptr;
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(false);
    }
    SelectableScrollerMenu::Unload();
}
