#pragma once

// The game's world (test::GameWorld) over a copy of the built bundle (every file linked,
// config.txt forcing English) and an empty data folder. The screens of the road of a song are
// the real ones; every other screen is the game's stand-in scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "audio/Sound.h"
#include "audio/SoundChannelGroup.h"
#include "audio/SoundManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/Lang.h"
#include "framework/PackageLoader.h"
#include "framework/String.h"
#include "framework/Vibration.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/GameApp.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/GameManagerFactory.h"
#include "game/PackageScene.h"
#include "game/SceneFactory.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupManager.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Scroller.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "menus/road/PlayRoadScreens.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitResource.h"
#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"
#include "tests/support/GameWorld.h"

namespace playroad {

using C = CommandIds;

class Screens : public GameManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        if (BaseScene* screen = NewPlayRoadScreen(order)) {
            return screen;
        }
        return GameManagerFactory::NewScene(order);
    }
};

class Display : public DisplayManagerLink {
public:
    VnRect GetVideoModeRect() const override { return {0, 0, 320, 480}; }
    DisplayContext* GetMainContext() override { return nullptr; }
    void ChangeVideoModeSize(int16_t, int16_t) override {}
};

inline std::string Utf8(const String& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetCharAt(i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

inline std::string CaptionOf(const Text* text) {
    const String* caption = text != nullptr ? text->GetCaption() : nullptr;
    return caption != nullptr ? Utf8(*caption) : std::string("<none>");
}

// The text a component shows: its caption without the font markup.
inline std::string Displayed(const Text* text) {
    const String* caption = text != nullptr ? text->GetDisplayedCaption() : nullptr;
    return caption != nullptr ? Utf8(*caption) : std::string("<none>");
}

class PlayRoadWorld : public test::GameWorld, public SceneTransitionController::Observer {
protected:
    // Every scene id that became active, in order.
    void OnStateChange(BaseScene* scene, int32_t, int32_t to) override {
        if (to == BaseScene::kActiveState && scene != nullptr) {
            shown.push_back(scene->GetSceneId());
        }
    }

    void SetUp() override {
        GameWorld::SetUp();
        if (app != nullptr) {
            Transitions()->SetObserver(this);
        }
    }
    void TearDown() override {
        if (app != nullptr) {
            Transitions()->SetObserver(nullptr);
        }
        GameWorld::TearDown();
    }
    // A test may change the bundle copy before the game starts.
    virtual void PrepareBundle() {}
    // The manager factory the game is built with.
    virtual GameManagerFactory* Factory() { return &screens; }

    GameManagerFactory* ManagerFactory() override { return Factory(); }
    DisplayManagerLink* DisplayLink() override { return &display; }
    void MakeBundle() override {
        GameWorld::MakeBundle();
        PrepareBundle();
    }

    // Replaces a linked bundle file by a file of its own with these bytes.
    void WriteBundleFile(const std::string& name, const std::string& bytes) {
        std::filesystem::remove(bundle / name);
        std::ofstream(bundle / name, std::ios::binary) << bytes;
    }

    BaseScene* Current() const { return Transitions()->GetCurrentScene(); }

    // Ticks until the current scene is active and has the scene id (at most `limit` ticks).
    bool RunUntilActive(int32_t sceneId, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            const BaseScene* current = Current();
            if (current != nullptr && current->GetSceneId() == sceneId &&
                current->GetTransitionState() == BaseScene::kActiveState &&
                Transitions()->GetIncomingScene() == nullptr &&
                Transitions()->GetQueuedScene() == nullptr && !Transitions()->IsLeaving()) {
                return true;
            }
            Tick();
        }
        return false;
    }
    template <class T> T* RunUntilScreen(int32_t sceneId, int limit = 400) {
        return RunUntilActive(sceneId, limit) ? dynamic_cast<T*>(Current()) : nullptr;
    }
    bool RunUntilPopup(int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            const PopupManager* popups = PopupManager::Get();
            if (popups != nullptr && popups->GetActivePopup() != nullptr &&
                popups->GetActivePopup()->IsShown()) {
                return true;
            }
            Tick();
        }
        return false;
    }
    // Popups on screen or waiting.
    static int32_t PopupCount() {
        const PopupManager* popups = PopupManager::Get();
        return popups == nullptr ? 0
                                 : popups->GetPendingCount() + (popups->GetActivePopup() ? 1 : 0);
    }
    // Waits for the next popup to show, notes its text, dismisses it and waits until it is gone.
    // False when no popup shows.
    bool DismissPopup(std::string* text = nullptr) {
        if (!RunUntilPopup()) {
            return false;
        }
        if (text != nullptr) {
            *text = PopupText();
        }
        const int32_t before = PopupCount();
        Execute(C::cmdSelectAndHidePopup);
        for (int i = 0; i < 200 && PopupCount() >= before; ++i) {
            Tick();
        }
        return true;
    }
    // The text of the popup on screen.
    static std::string PopupText() {
        const PopupManager* popups = PopupManager::Get();
        const Popup* popup = popups != nullptr ? popups->GetActivePopup() : nullptr;
        const String* text = popup != nullptr ? popup->GetMessage() : nullptr;
        return text != nullptr ? Utf8(*text) : std::string();
    }

    // Sound effects are switched off: a closing menu waits for its transition sound, which the
    // audio engine plays in real time, not on the manual clock.
    void BootToMainMenu() {
        ASSERT_TRUE(RunUntilActive(kMainMenu));
        MediaPlayer::Get()->GetSoundFxGroup()->SetEnabled(false);
    }
    TWSession* Session() const { return TWFacade::Get()->GetCurrentSession(); }
    // The commands of a list's rows in order (0 for an element that is no selection).
    static std::vector<int32_t> RowCommands(const Scroller* list) {
        std::vector<int32_t> commands;
        for (int32_t i = 0; list != nullptr && i < list->GetNumElements(); ++i) {
            const auto* row = dynamic_cast<const Selection*>(list->GetElementAt(i));
            commands.push_back(row != nullptr ? row->GetCommand() : 0);
        }
        return commands;
    }
    // The built-in song whose files start with `file`, or -1.
    static int32_t SongId(const char* file) {
        for (int32_t id = 0; id < 256; ++id) {
            const Song* song = SongManager::Get()->GetSong(id);
            if (song != nullptr && Utf8(song->GetSongFileName()) == file) {
                return id;
            }
        }
        return -1;
    }
    // A quick play session on the song, the song list built.
    void StartQuickPlay(int32_t song = -1) {
        TWFacade::Get()->SetCurrentSession(TWTypes::kQuickPlay);
        if (!SongManager::Get()->HasSongListBeenInitialized()) {
            SongManager::Get()->UpdateSongList();
        }
        Session()->SetSongId(song >= 0 ? song : SongId("harbourlights"));
    }

    // The tour's model, as the tour screens build it (once: the facade keeps its cities).
    void BuildTour() {
        if (!SongManager::Get()->HasSongListBeenInitialized()) {
            SongManager::Get()->UpdateSongList();
        }
        if (TWFacade::Get()->GetCircuitContext().GetCityCount() > 0) {
            return;
        }
        GameLibrary* library = GameLibrary::Get();
        const bool mode = library->SetImmediateLoadModeEnabled(true);
        CircuitResource resource;
        resource.Load();
        ASSERT_TRUE(resource.IsLoaded());
        ASSERT_TRUE(TWFacade::Get()->Initialize(resource));
        resource.Unload();
        library->SetImmediateLoadModeEnabled(mode);
    }
    // A song of the session kind for the game server just played on the bass, passed or
    // failed.
    void PlayedMultiPlayersSong(int32_t kind, bool passed) {
        TWFacade::Get()->SetCurrentSession(kind);
        if (!SongManager::Get()->HasSongListBeenInitialized()) {
            SongManager::Get()->UpdateSongList();
        }
        Session()->SetSongId(SongId("harbourlights"));
        Session()->SetInstrument(TWTypes::kBass);
        Session()->SetDifficulty(TWTypes::kHard);
        TWScore& score = *Session()->GetScore();
        score.Reset();
        score.SetSongSucceeded(passed);
        score.SetPoints(passed ? 31000 : 0);
        score.SetStars(passed ? 4 : 0);
        score.SetGemSuccessPercent(90);
        score.SetMaxStreak(77);
        score.SetSongDurationCompletePercent(61);
    }

    static constexpr int32_t kMainMenu = SceneFactory::kMainMenuSceneId;
    static constexpr int32_t kSongList = 29;
    static constexpr int32_t kMusicianSelect = 30;
    static constexpr int32_t kPause = 39;
    static constexpr int32_t kLoading = 62;
    static constexpr int32_t kQuickPlayResults = 43;
    static constexpr int32_t kTourResults = 40;
    static constexpr int32_t kGameScene = 82;

    Screens screens;
    Display display;
    std::vector<int32_t> shown;
};

} // namespace playroad
