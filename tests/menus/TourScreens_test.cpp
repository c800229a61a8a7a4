// The tour's event list in the whole game over the built bundle: the English and German
// layout of its rows, the panel of stars still needed, the planet's 665 ms city switch, and
// the road of a gig through the session and back; frames kept as artefacts.

#include "ScreenWorld.h"

#include <string>

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/Constants.h"
#include "game/Settings.h"
#include "graphics/Node.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Scroller.h"
#include "graphics/Selector.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/tour/EventCitySelection.h"
#include "menus/tour/EventListMenu.h"
#include "menus/tour/EventSelection.h"
#include "menus/tour/TourDataLoader.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitSession.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"

namespace {

using namespace screenworld;

// A null caption turns into a readable "<null>" that fails the comparison instead of being
// dereferenced.
std::u16string U(const String* s) {
    return s != nullptr ? std::u16string(s->GetData()) : u"<null>";
}

class TourScreensTest : public ScreenWorld {
protected:
    void SetUp() override {
        ScreenWorld::SetUp();
        ASSERT_TRUE(RunUntilActive(16));
        Settings::Get()->SetSoundFxEnabled(false);
        facade = TWFacade::Get();
        ASSERT_NE(nullptr, facade);
        // The tour is built by the first screen that shows it; the tests build it first so
        // that they can play gigs before the screen opens.
        TourDataLoader tour;
        tour.Load();
        // Bounded at 100 ticks so a load that never finishes cannot hang the setup.
        for (int i = 0; i < 100 && !tour.IsLoaded(); ++i) {
            Tick();
        }
        tour.Build();
        // The catalogue loading screen lists the songs before the studio and the tour open.
        if (!SongManager::Get()->HasSongListBeenInitialized()) {
            SongManager::Get()->UpdateSongList();
        }
        // Later tests index cities up to 4.
        ASSERT_EQ(5, facade->GetCircuitContext().GetCityCount());
    }
    // A passed gig with `stars` stars on the tour's model.
    void Play(int32_t city, int32_t event, int32_t stars) {
        // The circuit session must be current before it is cast and filled. UpdateModel then
        // records the gig's stars and success on the tour model.
        facade->SetCurrentSession(TWTypes::kCircuit);
        auto& session = *static_cast<CircuitSession*>(facade->GetCurrentSession());
        session.Reset();
        session.SetCityId(city);
        session.SetEventId(event);
        // The song is the one the tour's own event holds, so the model sees a real gig of that
        // city.
        session.SetSongId(facade->GetCity(city)->GetEventAt(event)->GetSongId());
        session.SetInstrument(TWTypes::kGuitar);
        session.SetDifficulty(TWTypes::kMedium);
        session.GetScore()->SetPoints(1000);
        session.GetScore()->SetStars(stars);
        session.GetScore()->SetDifficulty(TWTypes::kMedium);
        session.GetScore()->SetSongSucceeded(true);
        facade->UpdateModel();
        session.SetSongId(-1);
    }
    // 34 is the screen id the tests wait for again when they come back to the tour.
    EventListMenu* OpenTour() { return Open<EventListMenu>(C::cmdGotoEventListMenu, 34); }
    EventCitySelection* CityRow(EventListMenu* menu, int32_t city) {
        return dynamic_cast<EventCitySelection*>(menu->GetCityList()->GetElementAt(city));
    }
    EventSelection* EventRow(EventListMenu* menu, int32_t city, int32_t event) {
        return dynamic_cast<EventSelection*>(menu->GetEventList(city)->GetElementAt(event));
    }
    // Selects a city row and runs its command.
    void ChooseCity(EventListMenu* menu, int32_t city) {
        // The row is selected before its own command runs. That command is 90 for an open city and
        // 138 for a locked one.
        menu->GetCityList()->SetSingleSelection(city, false, false, false);
        menu->OnCommand(CityRow(menu, city)->GetCommand());
    }

    TWFacade* facade = nullptr;
};

// The language's layout of the rows, as the list shows it.
struct RowLayout {
    const char* language;
    int16_t listW, frameW, songX, songW, starsX, separatorX, newX, cityNameX, cityNameW, cityStarsX,
        cityNewX, newW, difficultyW;
};

// Checks city row 0 and gig row 1 of city 0. Gig 0 is not used because it has no separator.
void ExpectLayout(EventListMenu* menu, const RowLayout& e) {
    SCOPED_TRACE(e.language);
    EXPECT_EQ(e.listW, menu->GetCityList()->GetWidth());
    EXPECT_EQ(e.frameW, menu->GetFrameViewport()->GetWidth());
    EXPECT_EQ(e.listW, menu->GetCityWindow()->GetWidth());
    auto* city = dynamic_cast<EventCitySelection*>(menu->GetCityList()->GetElementAt(0));
    ASSERT_NE(nullptr, city);
    EXPECT_EQ(e.listW, city->GetWidth());
    EXPECT_EQ(40, city->GetHeight());
    EXPECT_EQ(e.cityNameX, city->GetNameText()->GetViewport()->GetLeft());
    EXPECT_EQ(e.cityNameW, city->GetNameText()->GetViewport()->GetWidth());
    EXPECT_EQ(e.cityStarsX, city->GetStarCountText()->GetViewport()->GetLeft());
    ASSERT_TRUE(city->GetNewMarker()->IsVisible()) << "a fresh tour's first city is new";
    EXPECT_EQ(e.cityNewX, city->GetNewMarker()->GetLeft());
    EXPECT_EQ(e.newW, city->GetNewMarker()->GetWidth());
    auto* gig = dynamic_cast<EventSelection*>(menu->GetEventList(0)->GetElementAt(1));
    ASSERT_NE(nullptr, gig);
    EXPECT_EQ(e.listW, gig->GetWidth());
    EXPECT_EQ(67, gig->GetHeight());
    EXPECT_EQ(e.songX, gig->GetSongViewport()->GetLeft());
    EXPECT_EQ(e.songW, gig->GetSongViewport()->GetWidth());
    EXPECT_EQ(e.songX, gig->GetBandViewport()->GetLeft());
    EXPECT_EQ(e.starsX, gig->GetStarsViewport()->GetLeft());
    EXPECT_EQ(e.separatorX, gig->GetSeparator()->GetLeft());
    ASSERT_TRUE(gig->GetNewMarker()->IsVisible());
    EXPECT_EQ(e.newX, gig->GetNewMarker()->GetLeft());
    EXPECT_EQ(e.newW, gig->GetNewMarker()->GetWidth());
    // The difficulty width is read from the layout constant, not from a row.
    EXPECT_EQ(e.difficultyW,
              tourrows::Layout(&Constants::eventListMenuEventTemplateSelectionDifficultyTextWFct));
}

TEST_F(TourScreensTest, TheRowsTakeTheEnglishLayout) {
    EventListMenu* menu = OpenTour();
    ASSERT_NE(nullptr, menu);
    ExpectLayout(menu, {"en", 239, 284, 40, 194, 124, 40, 8, 40, 93, 133, 8, 24, 49});
    Screenshot("tour_cities_en");
}

class GermanTourScreensTest : public TourScreensTest {
protected:
    // Makes the whole game start in German, so the same rows are laid out from the German data.
    const char* Locale() const override { return "de"; }
};

TEST_F(GermanTourScreensTest, TheRowsTakeTheGermanLayout) {
    EventListMenu* menu = OpenTour();
    ASSERT_NE(nullptr, menu);
    // Only the new markers' x (10 instead of 8), their width (21 instead of 24) and the difficulty
    // width (42 instead of 49) differ from English.
    ExpectLayout(menu, {"de", 239, 284, 40, 194, 124, 40, 10, 40, 93, 133, 10, 21, 42});
    EXPECT_EQ(u"Städte", U(menu->GetTitleText()->GetCaption()));
    Screenshot("tour_cities_de");
}

TEST_F(TourScreensTest, ALockedCityShowsTheStarsItStillNeeds) {
    // Three stars in city 0. That gives the "3/20" checked at the end and the 5 still needed for
    // city 1.
    Play(0, 0, 3);
    EventListMenu* menu = OpenTour();
    ASSERT_NE(nullptr, menu);
    // Until a city, gig-list or denial command the panel keeps its package visibility.
    EXPECT_FALSE(menu->GetUnavailablePanel()->IsVisible());
    struct Case {
        int32_t city;
        bool locked;
        std::u16string needed;
    } const cases[] = {{1, true, u"5"}, {4, true, u"47"}, {0, false, u""}};
    for (const Case& c : cases) {
        EventCitySelection* row = CityRow(menu, c.city);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.locked ? 138 : 90, row->GetCommand()) << c.city;
        EXPECT_EQ(c.locked, row->GetLockIcon()->IsVisible()) << c.city;
        ChooseCity(menu, c.city);
        EXPECT_EQ(c.locked, menu->GetUnavailablePanel()->IsVisible()) << c.city;
        if (c.locked) {
            EXPECT_EQ(c.needed, U(menu->GetNeededStarsText()->GetCaption())) << c.city;
            // A locked city's gig list keeps its count but has no rows.
            EXPECT_EQ(4, menu->GetEventList(c.city)->GetNumElements());
            EXPECT_EQ(nullptr, menu->GetEventList(c.city)->GetElementAt(0));
            Screenshot("tour_locked_city_" + std::to_string(c.city));
        }
    }
    EXPECT_EQ(u"3/20", U(CityRow(menu, 0)->GetStarCountText()->GetCaption()));
}

TEST_F(TourScreensTest, ANewCityTurnsThePlanetAndSwapsItsMeshAfter665Milliseconds) {
    // With 3 stars city 1 still needed 5; these two gigs give city 0 a total of 8.
    Play(0, 0, 5);
    Play(0, 1, 3);
    ASSERT_TRUE(facade->IsCityAvailable(1));
    EventListMenu* menu = OpenTour();
    ASSERT_NE(nullptr, menu);
    GroupNode* planet = menu->GetPlanet();
    ASSERT_EQ(3, planet->GetNumChildren());
    // Child 2 of the planet is the current city's mesh until the switch swaps it.
    EXPECT_EQ(menu->GetCityMesh(0), planet->GetChild(2));
    ChooseCity(menu, 1);
    EXPECT_EQ(1, menu->GetCurrentCity());
    EXPECT_FALSE(menu->IsCityListShown());
    ASSERT_TRUE(menu->IsCitySwitchRunning());
    const TimeSystem* turn = menu->GetAnimation(0)->GetTimeSystem();
    int32_t swappedAt = -1;
    // The swap must happen on the first tick that takes the turn's total past 665 ms. The time
    // before that tick may be at most 15 ms beyond 665.
    for (int i = 0; i < 60 && swappedAt < 0; ++i) {
        const int32_t before = turn->GetTotalTime();
        Tick();
        if (planet->GetChild(2) == menu->GetCityMesh(1)) {
            swappedAt = turn->GetTotalTime();
            EXPECT_GT(swappedAt, 665);
            EXPECT_LE(before, 665 + 15) << "swapped one tick late";
        } else {
            EXPECT_EQ(menu->GetCityMesh(0), planet->GetChild(2));
            EXPECT_LE(turn->GetTotalTime(), 665 + 15);
        }
    }
    EXPECT_GT(swappedAt, 665);
    EXPECT_FALSE(menu->IsCitySwitchRunning());
    EXPECT_EQ(3, planet->GetNumChildren());
    Screenshot("tour_gigs_city_1");
    // Back to the cities, and the same city again: its gigs without a turn.
    menu->OnCommand(C::cmdBackToCityList);
    EXPECT_TRUE(menu->IsCityListShown());
    // Choosing the city that is already current shows its gigs with no planet turn.
    ChooseCity(menu, 1);
    EXPECT_FALSE(menu->IsCitySwitchRunning());
    EXPECT_FALSE(menu->IsCityListShown());
}

TEST_F(TourScreensTest, AGigGoesThroughTheSessionAndTheTourReopensOnItsCity) {
    facade->SetCurrentSession(TWTypes::kCircuit);
    static_cast<CircuitSession*>(facade->GetCurrentSession())->SetCityId(-1);
    EventListMenu* menu = OpenTour();
    ASSERT_NE(nullptr, menu);
    // The session's city of -1 is shown as city 0.
    EXPECT_EQ(0, menu->GetCurrentCity()) << "a session city of -1 is city 0";
    EXPECT_TRUE(menu->IsCityListShown());
    ChooseCity(menu, 0);
    ASSERT_FALSE(menu->IsCityListShown());
    EventSelection* gig = EventRow(menu, 0, 1);
    ASSERT_NE(nullptr, gig);
    EXPECT_EQ(nullptr, EventRow(menu, 0, 0)->GetSeparator()->GetViewport())
        << "the first gig has no separator";
    menu->GetEventList(0)->SetElementAt(1, gig); // keep the row
    // The row is selected and laid out before its command and captions are read.
    gig->SetSelectedState(true, false, true);
    gig->UpdateLayout();
    EXPECT_EQ(88, gig->GetCommand());
    EXPECT_FALSE(gig->GetSongText()->GetCaption()->IsEmpty());
    EXPECT_FALSE(gig->GetBandText()->GetCaption()->IsEmpty());
    // The gig's command copies city, event, song and venue into the session, then the musician
    // select screen (30) opens.
    menu->OnCommand(gig->GetCommand());
    const auto* session = static_cast<CircuitSession*>(facade->GetCurrentSession());
    EXPECT_EQ(0, session->GetCityId());
    EXPECT_EQ(1, session->GetEventId());
    EXPECT_EQ(gig->GetEvent().GetSongId(), session->GetSongId());
    EXPECT_EQ(gig->GetEvent().GetVenue(), session->GetVenue());
    ASSERT_TRUE(RunUntilActive(30)) << "the musician select menu";
    Execute(C::cmdBack);
    // Back from musician select returns to the tour screen (34), which reopens on the gig's city
    // with its gig list showing.
    ASSERT_TRUE(RunUntilActive(34));
    menu = dynamic_cast<EventListMenu*>(Current());
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->IsCityListShown()) << "back from a gig: the city's gigs";
    EXPECT_EQ(0, menu->GetCurrentCity());
    EXPECT_TRUE(menu->GetEventList(0)->IsVisible());
}

} // namespace
