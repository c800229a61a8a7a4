/*
 * Runs the tour screen: a planet with the current city's mesh beside one list, which is either the
 * city list or the event list of mCurrentCity. The scene calls Load, then GetEntryPoints, then
 * Initialize, and finally Unload. Load starts the package and the tour data together.
 * GetEntryPoints looks up package entries by index. Initialize builds one EventCitySelection per
 * city, plus EventSelection rows for available cities, then sizes the lists and frame. OnCommand
 * and OnMsg then share mCurrentCity, mCityListShown and mCitySwitchRunning, and OnTime swaps the
 * planet mesh once a city switch has played long enough.
 */
#include "menus/tour/EventListMenu.h"

#include <algorithm>

#include "audio/SoundChannelGroup.h"
#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/Constants.h"
#include "game/PackageEntries.h"
#include "game/TWUtils.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/Messages.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Scroller.h"
#include "graphics/Selector.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "graphics/Viewport3D.h"
#include "menus/tour/EventCitySelection.h"
#include "menus/tour/EventSelection.h"
#include "menus/tour/TourRowParts.h"
#include "menus/widgets/TextTickerView.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitSession.h"
#include "songs/MediaPlayer.h"
#include "songs/TWFacade.h"

namespace {

using C = CommandIds;

// Package entry indices. The ranges are contiguous: city meshes 19..23 and event lists 25..29 (one
// per kCityCount), animations 12..18 (seven), frame sprites 49..54 (six).
enum Entry : int32_t {
    kPlanetView = 3,
    kPlanetGroup = 4,
    kTitle = 5,
    kFansText = 6,
    kStarsText = 7,
    kUnavailablePanel = 8,
    kNeededStarsText = 9,
    kFrameViewport = 10,
    kCityWindow = 11,
    kFirstAnimation = 12,
    kFirstCityMesh = 19,
    kCityList = 24,
    kFirstEventList = 25,
    kFirstFrameSprite = 49,
};
// Index into mAnimations rather than a package entry; OnTime reads this animation's time system to
// decide when to swap the mesh.
constexpr int32_t kSwitchAnimation = 0; // entry 12
// Menu string ids for the title; UpdateTitle takes the first while the city list is shown.
constexpr int32_t kTitleCities = 292;
constexpr int32_t kTitleEvents = 293;
constexpr int32_t kBackSound = 0;
// Subtracted from the height of frame sprite 2 in UpdateSelectorSize to get the list bottom the
// frame currently fits.
constexpr int16_t kFrameExtra = 92;
constexpr int16_t kFramePieceW = 15;
constexpr int32_t kTickerPause = 1000;
constexpr int32_t kTickerInterval = 33;

// Row and list width for the current language, cut to int16 because every size setter takes int16.
int16_t W() {
    return static_cast<int16_t>(tourrows::Layout(&Constants::eventListMenuCityEventVSelectorWFct));
}

// Sizes a header text to its caption: width in its font by 23.
void FitHeader(Text& text, const String& caption) {
    tourrows::SetCaptionAndFit(text, &caption);
    // Keeps the width chosen by SetCaptionAndFit, so the caption must be set first, and fixes the
    // height at kHeaderH.
    text.SetSize(text.GetWidth(), EventListMenu::kHeaderH);
}

} // namespace

EventListMenu::EventListMenu(int32_t sceneId, PackageId packageId) : Menu(sceneId, packageId) {}

// Releases the tickers here too, since Initialize creates them and Unload may not have run.
EventListMenu::~EventListMenu() {
    ReleaseTickers();
}

// Both loads start together; IsLoaded and HasLoadFailed combine both, so the scene is ready only
// when both are done and fails if either fails.
void EventListMenu::Load() {
    Menu::Load();
    mTour.Load();
}

bool EventListMenu::IsLoaded() const {
    return Menu::IsLoaded() && mTour.IsLoaded();
}

bool EventListMenu::HasLoadFailed() const {
    return Menu::HasLoadFailed() || mTour.HasLoadFailed();
}

// Every entry stored here may be null; the rest of the class tests each one before use.
void EventListMenu::GetEntryPoints() {
    mTour.Build();
    Menu::GetEntryPoints();
    Package* p = GetPackage();
    mCityList = PackageEntries::As<Selector>(p, kCityList);
    // City c gets event list entry 25+c and mesh entry 19+c, so the list and mesh arrays share
    // city indices.
    for (int32_t c = 0; c < kCityCount; ++c) {
        mEventLists[c] = PackageEntries::As<Scroller>(p, kFirstEventList + c);
        mCityMeshes[c] = PackageEntries::As<TranslationNode>(p, kFirstCityMesh + c);
    }
    mStars = PackageEntries::As<Text>(p, kStarsText);
    mFans = PackageEntries::As<Text>(p, kFansText);
    mTitle = PackageEntries::As<Text>(p, kTitle);
    mUnavailable = PackageEntries::As<Viewport>(p, kUnavailablePanel);
    mNeededStars = PackageEntries::As<Text>(p, kNeededStarsText);
    mPlanetView = PackageEntries::As<Viewport3D>(p, kPlanetView);
    mPlanet = PackageEntries::As<GroupNode>(p, kPlanetGroup);
    for (int32_t a = 0; a < 7; ++a) {
        mAnimations[a] = PackageEntries::As<VnNodeAnimation>(p, kFirstAnimation + a);
    }
    mFrameViewport = PackageEntries::As<Viewport>(p, kFrameViewport);
    mCityWindow = PackageEntries::As<Viewport>(p, kCityWindow);
    for (int32_t s = 0; s < 6; ++s) {
        mFrame[s] = PackageEntries::As<Sprite>(p, kFirstFrameSprite + s);
    }
}

// The session city is clamped to 0..4, e.g. -1 becomes 0 and 7 becomes 4, so mCurrentCity can
// always index the per-city arrays.
void EventListMenu::Initialize() {
    Menu::Initialize();
    TWFacade* facade = TWFacade::Get();
    auto* session =
        facade != nullptr ? dynamic_cast<CircuitSession*>(facade->GetCurrentSession()) : nullptr;
    mCurrentCity =
        session != nullptr ? std::clamp<int32_t>(session->GetCityId(), 0, kCityCount - 1) : 0;
    // Releases any tickers from an earlier Initialize before creating new ones.
    ReleaseTickers();
    mSongTicker = new TextTickerView(false, false, kTickerPause, kTickerInterval, 1, 0);
    mBandTicker = new TextTickerView(false, false, kTickerPause, kTickerInterval, 1, 0);
    // Without a city list, Initialize stops here and skips sizing, titles, the planet mesh, the
    // animations, the z-buffer and time registration.
    if (mCityList == nullptr) {
        return;
    }
    mCityList->SetMaxNumElements(kCityCount);
    mCityList->SetNumElements(kCityCount);
    for (int32_t c = 0; c < kCityCount; ++c) {
        const CircuitCity* city =
            facade != nullptr ? facade->GetCity(static_cast<CircuitTypes::Cities>(c)) : nullptr;
        const int32_t n = city != nullptr ? city->GetEventCount() : 0;
        Scroller* events = mEventLists[c];
        if (events != nullptr) {
            // The capacity is at least 1 even for a city with no events (n = 0 gives max 1 and
            // count 0).
            events->SetMaxNumElements(std::max(n, 1));
            events->SetNumElements(n);
        }
        // Every city gets a row, locked or not. Each row is placed in the list before its own
        // GetEntryPoints and Initialize run.
        auto* row = new EventCitySelection(c);
        mCityList->SetElementAt(c, row);
        row->GetEntryPoints();
        row->Initialize();
        // Event rows exist only for available cities; a locked city keeps n empty slots, which
        // StackRows skips. Unload uses the same availability test when releasing rows.
        if (events == nullptr || city == nullptr ||
            !facade->IsCityAvailable(static_cast<CircuitTypes::Cities>(c))) {
            continue;
        }
        for (int32_t i = 0; i < n; ++i) {
            // The flags mark the first and last row; when n is 1, the single row is both.
            auto* eventRow = new EventSelection(*city->GetEventAt(i), i == 0, i == n - 1);
            events->SetElementAt(i, eventRow);
            eventRow->GetEntryPoints();
            eventRow->Initialize();
        }
        InitializeScroller(events, 0);
    }
    // City rows are spaced by kCityGap, whereas event lists are stacked with gap 0.
    InitializeScroller(mCityList, kCityGap);
    mCityList->SetSingleSelection(0, false, false, false);
    UpdateSelectorSize(mCityList, kCityMargin);
    StackRows(mCityList, kCityGap);
    ReleasePenController();
    mCityList->ResetScroller();
    UpdateFanInfo();
    UpdateTotalStars();
    UpdateTitle();
    // A song id other than -1 means the session already holds a song. mCityListShown is cleared
    // before the call so the screen opens on the events of the session city, without the switch
    // animation.
    if (session != nullptr && session->GetSongId() != -1) {
        mCityListShown = false;
        ActivateAndUpdateCityList(false);
    }
    // The planet keeps two fixed children, and slot 2 holds the city mesh; SwitchCityMeshOnPlanet
    // and Unload remove slot 2 only when there are three children.
    if (mPlanet != nullptr && mPlanet->GetNumChildren() == 2 &&
        mCityMeshes[mCurrentCity] != nullptr) {
        mPlanet->InsertChild(mCityMeshes[mCurrentCity]);
    }
    // Entries 13, 15, 16, 17 and 18 map to animation indices 1, 3, 4, 5 and 6. Index 0 (the
    // switch) and entry 14 are started by ActivateAndUpdateCityList.
    for (int32_t entry : {13, 15, 16, 17, 18}) {
        StartAnimation(entry - kFirstAnimation);
    }
    // The z-buffer is enabled here and disabled again in Unload.
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(true);
    }
    if (GetView() != nullptr) {
        GetView()->RegisterInGlobalTime();
    }
}

// Takes an index into mAnimations (0..6); callers convert package entries by subtracting
// kFirstAnimation.
void EventListMenu::StartAnimation(int32_t index) {
    if (mAnimations[index] != nullptr && mAnimations[index]->GetTimeSystem() != nullptr) {
        Utilities::StartAnimationTimeSystem(*mAnimations[index]->GetTimeSystem(), 0);
    }
}

void EventListMenu::StopAnimation(int32_t index) {
    if (mAnimations[index] != nullptr && mAnimations[index]->GetTimeSystem() != nullptr) {
        Utilities::StopAnimationTimeSystem(*mAnimations[index]->GetTimeSystem());
    }
}

// Places rows top to bottom at x unchanged. Three rows of height 40 with gap 5 get tops 0, 45 and
// 90; a null row is skipped and adds no gap.
void EventListMenu::StackRows(Scroller* list, int16_t gap) {
    int32_t y = 0;
    for (int32_t i = 0; list != nullptr && i < list->GetNumElements(); ++i) {
        Component* row = list->GetElementAt(i);
        if (row == nullptr) {
            continue;
        }
        row->SetTopLeft(row->GetLeft(), static_cast<int16_t>(y));
        y += row->GetHeight() + gap;
    }
}

// The first child, when it is a Viewport, becomes the list's window and every row's viewport. The
// list and window take width W() and keep their heights before the rows are stacked and scrolling
// is reset.
void EventListMenu::InitializeScroller(Scroller* list, int16_t gap) {
    if (list == nullptr) {
        return;
    }
    auto* content = list->GetChildCount() > 0 ? AsKind<Viewport>(list->GetChild(0)) : nullptr;
    if (content != nullptr) {
        list->SetWindow(content);
        content->SetSize(W(), list->GetHeight());
        for (int32_t i = 0; i < list->GetNumElements(); ++i) {
            if (Component* row = list->GetElementAt(i)) {
                row->SetViewport(content);
            }
        }
    }
    list->SetSize(W(), list->GetHeight());
    StackRows(list, gap);
    list->ResetScroller();
}

// bottom is the last non-null row's bottom plus margin, capped at kMaxListHeight, and the list
// height is bottom - margin. Five city rows of 40 with gap 5 give a last top of 180, so bottom is
// 180+40+55 = 275 and the height is 220; an empty list gets height 0.
void EventListMenu::UpdateSelectorSize(Scroller* list, int16_t margin) {
    if (list == nullptr) {
        return;
    }
    int32_t bottom = margin;
    for (int32_t i = list->GetNumElements() - 1; i >= 0; --i) {
        if (const Component* last = list->GetElementAt(i)) {
            bottom = last->GetTop() + last->GetHeight() + margin;
            break;
        }
    }
    bottom = std::min<int32_t>(bottom, kMaxListHeight);
    const int16_t w = W();
    list->SetSize(w, static_cast<int16_t>(bottom - margin));
    if (Viewport* content = list->GetWindow()) {
        content->SetSize(w, static_cast<int16_t>(bottom - margin));
    }
    if (mFrame[2] != nullptr) {
        // d is how far the frame's current fit exceeds the new bottom. For a frame sprite 2 of
        // height 400 and a bottom of 275, d = 400-92-275 = 33, so sprite 2 becomes 367 tall. A
        // second call with the same bottom then gives d = 0, which makes the resize repeatable.
        const int32_t d = (mFrame[2]->GetHeight() - kFrameExtra) - bottom;
        auto grow = [d](Sprite* s, int16_t width) {
            if (s != nullptr) {
                s->SetSize(width, static_cast<int16_t>(s->GetHeight() - d));
            }
        };
        auto up = [d](Sprite* s) {
            if (s != nullptr) {
                s->SetTopLeft(s->GetLeft(), static_cast<int16_t>(s->GetTop() - d));
            }
        };
        // The vertical pieces 0..2 shrink by d while pieces 3..5 move up by d. Pieces 0 and 3 are
        // stretched to width w, and pieces 2 and 5 are placed to the right of that width.
        grow(mFrame[2], kFramePieceW);
        mFrame[2]->SetTopLeft(static_cast<int16_t>(kFramePieceW + w), mFrame[2]->GetTop());
        grow(mFrame[1], kFramePieceW);
        grow(mFrame[0], w);
        up(mFrame[3]);
        if (mFrame[3] != nullptr) {
            mFrame[3]->SetSize(w, mFrame[3]->GetHeight());
        }
        up(mFrame[4]);
        up(mFrame[5]);
        if (mFrame[5] != nullptr) {
            mFrame[5]->SetTopLeft(w, mFrame[5]->GetTop());
        }
    }
    if (mFrameViewport != nullptr) {
        mFrameViewport->SetSize(static_cast<int16_t>(tourrows::Layout(
                                    &Constants::eventListMenuSelectorFrameViewportWFct)),
                                mFrameViewport->GetHeight());
    }
    if (mCityWindow != nullptr) {
        mCityWindow->SetSize(
            static_cast<int16_t>(tourrows::Layout(&Constants::eventListMenuCitySelectionWFct)),
            mCityWindow->GetHeight());
    }
    // Selection is reset to row 0 only when the list is a Selector.
    if (auto* selector = AsKind<Selector>(list)) {
        selector->SetSingleSelection(0, false, false, false);
    }
}

// Shows exactly one of the city list or mCurrentCity's event list, chosen by mCityListShown, so
// callers must set that flag and mCurrentCity before calling.
void EventListMenu::ActivateAndUpdateCityList(bool animate) {
    Scroller* events = mEventLists[mCurrentCity];
    if (mCityList != nullptr) {
        mCityList->SetVisible(mCityListShown);
    }
    if (events != nullptr) {
        events->SetVisible(!mCityListShown);
    }
    // The switch animation is stopped before it is started again, and mCitySwitchRunning makes
    // OnTime swap the mesh once its total time passes kCitySwitchMs.
    if (animate) {
        mCitySwitchRunning = true;
        StopAnimation(kSwitchAnimation);
        StartAnimation(kSwitchAnimation);
        for (int32_t entry : {14, 17, 18}) {
            StartAnimation(entry - kFirstAnimation);
        }
    }
    // The softkey leaves the screen from the city list and returns to the city list from an event
    // list.
    SoftkeyClearSetCommand(mCityListShown ? C::cmdBack : C::cmdBackToCityList);
    // The event list takes the pen controller; the city list gives it up, focuses the selected
    // row, re-fits the frame and then reselects mCurrentCity.
    if (!mCityListShown) {
        StackRows(events, 0);
        if (events != nullptr) {
            SetPenController(events);
            events->ResetScroller();
        }
    } else if (mCityList != nullptr) {
        if (Component* row = mCityList->GetElementAt(SelectedCityRow())) {
            row->TakeFocus();
        }
        UpdateSelectorSize(mCityList, kCityMargin);
        StackRows(mCityList, kCityGap);
        ReleasePenController();
        mCityList->ResetScroller();
        mCityList->SetSingleSelection(mCurrentCity, false, false, false);
    }
    UpdateFanInfo();
    UpdateTotalStars();
    UpdateTitle();
}

// Falls back to row 0 when there is no list or the index is outside 0..4, e.g. -1 gives 0.
int32_t EventListMenu::SelectedCityRow() const {
    const int32_t row = mCityList != nullptr ? mCityList->GetSelectedIndex() : -1;
    return row >= 0 && row < kCityCount ? row : 0;
}

// Right-aligns the fan count 10 px from the parent's right edge, using 320 when there is no
// viewport. With a parent of 320 and a text of 60, x is 250.
void EventListMenu::UpdateFanInfo() {
    if (mFans == nullptr) {
        return;
    }
    const TWFacade* facade = TWFacade::Get();
    const String caption =
        String(u"p ") + TWUtils::GetScoreString(facade != nullptr ? facade->GetTotalFans() : 0);
    FitHeader(*mFans, caption);
    const int16_t parentW =
        mFans->GetViewport() != nullptr ? mFans->GetViewport()->GetWidth() : 320;
    mFans->SetTopLeft(static_cast<int16_t>(parentW - mFans->GetWidth() - 10), 0);
}

// Sits left of the fan text, so UpdateFanInfo must run first. With a parent of 320, fans 60 wide
// and stars 40 wide, x = 320-40-60-20 = 200, leaving 10 px between the two texts.
void EventListMenu::UpdateTotalStars() {
    if (mStars == nullptr) {
        return;
    }
    const TWFacade* facade = TWFacade::Get();
    const int32_t stars = facade != nullptr ? facade->GetTotalStars() : 0;
    FitHeader(*mStars, String(u"s ") + String(stars));
    const int16_t parentW =
        mStars->GetViewport() != nullptr ? mStars->GetViewport()->GetWidth() : 320;
    const int16_t fansW = mFans != nullptr ? mFans->GetWidth() : 0;
    mStars->SetTopLeft(static_cast<int16_t>(parentW - mStars->GetWidth() - fansW - 20), 0);
}

void EventListMenu::UpdateTitle() {
    if (mTitle == nullptr) {
        return;
    }
    tourrows::SetCaptionAndFit(
        *mTitle, Utilities::GetMenuString(mCityListShown ? kTitleCities : kTitleEvents));
    UpdateTitleAndRightBarPosition();
}

// The panel shows whenever the city is not available, including when there is no facade. The
// needed count is required minus owned stars, e.g. 20 - 13 shows "7".
void EventListMenu::UpdateCityUnavailableViewport(int32_t city) {
    const TWFacade* facade = TWFacade::Get();
    const CircuitCity* model =
        facade != nullptr ? facade->GetCity(static_cast<CircuitTypes::Cities>(city)) : nullptr;
    const bool available =
        facade != nullptr && facade->IsCityAvailable(static_cast<CircuitTypes::Cities>(city));
    if (mUnavailable != nullptr) {
        mUnavailable->SetVisible(!available);
    }
    if (!available && mNeededStars != nullptr && model != nullptr) {
        const int32_t needed = model->GetRequiredStars() - facade->GetTotalStars();
        const String caption(needed);
        mNeededStars->SetCaption(new String(caption), false);
    }
}

// With stopOthers set, all effects stop before the new one starts.
void EventListMenu::PlaySound(int32_t sound, bool stopOthers) {
    MediaPlayer* player = MediaPlayer::Get();
    if (player == nullptr) {
        return;
    }
    if (stopOthers) {
        player->StopSoundFx(false);
    }
    player->PlaySoundFx(static_cast<SoundId::Id>(sound), false, false);
}

// Removes the old mesh from slot 2 and inserts the new one. A city outside 0..4 or with a null
// mesh leaves the planet with only its two fixed children.
void EventListMenu::SwitchCityMeshOnPlanet(int32_t city) {
    if (mPlanet != nullptr) {
        if (mPlanet->GetNumChildren() == 3) {
            mPlanet->RemoveChildAt(2);
        }
        if (mPlanet->GetNumChildren() == 2 && city >= 0 && city < kCityCount &&
            mCityMeshes[city] != nullptr) {
            mPlanet->InsertChild(mCityMeshes[city]);
        }
    }
    MediaPlayer* player = MediaPlayer::Get();
    const SoundChannelGroup* effects = player != nullptr ? player->GetSoundFxGroup() : nullptr;
    // The switch sound starts only when the effects group has no channel for it, or when there is
    // no group at all.
    if (effects == nullptr || effects->GetChannel(kSwitchSound) == nullptr) {
        PlaySound(kSwitchSound, false);
    }
}

// The mesh is swapped once per switch: right away when the animation has no time system, otherwise
// after kCitySwitchMs. The flag is then cleared, and the planet view is invalidated on every tick.
void EventListMenu::OnTime(int32_t, int32_t) {
    const TimeSystem* sw = mAnimations[kSwitchAnimation] != nullptr
                               ? mAnimations[kSwitchAnimation]->GetTimeSystem()
                               : nullptr;
    if (mCitySwitchRunning && (sw == nullptr || sw->GetTotalTime() > kCitySwitchMs)) {
        SwitchCityMeshOnPlanet(mCurrentCity);
        mCitySwitchRunning = false;
    }
    if (mPlanetView != nullptr) {
        mPlanetView->Invalidate();
    }
}

int32_t EventListMenu::OnCommand(int32_t command) {
    switch (command) {
    // Uses the selection in the current city's event list. The session is written only when both
    // it and the event exist, and the scene always moves on to musician select; this path never
    // forwards the original command.
    case C::cmdSelectNormalEvent:
    case C::cmdSelectMysteryEvent: {
        TWFacade* facade = TWFacade::Get();
        auto* session = facade != nullptr
                            ? dynamic_cast<CircuitSession*>(facade->GetCurrentSession())
                            : nullptr;
        const CircuitCity* city =
            facade != nullptr ? facade->GetCity(static_cast<CircuitTypes::Cities>(mCurrentCity))
                              : nullptr;
        const int32_t index = Utilities::GetSingleSelection(mEventLists[mCurrentCity]);
        const CircuitEvent* event =
            city != nullptr && index >= 0 ? city->GetEventAt(index) : nullptr;
        if (session != nullptr && event != nullptr) {
            session->SetCityId(static_cast<CircuitTypes::Cities>(mCurrentCity));
            session->SetEventId(static_cast<CircuitTypes::Events>(index));
            session->SetVenue(event->GetVenue());
            session->SetSongId(event->GetSongId());
        }
        return BaseScene::OnCommand(C::cmdGotoMusicianSelectMenu);
    }
    // mCityListShown is set before ActivateAndUpdateCityList reads it. Choosing a city animates
    // only when it differs from the previous one; going back never animates and plays kBackSound
    // after stopping other effects.
    case C::cmdSelectCityEvent:
    case C::cmdBackToCityList: {
        const int32_t before = mCurrentCity;
        mCityListShown = command == C::cmdBackToCityList;
        if (command == C::cmdSelectCityEvent) {
            PlayMenuTransitionSound(true);
            mCurrentCity = SelectedCityRow();
        }
        UpdateCityUnavailableViewport(SelectedCityRow());
        if (command == C::cmdSelectCityEvent) {
            ActivateAndUpdateCityList(mCurrentCity != before);
        } else {
            ActivateAndUpdateCityList(false);
            PlaySound(kBackSound, true);
        }
        break;
    }
    // The needed-stars panel follows the city list's selected row, even when the denied command
    // came from an event row.
    case C::cmdAccessDenied:
        UpdateCityUnavailableViewport(SelectedCityRow());
        PlaySound(kDeniedSound, true);
        break;
    default:
        break;
    }
    return BaseScene::OnCommand(command);
}

// Ignores selection messages while a popup is active. An event row's selection or activation
// redirects the shared song and band tickers to that row. A city row is laid out again, the rows
// are restacked, and the method returns 1 without calling Menu::OnMsg.
int32_t EventListMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    const PopupManager* popups = PopupManager::Get();
    auto* selection = AsKind<Selection>(sender);
    if ((popups == nullptr || !popups->HasActivePopup()) && selection != nullptr) {
        const int8_t subtype = selection->GetSubtypeCode();
        if (id == FrameworkMsg::kSelectedChanged || id == FrameworkMsg::kActivated) {
            if (subtype == EventSelection::kSubtype) {
                static_cast<EventSelection*>(selection)->UpdateTickers(mSongTicker, mBandTicker);
            } else if (subtype == EventCitySelection::kSubtype) {
                static_cast<EventCitySelection*>(selection)->UpdateLayout();
                if (mCityList != nullptr && mCityList->GetNumElements() > 0) {
                    StackRows(mCityList, kCityGap);
                    ReleasePenController();
                }
                return 1;
            }
        } else if (id == FrameworkMsg::kPushed && param == 1 && (subtype == -8 || subtype == -7)) {
            SwitchCityMeshOnPlanet(mCurrentCity);
        }
    }
    return Menu::OnMsg(sender, id, param);
}

// After the base handling, every access-denied row in the shown event list is deselected and laid
// out again, so none of them stays in the selected look.
bool EventListMenu::OnPenUp(Component* sender, int8_t pen, int16_t x, int16_t y) {
    const bool taken = BaseScene::OnPenUp(sender, pen, x, y);
    Scroller* events = mEventLists[mCurrentCity];
    if (!mCityListShown && events != nullptr) {
        for (int32_t i = 0; i < events->GetNumElements(); ++i) {
            auto* row = dynamic_cast<EventSelection*>(events->GetElementAt(i));
            if (row != nullptr && row->GetCommand() == C::cmdAccessDenied) {
                row->SetSelectedState(false, false, true);
                row->UpdateLayout();
            }
        }
    }
    return taken;
}

// Each time the screen regains focus with the city list shown, row 0 is selected again.
void EventListMenu::ReceiveFocus() {
    Menu::ReceiveFocus();
    if (mCityListShown && mCityList != nullptr) {
        mCityList->SetSingleSelection(0, true, false, false);
    }
}

// Each ticker is detached from its viewport before it is released.
void EventListMenu::ReleaseTickers() {
    for (TextTickerView** ticker : {&mSongTicker, &mBandTicker}) {
        if (*ticker != nullptr) {
            (*ticker)->SetTickerViewport(nullptr);
            SafeRelease(*ticker);
        }
    }
}

// Rows are taken out of their list and detached from their viewport before they are unloaded and
// released. Event rows are released only for cities the facade reports as available. The planet's
// city mesh is then removed, all seven animations are stopped and the z-buffer is disabled, with
// Menu::Unload last.
void EventListMenu::Unload() {
    ReleaseTickers();
    if (GetView() != nullptr) {
        GetView()->UnRegisterInGlobalTime();
    }
    mStars = nullptr;
    mFans = nullptr;
    mTitle = nullptr;
    mUnavailable = nullptr;
    mNeededStars = nullptr;
    const TWFacade* facade = TWFacade::Get();
    for (int32_t c = 0; mCityList != nullptr && c < kCityCount; ++c) {
        if (auto* row = dynamic_cast<EventCitySelection*>(mCityList->GetElementAt(c))) {
            mCityList->SetElementAt(c, nullptr);
            row->SetViewport(nullptr);
            row->Unload();
            SafeRelease(row);
        }
        Scroller* events = mEventLists[c];
        if (events == nullptr || facade == nullptr ||
            !facade->IsCityAvailable(static_cast<CircuitTypes::Cities>(c))) {
            continue;
        }
        for (int32_t i = 0; i < events->GetNumElements(); ++i) {
            if (auto* row = dynamic_cast<EventSelection*>(events->GetElementAt(i))) {
                events->SetElementAt(i, nullptr);
                row->SetViewport(nullptr);
                row->Unload();
                SafeRelease(row);
            }
        }
    }
    if (mPlanet != nullptr && mPlanet->GetNumChildren() == 3) {
        mPlanet->RemoveChildAt(2);
    }
    for (int32_t a = 0; a < 7; ++a) {
        StopAnimation(a);
    }
    if (DisplayContext* context = DisplayManager::GetMainDisplayContext()) {
        context->ActivateZBuffer(false);
    }
    Menu::Unload();
}
