// The solo tour over real package bytes (a tour data package in a game library written by the
// package writer, and the bundle's own tour): the data reader and its checks, mystery draws,
// the unlock intervals, results recorded by the facade (gains, the difficulty rule, fans,
// mystery gigs keeping their first song), the progress record of save segment 6 (round trip,
// the blank record), the opening city and the facade's totals.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/LanguageManager.h"
#include "framework/String.h"
#include "framework/VnMath.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitResource.h"
#include "songs/CircuitSession.h"
#include "songs/EventInfo.h"
#include "songs/FacadeGameLink.h"
#include "songs/FileSegmentStream.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongGameLink.h"
#include "songs/SongManager.h"
#include "songs/SongPool.h"
#include "songs/TWFacade.h"
#include "tests/support/TestGameLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTourEntry = 129;
constexpr int kEnglishMenuTexts = 165;

// One gig of a tour made for a test.
struct Gig {
    int32_t type;
    int32_t starsRequired;
    int32_t song; // normal gigs only
    int32_t venue = 0;
};
struct City {
    int32_t requiredStars;
    std::vector<Gig> gigs;
};

// The run of integers of a tour data package; gig ids are their places.
std::vector<int32_t> TourValues(const std::vector<int32_t>& mystery,
                                const std::vector<City>& cities) {
    std::vector<int32_t> v = {static_cast<int32_t>(mystery.size())};
    v.insert(v.end(), mystery.begin(), mystery.end());
    v.push_back(static_cast<int32_t>(cities.size()));
    for (const City& c : cities) {
        v.insert(v.end(), {c.requiredStars, static_cast<int32_t>(c.gigs.size())});
        for (size_t i = 0; i < c.gigs.size(); ++i) {
            const Gig& g = c.gigs[i];
            v.insert(v.end(), {g.type, static_cast<int32_t>(i), g.starsRequired, g.venue, 0});
            if (g.type == 0) {
                v.push_back(g.song);
            }
        }
    }
    return v;
}

std::vector<uint8_t> IntsPackage(const std::vector<int32_t>& values) {
    PackageWriter w;
    for (int32_t value : values) {
        w.Entry().Inline(5).Int32(value);
    }
    return w.Finish();
}

// A city of four normal gigs (songs 10 + city x 4 + gig) with the given stars required.
City FourGigs(int32_t city, int32_t requiredStars,
              std::vector<int32_t> starsRequired = {0, 0, 0, 0}) {
    City c{requiredStars, {}};
    for (int32_t i = 0; i < 4; ++i) {
        c.gigs.push_back({0, starsRequired[static_cast<size_t>(i)], 10 + city * 4 + i});
    }
    return c;
}

// The progress record of every gig of a tour: played song, stars, fans, new, difficulty.
struct Progress {
    int32_t played = -1;
    int32_t stars = 0;
    int32_t fans[4] = {0, 0, 0, 0};
    bool isNew = true;
    int32_t difficulty = -1;
};
std::unique_ptr<FileSegmentStream> Segment6(const std::vector<Progress>& gigs) {
    auto segment = std::make_unique<FileSegmentStream>(400);
    segment->SetMode(FileSegmentStream::kWrite);
    for (const Progress& p : gigs) {
        segment->WriteByte(static_cast<int8_t>(p.played));
        segment->WriteByte(static_cast<int8_t>(p.stars));
        for (int32_t f : p.fans) {
            segment->WriteLong(f);
        }
        segment->WriteBoolean(p.isNew);
        segment->WriteByte(static_cast<int8_t>(p.difficulty));
    }
    segment->SetValidDataFlag(true);
    segment->SetMode(FileSegmentStream::kRead);
    return segment;
}
// Gigs with these stars (attempted when they have some, and nothing else), in tour order.
std::vector<Progress> Stars(std::initializer_list<int32_t> stars) {
    std::vector<Progress> gigs;
    for (int32_t s : stars) {
        Progress p;
        p.stars = s;
        p.isNew = s == 0;
        gigs.push_back(p);
    }
    return gigs;
}

std::vector<TWTypes::SongId> Pool(const SongPool& pool) {
    std::vector<TWTypes::SongId> ids;
    for (int32_t i = 0; i < pool.Count(); ++i) {
        ids.push_back(pool.GetSongId(i));
    }
    return ids;
}

// What the game answers the facade: online fans, and the tour progress read from a segment
// the test holds.
class TestLink : public FacadeGameLink {
public:
    TestLink() { FacadeGameLink::Install(this); }
    ~TestLink() override { FacadeGameLink::Install(nullptr); }
    int32_t GetOnlineFans() const override { return onlineFans; }
    void LogEvent(int32_t id, int32_t, const String&, int32_t, const String&) override {
        events.push_back(id);
    }
    void ReadTourProgress() override {
        ++reads;
        if (segment != nullptr && TWFacade::Get() != nullptr) {
            TWFacade::Get()->Read(segment);
        }
    }
    int32_t onlineFans = 0;
    int32_t reads = 0;
    FileSegmentStream* segment = nullptr;
    std::vector<int32_t> events;
};

class TourTest : public ::testing::Test {
protected:
    void TearDown() override {
        facade.reset();
        library.reset();
        languages.reset();
        if (!folder.empty()) {
            fs::remove_all(folder);
        }
    }

    // A game library holding the tour data (and the menu texts: text i is "text i", city
    // names 64-68, the mystery caption 78); the facade initialised from it. False when the
    // data was refused.
    bool Open(const std::vector<int32_t>& values, FileSegmentStream* progress = nullptr) {
        return OpenPackage(IntsPackage(values), progress);
    }
    bool OpenPackage(const std::vector<uint8_t>& tour, FileSegmentStream* progress = nullptr) {
        facade.reset();
        library.reset();
        folder = fs::temp_directory_path() /
                 ("tarnwick_tour_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        std::map<int, std::vector<uint8_t>> packages = {{kTourEntry, tour},
                                                        {kEnglishMenuTexts, MenuTexts()}};
        EXPECT_TRUE(testlib::WriteGameLibrary(folder.string(), packages));
        Application::SetFolders(folder.string().c_str(), folder.string().c_str());
        if (languages == nullptr) {
            languages = std::make_unique<LanguageManager>();
        }
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        library->GetPackage(PackageIds::kMenuTexts);
        facade = std::make_unique<TWFacade>();
        link.segment = progress;
        CircuitResource resource;
        resource.Load();
        EXPECT_TRUE(resource.IsLoaded());
        const bool filled = facade->Initialize(resource);
        cursor = resource.GetCursor();
        resource.Unload();
        return filled;
    }

    static std::vector<uint8_t> MenuTexts() {
        PackageWriter w;
        const std::map<int, std::u16string> named = {{64, u"Harbour Town"},
                                                     {65, u"Mistvale"},
                                                     {78, u"Mystery Song"},
                                                     {220, u"Back to "},
                                                     {327, u"New city:"}};
        for (int i = 0; i < 330; ++i) {
            const auto it = named.find(i);
            w.Entry().Inline(35).StringBody(it != named.end() ? it->second : u"text");
        }
        return w.Finish();
    }

    CircuitContext& Context() { return facade->GetCircuitContext(); }
    CircuitEvent* Event(int32_t city, int32_t event) { return Context().GetEvent(city, event); }

    // A passed (or failed) tour result on a gig.
    CircuitSession& Play(int32_t city, int32_t event, int32_t stars, int32_t difficulty,
                         int32_t instrument = TWTypes::kGuitar, bool passed = true,
                         TWTypes::SongId song = -1) {
        facade->SetCurrentSession(TWTypes::kCircuit);
        auto& session = *static_cast<CircuitSession*>(facade->GetCurrentSession());
        session.Reset();
        session.SetCityId(city);
        session.SetEventId(event);
        session.SetSongId(song >= 0 ? song : Event(city, event)->GetSongId());
        session.SetInstrument(instrument);
        session.SetDifficulty(difficulty);
        session.GetScore()->SetPoints(1000);
        session.GetScore()->SetStars(stars);
        session.GetScore()->SetDifficulty(difficulty);
        session.GetScore()->SetSongSucceeded(passed);
        facade->UpdateModel();
        return session;
    }

    fs::path folder;
    TestLink link;
    std::unique_ptr<LanguageManager> languages;
    std::unique_ptr<GameLibrary> library;
    std::unique_ptr<TWFacade> facade;
    int32_t cursor = 0;
};

// --- The data package -------------------------------------------------------------------------

TEST_F(TourTest, TheDataIsReadInOrderAndBadDataLeavesAnEmptyTour) {
    struct Case {
        const char* name;
        std::vector<int32_t> values;
        bool filled;
    };
    const Case cases[] = {
        {"one normal gig", {0, 1, 5, 1, 0, 0, 2, 1, 0, 42}, true},
        {"one mystery gig", {2, 7, 9, 1, 0, 1, 1, 0, 0, 2, 0}, true},
        {"event type 2", {0, 1, 0, 1, 2, 0, 0, 0, 0, 1}, false},
        {"event id 4", {0, 1, 0, 1, 0, 4, 0, 0, 0, 1}, false},
        {"six cities", {0, 6}, false},
        {"five events", {0, 1, 0, 5}, false},
        {"cut short", {0, 1, 0, 1, 0, 0, 0, 0}, false},
        {"negative mystery count", {-1}, false},
        {"mystery count past the data", {40, 1, 2}, false},
        {"song 300", {0, 1, 0, 1, 0, 0, 0, 0, 0, 300}, false},
        {"mystery song 256", {1, 256, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.values), c.filled);
        EXPECT_EQ(Context().IsInitialized(), c.filled);
        EXPECT_EQ(link.reads, c.filled ? 1 : 0); // the progress is read only over a filled tour
        link.reads = 0;
        if (!c.filled) {
            EXPECT_EQ(Context().GetCityCount(), 0);
            EXPECT_EQ(Context().GetMysterySongPool().Count(), 0);
        }
    }

    ASSERT_TRUE(Open({0, 1, 5, 1, 0, 0, 2, 1, 0, 42}));
    EXPECT_EQ(cursor, 10); // just past the last entry read
    ASSERT_EQ(Context().GetCityCount(), 1);
    EXPECT_EQ(Context().GetCity(0)->GetRequiredStars(), 5);
    ASSERT_EQ(Context().GetCity(0)->GetEventCount(), 1);
    const CircuitEvent* gig = Event(0, 0);
    ASSERT_NE(gig, nullptr);
    EXPECT_EQ(gig->GetSongId(), 42);
    EXPECT_EQ(gig->GetStarsRequired(), 2);
    EXPECT_EQ(gig->GetVenue(), 1);
    EXPECT_TRUE(EventInfo::IsNormalInfo(*gig->GetInfo()));
    EXPECT_EQ(Event(0, 1), nullptr);
    EXPECT_EQ(Context().GetCity(1), nullptr);

    // A second Initialize does nothing: the progress is never read twice.
    {
        CircuitResource again;
        again.Load();
        EXPECT_TRUE(facade->Initialize(again));
        EXPECT_EQ(again.GetCursor(), 0);
        EXPECT_EQ(link.reads, 1);
    }

    // A resource outliving its library never hands its handle to the next library.
    CircuitResource stale;
    stale.Load();
    EXPECT_TRUE(stale.IsLoaded());

    // An entry that is not an integer stops the reading.
    PackageWriter w;
    w.Entry().Inline(5).Int32(0);
    w.Entry().Inline(35).StringBody(u"one");
    EXPECT_FALSE(OpenPackage(w.Finish()));
    EXPECT_FALSE(stale.IsLoaded());
    stale.Unload();
}

TEST_F(TourTest, AMysteryGigDrawsFromThePoolUntilItIsEmpty) {
    ASSERT_TRUE(Open({2, 7, 9, 1, 0, 1, 1, 0, 0, 2, 0}));
    EXPECT_EQ(cursor, 11);
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{7, 9}));
    CircuitEvent* gig = Event(0, 0);
    ASSERT_NE(gig, nullptr);
    EXPECT_TRUE(EventInfo::IsMysteryInfo(*gig->GetInfo()));
    EXPECT_TRUE(gig->IsMystery());
    EXPECT_EQ(gig->GetCommand(), 89);
    std::set<TWTypes::SongId> drawn;
    VnMath::Seed(11);
    for (int i = 0; i < 40; ++i) {
        drawn.insert(gig->GetSongId());
    }
    EXPECT_EQ(drawn, (std::set<TWTypes::SongId>{7, 9}));
    std::unique_ptr<String> caption(gig->GetFirstDescriptionString());
    EXPECT_TRUE(*caption == String(u"Mystery Song"));
    std::unique_ptr<String> band(gig->GetSecondDescriptionString());
    EXPECT_EQ(band->GetLength(), 0);

    // Every mystery song won: there is nothing left to draw.
    Context().GetMysterySongPool().Remove(7);
    Context().GetMysterySongPool().Remove(9);
    EXPECT_EQ(gig->GetSongId(), -1);
}

// --- Unlocks ----------------------------------------------------------------------------------

TEST_F(TourTest, AGainOpensWhatLiesAboveTheStarsHeldUpToTheStarsGained) {
    // Cities needing 0, 10 and 25 stars; city 0's gigs need 0, 3, 6 and 9 of its stars.
    const std::vector<int32_t> values =
        TourValues({}, {FourGigs(0, 0, {0, 3, 6, 9}), FourGigs(1, 10), FourGigs(2, 25)});
    struct Case {
        std::vector<Progress> progress;
        int32_t gain;
        std::vector<int32_t> cities;
        std::vector<int32_t> events; // of city 0
    };
    const Case cases[] = {
        {Stars({2, 0, 0, 0}), 1, {}, {1}},              // 3 in (2, 3]; not 6
        {Stars({2, 0, 0, 0}), 4, {}, {1, 2}},           // 3 and 6 in (2, 6]
        {Stars({5, 4, 0, 0}), 1, {1}, {}},              // total 9: 10 in (9, 10]
        {Stars({5, 5, 0, 0, 0, 0, 0, 0}), 20, {2}, {}}, // total 10: 25 in (10, 30], 10 not
        {Stars({3, 0, 0, 0}), 3, {}, {2}},              // 3 is held already; 6 in (3, 6]
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << " over " << c.progress[0].stars);
        auto segment = Segment6(c.progress);
        ASSERT_TRUE(Open(values, segment.get()));
        UnlockedData record;
        Context().UnlockCities(record, c.gain);
        Context().GetCity(0)->UnlockEvents(0, record, c.gain);
        std::vector<int32_t> cities, events;
        for (int32_t i = 0; i < 5; ++i) {
            if (record.IsCityJustUnlocked(i)) {
                cities.push_back(i);
            }
        }
        for (int32_t i = 0; i < 4; ++i) {
            if (record.IsEventJustUnlocked(0, i)) {
                events.push_back(i);
            }
        }
        EXPECT_EQ(cities, c.cities);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(TourTest, PassedResultsRecordTheirGainAndEverythingElseLeavesTheTour) {
    // Cities needing 0, 2 and 4 stars.
    auto segment = Segment6(Stars({1, 0, 0, 0}));
    ASSERT_TRUE(Open(TourValues({}, {FourGigs(0, 0, {0, 0, 2, 3}), FourGigs(1, 2), FourGigs(2, 4)}),
                     segment.get()));
    EXPECT_EQ(facade->GetTotalStars(), 1);
    EXPECT_FALSE(facade->IsCityAvailable(1));

    // 3 stars on a gig that had 1: gain 2, city 1 (2 in (1, 3]) and gigs 2 and 3 open.
    CircuitSession& session = Play(0, 0, 3, TWTypes::kEasy);
    EXPECT_TRUE(session.GetUnlockedData().IsCityJustUnlocked(1));
    EXPECT_FALSE(session.GetUnlockedData().IsCityJustUnlocked(2));
    EXPECT_TRUE(session.GetUnlockedData().IsEventJustUnlocked(0, 2));
    EXPECT_TRUE(session.GetUnlockedData().IsEventJustUnlocked(0, 3));
    EXPECT_EQ(Event(0, 0)->GetStars(), 3);
    EXPECT_TRUE(facade->IsCityAvailable(1));
    EXPECT_EQ(Event(0, 2)->GetCommand(), 88);

    // 2 stars again: gain -1, nothing opens, the gig keeps 3.
    CircuitSession& again = Play(0, 0, 2, TWTypes::kEasy);
    for (int32_t city = 0; city < 3; ++city) {
        EXPECT_FALSE(again.GetUnlockedData().IsCityJustUnlocked(city));
    }
    EXPECT_EQ(Event(0, 0)->GetStars(), 3);

    // A failed song, a quick play result and a gig that does not exist change nothing.
    Play(0, 1, 5, TWTypes::kHard, TWTypes::kGuitar, false);
    EXPECT_EQ(Event(0, 1)->GetStars(), 0);
    facade->SetCurrentSession(TWTypes::kQuickPlay);
    facade->GetCurrentSession()->GetScore()->SetStars(5);
    facade->GetCurrentSession()->GetScore()->SetSongSucceeded(true);
    const int32_t before = facade->GetTotalStars();
    facade->UpdateModel();
    EXPECT_EQ(facade->GetTotalStars(), before);
    auto* gig = static_cast<CircuitSession*>(facade->GetSessionManager().GetSession(1));
    gig->SetEventId(7);
    gig->GetScore()->SetStars(5);
    gig->GetScore()->SetSongSucceeded(true);
    facade->UpdateModel(*gig);
    EXPECT_EQ(facade->GetTotalStars(), before);
}

TEST_F(TourTest, DifficultyFollowsTheBestStarsAndFansTheBestOfEachInstrument) {
    Progress held;
    held.stars = 4;
    held.difficulty = TWTypes::kMedium;
    held.fans[TWTypes::kBass] = 60;
    held.fans[TWTypes::kDrums] = 200;
    auto segment = Segment6({held});
    ASSERT_TRUE(Open(TourValues({}, {FourGigs(0, 0)}), segment.get()));
    CircuitEvent* gig = Event(0, 0);
    ASSERT_EQ(gig->GetDifficulty(), TWTypes::kMedium);

    struct Step {
        int32_t stars, difficulty, instrument;
        int32_t expectStars, expectDifficulty;
        int32_t expectFans[4]; // guitar, bass, drums, vocals
    };
    const Step steps[] = {
        // Harder but fewer stars than the best: the difficulty stays.
        {3, TWTypes::kHard, TWTypes::kGuitar, 4, TWTypes::kMedium, {86, 60, 200, 0}},
        // Harder with as many stars: the difficulty follows.
        {4, TWTypes::kHard, TWTypes::kBass, 4, TWTypes::kHard, {86, 114, 200, 0}},
        // 5 stars on hard earn 150: better on guitar, not on drums.
        {5, TWTypes::kHard, TWTypes::kDrums, 5, TWTypes::kHard, {86, 114, 200, 0}},
        {5, TWTypes::kHard, TWTypes::kGuitar, 5, TWTypes::kHard, {150, 114, 200, 0}},
        // An easier result with the best stars changes no difficulty.
        {5, TWTypes::kEasy, TWTypes::kVocals, 5, TWTypes::kHard, {150, 114, 200, 75}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.stars << " stars, difficulty " << s.difficulty);
        Play(0, 0, s.stars, s.difficulty, s.instrument);
        EXPECT_EQ(gig->GetStars(), s.expectStars);
        EXPECT_EQ(gig->GetDifficulty(), s.expectDifficulty);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(gig->GetFans(i), s.expectFans[i]) << i;
        }
    }
}

TEST_F(TourTest, AMysteryGigKeepsTheFirstSongItWasWonWithUntilReset) {
    City city = FourGigs(0, 0);
    city.gigs[3] = {1, 0, -1};
    ASSERT_TRUE(Open(TourValues({40, 41, 42}, {city})));
    CircuitEvent* gig = Event(0, 3);
    ASSERT_TRUE(gig->IsMystery());

    Play(0, 3, 2, TWTypes::kEasy, TWTypes::kGuitar, true, 40);
    EXPECT_EQ(gig->GetPlayedSong(), 40);
    EXPECT_EQ(gig->GetSongId(), 40);
    EXPECT_FALSE(gig->IsMystery());
    EXPECT_EQ(gig->GetCommand(), 88);
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{41, 42}));

    // Played again with another song: the gig keeps 40, the pool keeps 41.
    Play(0, 3, 4, TWTypes::kEasy, TWTypes::kGuitar, true, 41);
    EXPECT_EQ(gig->GetPlayedSong(), 40);
    EXPECT_EQ(gig->GetStars(), 4);
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{41, 42}));

    // The game reset: 40 goes back at the end of the pool, the gig is a mystery again.
    facade->Reset();
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{41, 42, 40}));
    EXPECT_TRUE(gig->IsMystery());
    EXPECT_EQ(gig->GetCommand(), 89);
    EXPECT_EQ(gig->GetPlayedSong(), -1);
    EXPECT_EQ(facade->GetTotalStars(), 0);
    EXPECT_EQ(facade->GetCurrentSession()->GetSongId(), -1); // the current session was reset
}

// --- Save segment 6 ---------------------------------------------------------------------------

TEST_F(TourTest, TheProgressRecordRoundTripsThroughSegmentSix) {
    City first = FourGigs(0, 0);
    first.gigs[2] = {1, 0, -1};
    const std::vector<int32_t> values =
        TourValues({3, 200, 254, 255},
                   {first, FourGigs(1, 0), FourGigs(2, 0), FourGigs(3, 0), FourGigs(4, 0)});
    ASSERT_TRUE(Open(values));
    Play(0, 0, 3, TWTypes::kMedium, TWTypes::kBass);
    Play(0, 2, 5, TWTypes::kHard, TWTypes::kVocals, true, 200);
    Play(4, 3, 1, TWTypes::kEasy, TWTypes::kDrums);
    Event(0, 0)->OnAttempt();

    FileSegmentStream segment(400);
    segment.SetMode(FileSegmentStream::kWrite);
    facade->Write(&segment);
    EXPECT_TRUE(segment.HasValidData());
    EXPECT_EQ(segment.GetCursor(), 400);
    // Gig 0 of city 0: no played song, 3 stars, 43 x 3 / 2 = 64 fans on bass, attempted,
    // medium; gig 2 holds song 200 in its first byte.
    const int8_t* body = segment.GetBody();
    const int8_t first20[20] = {-1, 3, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(body[i], first20[i]) << i;
    }
    EXPECT_EQ(static_cast<uint8_t>(body[40]), 200);

    // A new run reads it back: results, fans, flags, and song 200 won (128 to 254 fit).
    segment.SetMode(FileSegmentStream::kRead);
    ASSERT_TRUE(Open(values, &segment));
    EXPECT_EQ(Event(0, 0)->GetStars(), 3);
    EXPECT_EQ(Event(0, 0)->GetFans(TWTypes::kBass), 64);
    EXPECT_EQ(Event(0, 0)->GetDifficulty(), TWTypes::kMedium);
    EXPECT_FALSE(Event(0, 0)->IsNew());
    EXPECT_TRUE(Event(0, 1)->IsNew());
    EXPECT_EQ(Event(0, 2)->GetPlayedSong(), 200);
    EXPECT_EQ(Event(0, 2)->GetFans(TWTypes::kVocals), 150);
    EXPECT_EQ(Event(4, 3)->GetFans(TWTypes::kDrums), 21);
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{3, 254, 255}));
    EXPECT_EQ(facade->GetTotalStars(), 9);
    EXPECT_EQ(facade->GetTotalCompletedEventCount(), 3);
    EXPECT_EQ(facade->GetTotalEventCount(), 20);

    // Song 254 is the last a record can hold; 255 reads back as no song, its gig a mystery
    // again and the song still in the pool.
    for (const auto& [song, kept] : {std::pair{254, 254}, std::pair{255, -1}}) {
        SCOPED_TRACE(song);
        ASSERT_TRUE(Open(values));
        Play(0, 2, 5, TWTypes::kHard, TWTypes::kVocals, true, song);
        FileSegmentStream saved(400);
        saved.SetMode(FileSegmentStream::kWrite);
        facade->Write(&saved);
        saved.SetMode(FileSegmentStream::kRead);
        ASSERT_TRUE(Open(values, &saved));
        EXPECT_EQ(Event(0, 2)->GetPlayedSong(), kept);
        EXPECT_EQ(Context().GetMysterySongPool().Contains(song), kept == -1);
    }
}

TEST_F(TourTest, ABlankRecordResetsTheTourWithoutTouchingThePool) {
    City city = FourGigs(0, 0);
    city.gigs[1] = {1, 0, -1};
    city.gigs[3] = {1, 0, -1};
    const std::vector<int32_t> values = TourValues({0, 5}, {city, FourGigs(1, 0)});

    // A valid segment of zeros, as a new profile's store may hold it.
    FileSegmentStream blank(400);
    blank.SetValidDataFlag(true);
    ASSERT_TRUE(Open(values, &blank));
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{0, 5}));
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t e = 0; e < 4; ++e) {
            EXPECT_EQ(Event(c, e)->GetPlayedSong(), -1);
            EXPECT_EQ(Event(c, e)->GetStars(), 0);
            EXPECT_TRUE(Event(c, e)->IsNew());
        }
    }
    EXPECT_TRUE(Event(0, 1)->IsMystery());

    // Over a live tour with a won mystery song, the blank record gives the song back once.
    Play(0, 1, 3, TWTypes::kEasy, TWTypes::kGuitar, true, 0);
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{5}));
    blank.SetMode(FileSegmentStream::kRead);
    facade->Read(&blank);
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{5, 0}));
    EXPECT_EQ(facade->GetTotalStars(), 0);

    // A segment that is not valid changes nothing.
    Play(0, 0, 2, TWTypes::kEasy);
    FileSegmentStream invalid(400);
    facade->Read(&invalid);
    EXPECT_EQ(facade->GetTotalStars(), 2);
}

TEST_F(TourTest, ImpossibleValuesOfARecordAreNotTaken) {
    Progress odd;
    odd.played = 7; // a normal gig keeps no song of its own
    odd.stars = 9;
    odd.difficulty = 5;
    odd.fans[0] = -40;
    Progress good;
    good.stars = 2;
    good.difficulty = TWTypes::kHard;
    auto segment = Segment6({odd, good});
    ASSERT_TRUE(Open(TourValues({}, {FourGigs(0, 0)}), segment.get()));
    EXPECT_EQ(Event(0, 0)->GetPlayedSong(), -1);
    EXPECT_EQ(Event(0, 0)->GetSongId(), 10);
    EXPECT_EQ(Event(0, 0)->GetStars(), 0);
    EXPECT_EQ(Event(0, 0)->GetDifficulty(), -1);
    EXPECT_EQ(Event(0, 0)->GetFans(TWTypes::kGuitar), 0);
    EXPECT_EQ(Event(0, 1)->GetStars(), 2);
    EXPECT_EQ(Event(0, 1)->GetDifficulty(), TWTypes::kHard);

    // Mystery gigs keep only songs of the pool, each song once: one the pool never had, and a
    // second claim on a song already won, are not taken (a later reset would otherwise put
    // them into the pool).
    City city = FourGigs(0, 0);
    city.gigs[0] = {1, 0, -1};
    city.gigs[1] = {1, 0, -1};
    city.gigs[2] = {1, 0, -1};
    std::vector<Progress> claims(3);
    claims[0].played = 50;
    claims[1].played = 60;
    claims[2].played = 50;
    for (Progress& p : claims) {
        p.stars = 3;
    }
    auto mysteries = Segment6(claims);
    ASSERT_TRUE(Open(TourValues({50, 51}, {city}), mysteries.get()));
    EXPECT_EQ(Event(0, 0)->GetPlayedSong(), 50);
    EXPECT_EQ(Event(0, 1)->GetPlayedSong(), -1);
    EXPECT_EQ(Event(0, 2)->GetPlayedSong(), -1);
    facade->Reset();
    EXPECT_EQ(Pool(Context().GetMysterySongPool()), (std::vector<TWTypes::SongId>{51, 50}));
}

// --- Opening city, availability, totals -------------------------------------------------------

TEST_F(TourTest, TheTourOpensOnTheCityWithWorkLeft) {
    // Cities need 0, 5, 10, 100 and 100 stars.
    const std::vector<int32_t> values = TourValues(
        {}, {FourGigs(0, 0), FourGigs(1, 5), FourGigs(2, 10), FourGigs(3, 100), FourGigs(4, 100)});
    struct Case {
        const char* name;
        std::vector<Progress> progress;
        int32_t city;
    };
    const Case cases[] = {
        {"new profile", {}, 0},
        {"city 0 done, city 1 open with work", Stars({2, 1, 1, 1}), 1},
        {"every open city done", Stars({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}), 0},
        {"city 2 done, city 1 not", Stars({2, 2, 2, 2, 1, 0, 0, 0, 1, 1, 1, 1}), 1},
        {"the last open city has work", Stars({2, 2, 2, 2, 1, 1, 1, 1, 1, 0}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto segment = Segment6(c.progress);
        ASSERT_TRUE(Open(values, c.progress.empty() ? nullptr : segment.get()));
        CircuitSession session;
        session.SetCityId(4);
        facade->SelectCityId(session);
        EXPECT_EQ(session.GetCityId(), c.city);
    }
}

TEST_F(TourTest, CitiesAndGigsOpenByStarsAndTheTotalsAddUp) {
    auto segment = Segment6(Stars({5, 5, 5, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(Open(TourValues({}, {FourGigs(0, 0, {0, 0, 0, 16}), FourGigs(1, 15, {0, 3, 3, 3})}),
                     segment.get()));
    const CircuitCity* first = facade->GetCity(0);
    const CircuitCity* second = facade->GetCity(1);
    EXPECT_EQ(first->GetMaxStars(), 20);
    EXPECT_TRUE(facade->IsCityAvailable(1));
    EXPECT_FALSE(facade->IsCityAvailable(5));
    EXPECT_EQ(Event(0, 3)->GetCommand(), 138); // 15 stars in its city, 16 needed
    EXPECT_FALSE(Event(0, 3)->IsUnlocked());
    EXPECT_TRUE(first->HasIncompleteEvent());
    EXPECT_FALSE(first->IsNew()); // its open gigs were played
    EXPECT_TRUE(second->IsNew());
    EXPECT_TRUE(Event(1, 0)->IsUnlocked());
    EXPECT_FALSE(Event(1, 1)->IsUnlocked()); // needs 3 of its own city's stars
    Event(1, 0)->OnAttempt();
    EXPECT_FALSE(second->IsNew());

    // Fans: the tour's own, the online profile's, and both together without overflow.
    Play(1, 0, 5, TWTypes::kHard, TWTypes::kGuitar);
    Play(1, 0, 5, TWTypes::kHard, TWTypes::kBass);
    EXPECT_EQ(facade->GetOfflineFansCount(), 300);
    link.onlineFans = 1000;
    EXPECT_EQ(facade->GetOnlineFansCount(), 1000);
    EXPECT_EQ(facade->GetTotalFans(), 1300);
    link.onlineFans = INT32_MAX;
    EXPECT_EQ(facade->GetTotalFans(), INT32_MAX);

    std::unique_ptr<String> back(
        static_cast<CircuitSession*>(facade->GetCurrentSession())->GetReturnToCityString());
    EXPECT_TRUE(*back == String(u"Back to Mistvale"));
}

TEST_F(TourTest, JustUnlockedAchievementsAndRewardsAreLoggedOnceAndCaptioned) {
    ASSERT_TRUE(Open(TourValues({}, {FourGigs(0, 0)})));
    UnlockedData record;
    record.SetUnlockNewAchievement(true, 3);
    record.SetUnlockNewAchievement(true, 3);
    record.SetUnlockNewProgression(true, 5);
    record.SetUnlockNewProgression(true, 6); // no such reward
    record.SetUnlockNewAchievement(true, 22);
    EXPECT_EQ(link.events, (std::vector<int32_t>{149, 150}));
    EXPECT_TRUE(record.IsAchievementRewardJustUnlocked(3));
    EXPECT_FALSE(record.IsProgressionRewardJustUnlocked(6));
    record.SetUnlockNewCity(true, 0);
    String caption(u"! ");
    record.UpdateUnlockedCityString(0, caption);
    EXPECT_TRUE(caption == String(u"! New city:\n<1>HARBOUR TOWN</>\n"));
    record.Reset();
    EXPECT_FALSE(record.IsCityJustUnlocked(0));
    EXPECT_FALSE(record.IsAchievementRewardJustUnlocked(3));
    record.SetUnlockNewAchievement(true, 3);
    EXPECT_EQ(link.events.size(), 3u); // cleared, then set again
}

// --- The catalogue's view of the tour ---------------------------------------------------------

TEST_F(TourTest, SongLocksTextsAndTheMysteryQuestionFollowTheTour) {
    SongManager songs;
    songs.GetSong(10)->SetTitle(String(u"Low Tide"));
    songs.GetSong(10)->SetBandName(String(u"The Gulls"));
    const auto locked = [&songs] {
        std::vector<TWTypes::SongId> ids;
        for (TWTypes::SongId id : {10, 11, 12, 13, 14, 15, 16, 17, 40, 41}) {
            if (songs.GetSong(id)->IsLocked()) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    // City 0: gigs needing 0, 3 and 6 of its stars and a mystery gig; city 1 (10 stars) opens
    // its last two gigs at 2 of its own stars, the last one playing city 0's open song 10,
    // which stays unlocked.
    City first = FourGigs(0, 0, {0, 3, 6, 0});
    first.gigs[3] = {1, 0, -1};
    City second = FourGigs(1, 10, {0, 0, 2, 2});
    second.gigs[3].song = 10;
    ASSERT_TRUE(Open(TourValues({40, 41}, {first, second})));
    EXPECT_EQ(locked(), (std::vector<TWTypes::SongId>{11, 12, 16, 40, 41}));
    std::unique_ptr<String> title(Event(0, 0)->GetFirstDescriptionString());
    std::unique_ptr<String> band(Event(0, 0)->GetSecondDescriptionString());
    EXPECT_TRUE(*title == String(u"Low Tide"));
    EXPECT_TRUE(*band == String(u"The Gulls"));

    // The tip picker's question: is the current song a mystery?
    EXPECT_FALSE(SongGameLink::Get().IsCurrentSongAMystery()); // no session
    facade->SetCurrentSession(TWTypes::kCircuit);
    auto& session = *static_cast<CircuitSession*>(facade->GetCurrentSession());
    session.SetCityId(0);
    session.SetEventId(3);
    EXPECT_TRUE(SongGameLink::Get().IsCurrentSongAMystery());
    session.SetEventId(0);
    EXPECT_FALSE(SongGameLink::Get().IsCurrentSongAMystery());

    // Three stars open the gig needing 3; the mystery gig won with 40 unlocks 40 only.
    Play(0, 0, 3, TWTypes::kEasy);
    EXPECT_EQ(locked(), (std::vector<TWTypes::SongId>{12, 16, 40, 41}));
    Play(0, 3, 1, TWTypes::kEasy, TWTypes::kGuitar, true, 40);
    EXPECT_EQ(locked(), (std::vector<TWTypes::SongId>{12, 16, 41}));
    EXPECT_FALSE(SongGameLink::Get().IsCurrentSongAMystery());

    // The game reset locks them all again.
    facade->Reset();
    EXPECT_EQ(locked(), (std::vector<TWTypes::SongId>{11, 12, 16, 40, 41}));
}

// --- The bundle's tour ------------------------------------------------------------------------

// The bundle's tour: its layout, and the road from a new player to the mystery gig that
// unlocks the third built-in song.
TEST(BundleTour, FiveCitiesOfFourGigsWithAMysteryGigThatUnlocksTheThirdSong) {
    const fs::path data =
        fs::temp_directory_path() / ("tarnwick_bundle_tour_" + std::to_string(::getpid()));
    fs::create_directories(data);
    Application::SetFolders((std::string(TARNWICK_BUNDLE_DIR) + "/").c_str(),
                            (data.string() + "/").c_str());
    SongManager songs;
    songs.UpdateSongList();
    LanguageManager languages;
    GameLibrary library;
    ASSERT_TRUE(library.IsLibraryAvailable());
    library.SetImmediateLoadModeEnabled(true);
    CircuitResource resource;
    resource.Load();
    ASSERT_TRUE(resource.IsLoaded());
    TWFacade facade;
    ASSERT_TRUE(facade.Initialize(resource));
    resource.Unload();
    const CircuitContext& tour = facade.GetCircuitContext();
    ASSERT_EQ(tour.GetCityCount(), 5);
    EXPECT_EQ(tour.GetCity(0)->GetRequiredStars(), 0);
    int32_t mysteries = 0;
    for (int32_t c = 0; c < 5; ++c) {
        ASSERT_EQ(tour.GetCity(c)->GetEventCount(), 4);
        if (c > 0) {
            EXPECT_GT(tour.GetCity(c)->GetRequiredStars(), tour.GetCity(c - 1)->GetRequiredStars());
        }
        for (int32_t e = 0; e < 4; ++e) {
            const CircuitEvent* gig = tour.GetEvent(c, e);
            ASSERT_NE(gig, nullptr);
            EXPECT_TRUE(songs.IsSongInCatalogue(gig->GetSongId())) << c << " " << e;
            EXPECT_GE(gig->GetVenue(), 0);
            EXPECT_LT(gig->GetVenue(), 3);
            mysteries += gig->IsMystery() ? 1 : 0;
        }
    }
    EXPECT_EQ(mysteries, 1);
    EXPECT_EQ(tour.GetMysterySongPool().Count(), 1);
    EXPECT_EQ(facade.GetTotalEventCount(), 20);
    // A new player starts in the first city, with the songs of its open gigs to play (though
    // later gigs share them) and the mystery song locked.
    CircuitSession session;
    facade.SelectCityId(session);
    EXPECT_EQ(session.GetCityId(), 0);
    for (int32_t e = 0; e < 4; ++e) {
        const CircuitEvent* gig = tour.GetEvent(0, e);
        if (gig->IsUnlocked()) {
            EXPECT_FALSE(songs.GetSong(gig->GetSongId())->IsLocked()) << e;
        }
    }
    const TWTypes::SongId mystery = tour.GetMysterySongPool().GetSongId(0);
    EXPECT_TRUE(songs.GetSong(mystery)->IsLocked());
    EXPECT_TRUE(songs.GetSong(mystery)->GetTitle() == String(u"Paper Waltz"));

    // The road to it: five stars on each gig of the first city give the 20 that open the third
    // city; ten of its own stars there open its last gig, the mystery gig, whose win unlocks
    // the song for Quick Play (the song list leaves locked songs out).
    const auto play = [&facade, &tour](int32_t city, int32_t event, int32_t stars) {
        EXPECT_TRUE(tour.GetEvent(city, event)->IsUnlocked()) << city << " " << event;
        facade.SetCurrentSession(TWTypes::kCircuit);
        auto& gig = *static_cast<CircuitSession*>(facade.GetCurrentSession());
        gig.Reset();
        gig.SetCityId(city);
        gig.SetEventId(event);
        gig.SetSongId(tour.GetEvent(city, event)->GetSongId());
        gig.SetInstrument(TWTypes::kGuitar);
        gig.SetDifficulty(TWTypes::kEasy);
        gig.GetScore()->SetPoints(1000);
        gig.GetScore()->SetStars(stars);
        gig.GetScore()->SetDifficulty(TWTypes::kEasy);
        gig.GetScore()->SetSongSucceeded(true);
        facade.UpdateModel();
    };
    const CircuitEvent* mysteryGig = tour.GetEvent(2, 3);
    ASSERT_TRUE(mysteryGig->IsMystery());
    for (int32_t e = 0; e < 4; ++e) {
        EXPECT_FALSE(tour.GetCity(2)->IsUnlocked());
        play(0, e, 5);
    }
    EXPECT_TRUE(tour.GetCity(2)->IsUnlocked());
    play(2, 0, 5);
    EXPECT_FALSE(mysteryGig->IsUnlocked());
    play(2, 1, 5);
    EXPECT_TRUE(mysteryGig->IsUnlocked());
    EXPECT_TRUE(songs.GetSong(mystery)->IsLocked());
    play(2, 3, 3);
    EXPECT_FALSE(songs.GetSong(mystery)->IsLocked());
    EXPECT_EQ(mysteryGig->GetPlayedSong(), mystery);
    songs.Unload();
    fs::remove_all(data);
}

} // namespace
