// The song list over the bundle's real packages and a catalogue of song records written for
// the test: the rows of both orders with their headers (each header directly above the first
// song of its group, whatever the titles start with), sorting and the stored order, and a
// live band's non-leader mirroring what the leader sends through the local band.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LocalBandSupport.h"
#include "MenuTestSupport.h"
#include "application/Application.h"
#include "game/CommandIds.h"
#include "game/Settings.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "menus/road/GroupHeaderListSelection.h"
#include "menus/road/SongListGroups.h"
#include "menus/road/SongListMenu.h"
#include "menus/road/SongListSelection.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/SongSort.h"
#include "songs/TWFacade.h"
#include "tests/support/SongFiles.h"

namespace fs = std::filesystem;

namespace {

struct Song {
    std::u16string title;
    int32_t level;
};

class TestApp : public Application {
public:
    void OnLowMemoryWarning() override {}
};

std::string Utf8(const String& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetCharAt(i);
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// The rows of a scroller as text: songs by title, headers as "[name count-text]".
std::vector<std::string> Rows(const Scroller* scroller) {
    std::vector<std::string> rows;
    for (int i = 0; scroller != nullptr && i < scroller->GetNumElements(); ++i) {
        auto* element = scroller->GetElementAt(i);
        if (auto* header = dynamic_cast<GroupHeaderListSelection*>(element)) {
            rows.push_back("[" + Utf8(header->GetName()) + " " +
                           Utf8(*header->GetBottomLeftText().GetCaption()) + "]");
        } else if (auto* song = dynamic_cast<SongListSelection*>(element)) {
            rows.push_back(Utf8(*song->GetTopLeftText().GetCaption()));
        } else {
            rows.push_back("?");
        }
    }
    return rows;
}

// A bundle folder holding the real game library and song records of the given titles and
// levels (the built-in pack), a data folder, the library in immediate mode, and the song list
// scene built over the catalogue.
class SongListTest : public menutest::BundleTest {
protected:
    void Open(const std::vector<Song>& songs) {
        bundleFolder = std::make_unique<songtest::TempFolder>("songlist-bundle");
        const songtest::TempFolder& bundle = *bundleFolder;
        fs::create_symlink(fs::path(TARNWICK_BUNDLE_DIR) / "gamelib.rlb",
                           fs::path(bundle.Path()) / "gamelib.rlb");
        for (size_t i = 0; i < songs.size(); ++i) {
            songtest::SongRecordFields fields;
            fields.id = static_cast<int32_t>(i);
            fields.title = songs[i].title;
            fields.band = u"Band " + std::u16string(1, static_cast<char16_t>(u'A' + i));
            fields.difficultyLevel = songs[i].level;
            ASSERT_TRUE(songtest::WriteFile(bundle.Path("song" + std::to_string(i) + ".blob"),
                                            songtest::SongRecordBytes(fields)));
        }
        Application::SetFolders(bundle.Path().c_str(), data.Path().c_str());
        library = std::make_unique<GameLibrary>();
        library->SetImmediateLoadModeEnabled(true);
        catalogue.UpdateSongList();
        scene = std::make_unique<SongListMenu>(29, static_cast<PackageId>(packages::kSongList),
                                               *catalogue.GetSongPool());
        menutest::ShowScene(*scene, app);
    }
    void Close() {
        if (scene != nullptr) {
            scene->Unload();
            scene->DeleteView();
            scene.reset();
        }
        catalogue.Unload();
    }
    void TearDown() override {
        Close();
        popups.reset(); // leaves the global time while it is still set
        BundleTest::TearDown();
    }
    std::vector<std::string> Shown() { return Rows(scene->GetHeaderScroller()); }

    std::unique_ptr<songtest::TempFolder> bundleFolder;
    songtest::TempFolder data{"songlist-data"};
    TestApp app;
    Settings settings;
    TWFacade facade;
    std::unique_ptr<PopupManager> popups = std::make_unique<PopupManager>();
    SongManager catalogue;
    std::unique_ptr<SongListMenu> scene;
};

// Titles starting with punctuation, a digit and a lower-case letter sort apart from their
// letter; each header still stands directly above the first song of its group.
const std::vector<Song> kMixedTitles = {
    {u"Zulu", 0}, {u"banjo", 6}, {u"Apple", 2}, {u"...!", 6}, {u"99 Red", 0}, {u"Brass", 2},
};

TEST_F(SongListTest, BothOrdersPlaceEachHeaderAboveTheFirstSongOfItsGroup) {
    struct Case {
        const char* name;
        std::vector<Song> songs;
        std::vector<std::string> byTitle;
        std::vector<std::string> byLevel;
    };
    const Case cases[] = {
        {"every title starts upper-case",
         {{u"Brass", 1}, {u"Avocado", 3}, {u"Zulu", 1}, {u"Apple", 6}},
         {"[A 2 songs]", "Apple", "Avocado", "[B 1 song]", "Brass", "[Z 1 song]", "Zulu"},
         {"[Beginner 2 songs]", "Brass", "Zulu", "[Medium 1 song]", "Avocado", "[Legendary 1 song]",
          "Apple"}},
        {"titles of every kind",
         kMixedTitles,
         {"...!", "[R 1 song]", "99 Red", "[A 1 song]", "Apple", "[B 2 songs]", "Brass",
          "[Z 1 song]", "Zulu", "banjo"},
         {"[Warm-Up 2 songs]", "99 Red", "Zulu", "[Easy 2 songs]", "Brass", "Apple",
          "[Legendary 2 songs]", "...!", "banjo"}},
        {"no song", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.SetSortBySongs(0);
        Open(c.songs);
        EXPECT_EQ(Rows(scene->GetScrollerFromIndex(0)), c.byTitle);
        EXPECT_EQ(Rows(scene->GetScrollerFromIndex(1)), c.byLevel);
        EXPECT_EQ(scene->GetOrder(), 0);
        Close();
    }
}

TEST_F(SongListTest, GroupsOfTitlesAndLevels) {
    struct Case {
        std::u16string title;
        int32_t initial;
    };
    const Case cases[] = {{u"apple", 0},
                          {u"Zed", 25},
                          {u"99 Luftballons", 11},
                          {u"...", SongListGroups::kNoGroup},
                          {u"", SongListGroups::kNoGroup},
                          {u"\u00c9t\u00e9", 19}};
    for (const Case& c : cases) {
        EXPECT_EQ(SongListGroups::InitialOf(String(c.title.c_str())), c.initial);
    }
}

TEST_F(SongListTest, SortingSwitchesTheListAndTheOrderIsStoredWhenLeaving) {
    Open(kMixedTitles);
    ASSERT_EQ(scene->GetOrder(), 1); // the settings' default: by level
    EXPECT_EQ(Shown().front(), "[Warm-Up 2 songs]");
    EXPECT_EQ(scene->OnCommand(CommandIds::cmdSortList), 1);
    EXPECT_EQ(scene->GetOrder(), 0);
    EXPECT_EQ(Shown().front(), "...!");
    EXPECT_TRUE(scene->GetScrollerFromIndex(0)->IsVisible());
    EXPECT_FALSE(scene->GetScrollerFromIndex(1)->IsVisible());
    EXPECT_TRUE(scene->OnKeyUp(SongListMenu::kSortKey));
    EXPECT_EQ(scene->GetOrder(), 1);
    scene->OnCommand(CommandIds::cmdSortList);
    EXPECT_EQ(settings.GetSortBySongs(), 1); // kept until the list is left
    scene->SerializeObjects(BaseScene::kLeaving);
    EXPECT_EQ(settings.GetSortBySongs(), 0);
    // Rows stack by their heights: headers 34, songs 62; a song row runs 251 + its id.
    const Scroller* list = scene->GetHeaderScroller();
    EXPECT_EQ(list->GetElementAt(1)->GetTop(), 62);
    EXPECT_EQ(list->GetElementAt(2)->GetTop(), 62 + 34);
    auto* song = dynamic_cast<SongListSelection*>(list->GetElementAt(2));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->GetCommand(), 251 + song->GetSong().GetId());
    EXPECT_FALSE(song->IsIconShown()); // a built-in song
}

// Two devices on the in-process peer medium: the leader's band sends its list state, the
// joiner's song list (its band's screen) shows the same order, offset and selected row, and
// refuses to sort by itself.
TEST_F(SongListTest, ALiveBandsNonLeaderMirrorsTheLeadersList) {
    InProcessPeerNetwork net;
    auto leader = menutest::MakeBand(net, u"device-id-0", u"Lead", &facade, &catalogue);
    menutest::Host(*leader);
    // The band this device's screens reach.
    auto joiner = menutest::MakeBand(net, u"device-id-1", u"Bass", &facade, &catalogue);
    ASSERT_EQ(TWNetworkGameState::Get(), joiner.get());
    menutest::JoinLeader(net, *joiner);
    ASSERT_FALSE(joiner->IsLocalPlayerLeader());
    ASSERT_TRUE(leader->IsLocalPlayerLeader());

    facade.SetCurrentSession(SongListMenu::kLiveSession);
    Open(kMixedTitles);
    joiner->SetController(scene.get());
    EXPECT_TRUE(scene->GetNotice()->IsVisible());
    ASSERT_EQ(scene->GetOrder(), 1);

    // A non-leader cannot sort.
    EXPECT_EQ(scene->OnCommand(CommandIds::cmdSortList), 1);
    EXPECT_EQ(scene->GetOrder(), 1);
    scene->OnKeyUp(SongListMenu::kSortKey);
    EXPECT_EQ(scene->GetOrder(), 1);

    leader->OnMenuSongListUpdateLocal(0, -120, 4);
    net.Advance(300);
    EXPECT_EQ(scene->GetOrder(), 0);
    Scroller* list = scene->GetHeaderScroller();
    EXPECT_EQ(list, scene->GetScrollerFromIndex(0));
    EXPECT_EQ(list->GetWindow()->GetOffset().y, -120);
    for (int i = 0; i < list->GetNumElements(); ++i) {
        EXPECT_EQ(static_cast<Selection*>(list->GetElementAt(i))->IsSelected(), i == 4) << i;
    }
    EXPECT_EQ(Shown()[4], "Apple");

    leader->OnMenuSongListUpdateLocal(1, 0, 2);
    net.Advance(300);
    EXPECT_EQ(scene->GetOrder(), 1);
    EXPECT_EQ(scene->GetHeaderScroller()->GetWindow()->GetOffset().y, 0);
    EXPECT_TRUE(static_cast<Selection*>(scene->GetHeaderScroller()->GetElementAt(2))->IsSelected());
    joiner->SetController(nullptr);
    Close();
    joiner.reset();
    leader.reset();
}

// The leader's list sends its state after a change, once a tick at most, and nothing while
// nothing changes; the joiner's band receives it as messages 67, 68 and 69.
TEST_F(SongListTest, ALiveBandsLeaderSendsItsListAfterAChange) {
    InProcessPeerNetwork net;
    auto joiner = menutest::MakeBand(net, u"device-id-1", u"Bass", &facade, &catalogue);
    auto leader = menutest::MakeBand(net, u"device-id-0", u"Lead", &facade, &catalogue);
    menutest::Host(*leader);
    menutest::JoinLeader(net, *joiner);
    ASSERT_EQ(TWNetworkGameState::Get(), leader.get());
    struct Notices : public BaseController {
        int32_t OnMsg(Component*, int32_t id, int32_t param) override {
            if (id >= SongListMenu::kLeaderOrderMsg && id <= SongListMenu::kLeaderSelectionMsg) {
                seen.emplace_back(id, param);
            }
            return 0;
        }
        std::vector<std::pair<int32_t, int32_t>> seen;
    } notices;
    joiner->SetController(&notices);

    facade.SetCurrentSession(SongListMenu::kLiveSession);
    Open(kMixedTitles);
    EXPECT_FALSE(scene->GetNotice()->IsVisible());
    Tick(15);
    net.Advance(300);
    EXPECT_TRUE(notices.seen.empty()); // nothing changed yet
    ASSERT_TRUE(scene->SortList());
    ASSERT_TRUE(scene->SortList());
    ASSERT_TRUE(scene->SortList()); // three changes in one tick: one update
    Tick(15);
    net.Advance(300);
    EXPECT_EQ(notices.seen, (std::vector<std::pair<int32_t, int32_t>>{{67, 0}, {68, 0}, {69, -1}}));
    Tick(15);
    net.Advance(300);
    EXPECT_EQ(notices.seen.size(), 3u);
    joiner->SetController(nullptr);
    Close();
}

} // namespace
