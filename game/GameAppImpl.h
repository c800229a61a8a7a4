#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "game/GameFacadeLink.h"
#include "game/GameSongLink.h"

class BootAppProcess;
class CheatActivationController;
class CheatContainer;
class CircuitInbox;
class FacebookManager;
class FConstantsManager;
class FileManager;
class GameCommandHandler;
class GameLibrary;
class GameModel;
class Hourglass;
class InputMapper;
class LanguageManager;
class LeaderboardResult;
class MediaPlayer;
class NetworkPopupController;
class NetworkProfile;
class ParticleGenerator;
class PopupManager;
class RequestPopup;
class Rewards;
class SceneStack;
class SceneTransitionController;
class Settings;
class SongManager;
class Statistics;
class TarnwickEventsTracker;
class TimeControlled;
class TutorialManager;
class TWDRXClient;
class TWFacade;
class TWNetworkGameState;

// The registry of every game-wide manager, owned by the game application. The constructor
// creates each manager once, in a fixed order (dependencies first: the language manager, the
// media player, the records, the game library, the loading indicator, the save store, the
// boot, ...; the managers of the layers above the game through the manager factory), and the
// destructor first shuts the running parts down (sounds, scenes, the loading indicator, the
// usage tracker, the cheat entry) and then releases every manager in its own fixed order.
// Each manager is reached through its class's Get(); the few without one through the
// accessors here. An observer, when one is set, is told of every step with the manager's
// class name, so the orders can be traced.
class GameAppImpl : public SingleInstance<GameAppImpl> {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void OnCreated(const char* name) = 0;
        // A shut-down call made before the releases ("MediaPlayer::Terminate", ...).
        virtual void OnShutDown(const char* step) = 0;
        virtual void OnReleased(const char* name) = 0;
    };
    // Not owned; null: none.
    static void SetObserver(Observer* observer);

    GameAppImpl();
    virtual ~GameAppImpl();
    GameAppImpl(const GameAppImpl&) = delete;
    GameAppImpl& operator=(const GameAppImpl&) = delete;

    // The five developer cheats with their codes (from the settings, or their defaults).
    void InitializeCheats();
    // The game reset: the save segments, then each record, in a fixed order.
    void Reset();

    BootAppProcess* GetBootProcess() const { return mBootProcess; }
    // Releases the boot once it has finished.
    void ReleaseBootProcess();
    SceneStack* GetSceneStack() const { return mSceneStack; }
    SceneTransitionController* GetSceneTransitionController() const { return mTransitions; }
    FConstantsManager* GetConstantsManager() const { return mConstants; }
    ParticleGenerator* GetParticleGenerator() const { return mParticles; }
    TimeControlled* GetHTTPEngine() const { return mHTTPEngine; }
    bool IsPushRegistered() const { return mPushRegistered; }
    void SetPushRegistered(bool registered) { mPushRegistered = registered; }

private:
    template <class T> T* Created(T*& field, T* object, const char* name);
    template <class T> void Release(T*& field, const char* name);
    static void ShutDown(const char* step);

    MediaPlayer* mMediaPlayer = nullptr;
    Settings* mSettings = nullptr;
    Statistics* mStatistics = nullptr;
    GameLibrary* mGameLibrary = nullptr;
    Hourglass* mHourglass = nullptr;
    BootAppProcess* mBootProcess = nullptr;
    GameModel* mGameModel = nullptr;
    FileManager* mFileManager = nullptr;
    InputMapper* mInputMapper = nullptr;
    GameCommandHandler* mCommandHandler = nullptr;
    SceneTransitionController* mTransitions = nullptr;
    SceneStack* mSceneStack = nullptr;
    Rewards* mRewards = nullptr;
    LanguageManager* mLanguageManager = nullptr;
    CheatContainer* mCheatContainer = nullptr;
    CheatActivationController* mCheatActivation = nullptr;
    TimeControlled* mHTTPEngine = nullptr;
    NetworkProfile* mNetworkProfile = nullptr;
    TWDRXClient* mGameServer = nullptr;
    CircuitInbox* mInbox = nullptr;
    NetworkPopupController* mNetworkPopups = nullptr;
    TarnwickEventsTracker* mTracker = nullptr;
    FConstantsManager* mConstants = nullptr;
    TWNetworkGameState* mBand = nullptr;
    TWFacade* mFacade = nullptr;
    SongManager* mSongManager = nullptr;
    ParticleGenerator* mParticles = nullptr;
    PopupManager* mPopupManager = nullptr;
    RequestPopup* mRequestPopup = nullptr;
    TutorialManager* mTutorials = nullptr;
    LeaderboardResult* mLeaderboardResult = nullptr;
    FacebookManager* mSocial = nullptr;
    // The catalogue's link to the game (the cheats), installed for the registry's lifetime.
    GameSongLink mSongLink;
    bool mPushRegistered = false;
    // Installed while the registry lives.
    GameFacadeLink mFacadeLink;
};
