/*
 * Builds and tears down the game-wide registry. Every manager is created in one fixed order in the
 * constructor, and the destructor releases them after the media player, scenes, transitions,
 * hourglass, tracker and cheat controller are stopped. Created and Release wrap each step, so an
 * optional observer, shared by all instances through a file-level pointer, hears the name of each
 * object made or released and of each stop step. Objects from GameManagerFactory may be null;
 * those are neither reported nor released. The developer cheats' digit codes come from the
 * application's properties, with the table's defaults when a setting is missing or malformed.
 */
#include "game/GameAppImpl.h"

#include <vector>

#include "application/Application.h"
#include "audio/SoundManager.h"
#include "framework/KeyManager.h"
#include "framework/LanguageManager.h"
#include "framework/ObjectManager.h"
#include "framework/TimeControlled.h"
#include "game/BootAppProcess.h"
#include "game/Cheat.h"
#include "game/CheatActivationController.h"
#include "game/CheatContainer.h"
#include "game/Cheats.h"
#include "game/CircuitInbox.h"
#include "game/FConstantsManager.h"
#include "game/FacebookManager.h"
#include "game/FileManager.h"
#include "game/GameCommandHandler.h"
#include "game/GameManagerFactory.h"
#include "game/InputMapper.h"
#include "game/LeaderboardResult.h"
#include "game/NetworkProfile.h"
#include "game/ParticleGenerator.h"
#include "game/Rewards.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TWDRXClient.h"
#include "game/TWNetworkGameState.h"
#include "game/TarnwickEventsTracker.h"
#include "game/TutorialManager.h"
#include "game/popups/NetworkPopupController.h"
#include "game/popups/PopupManager.h"
#include "game/popups/RequestPopup.h"
#include "game/widgets/Hourglass.h"
#include "songs/GameLibrary.h"
#include "songs/GameModel.h"
#include "songs/MediaPlayer.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"

namespace {

// Shared by every GameAppImpl and set through SetObserver; null means nothing is reported.
GameAppImpl::Observer* gObserver = nullptr;

// A digit code of the developer cheats: the setting (a key of config.txt) that holds it, its
// default digits and the number of digits it must have.
struct DigitCode {
    const char16_t* setting;
    const char* defaultDigits;
    int32_t length;
};

// The sequence handed to CheatActivationController::Initialize: its config key, default digits and
// required length.
constexpr DigitCode kEntrySequence = {u"CheatEntrySequence", "1379", 4};

struct CheatCode {
    int32_t id;
    DigitCode code;
    // The number of parameter digits the cheat takes: 2 for the language cheat, 0 for the others.
    int32_t paramLength;
};

// Each entry becomes one cheat in InitializeCheats; a setting may change a code's digits but never
// their count.
constexpr CheatCode kCheatCodes[] = {
    {Cheat::kLanguage, {u"CheatCodeLanguage", "5263", 4}, 2},
    {Cheat::kAutoPlay, {u"CheatCodeAutoPlay", "2886", 4}, 0},
    {Cheat::kUnlockAllSongs, {u"CheatCodeUnlockAllSongs", "786", 3}, 0},
    {Cheat::kCompleteCircuit, {u"CheatCodeCompleteTour", "248", 3}, 0},
    {Cheat::kTipViewer, {u"CheatCodeTipViewer", "847", 3}, 0},
};

// The digit keys of a code: the setting's digits when it holds exactly `length` digits (spaces
// around them ignored), the default digits otherwise.
std::vector<int32_t> ReadDigitCode(const DigitCode& code) {
    String value = Application::GetPropertyValue(String(code.setting));
    value.Trim();
    std::vector<int32_t> keys;
    // For example, a setting of " 2468 " trims to four digits and gives the keys kDigit0+2, +4,
    // +6, +8; "24a8" or "246" both fail and give the default digits.
    bool valid = value.GetLength() == code.length;
    for (int32_t i = 0; valid && i < code.length; ++i) {
        const char16_t c = value.GetCharAt(i);
        valid = c >= u'0' && c <= u'9';
        // The key is pushed before the loop test sees the failed check, so an invalid character
        // also adds a key; the clear below drops it.
        keys.push_back(Key::kDigit0 + (c - u'0'));
    }
    if (!valid) {
        keys.clear();
        for (int32_t i = 0; i < code.length; ++i) {
            // Each default character is turned into a key the same way, as an offset from kDigit0,
            // which relies on the digit keys being consecutive.
            keys.push_back(Key::kDigit0 + (code.defaultDigits[i] - '0'));
        }
    }
    return keys;
}

} // namespace

void GameAppImpl::SetObserver(Observer* observer) {
    gObserver = observer;
}

// Stores the object even when it is null, so the field always holds the factory's answer; only a
// non-null object is reported. The object is returned so the caller can test it.
template <class T> T* GameAppImpl::Created(T*& field, T* object, const char* name) {
    field = object;
    if (object != nullptr && gObserver != nullptr) {
        gObserver->OnCreated(name);
    }
    return object;
}

// A null field is skipped, neither reported nor released, so objects the factory did not make are
// passed over.
template <class T> void GameAppImpl::Release(T*& field, const char* name) {
    if (field == nullptr) {
        return;
    }
    if (gObserver != nullptr) {
        gObserver->OnReleased(name);
    }
    SafeRelease(field);
}

// Reports the name of a stop step before the step runs.
void GameAppImpl::ShutDown(const char* step) {
    if (gObserver != nullptr) {
        gObserver->OnShutDown(step);
    }
}

GameAppImpl::GameAppImpl() {
    // The facade link is installed before any manager is made; the destructor removes it only when
    // it is still this one.
    FacadeGameLink::Install(&mFacadeLink);
    GameManagerFactory* factory = GameManagerFactory::Get();
    Created(mLanguageManager, new LanguageManager(), "LanguageManager");
    Created(mMediaPlayer, new MediaPlayer(), "MediaPlayer");
    Created(mSettings, new Settings(), "Settings");
    Created(mStatistics, new Statistics(), "Statistics");
    Created(mGameLibrary, new GameLibrary(), "GameLibrary");
    Created(mHourglass, new Hourglass(), "Hourglass");
    Created(mFileManager, new FileManager(), "FileManager");
    Created(mBootProcess, new BootAppProcess(), "BootAppProcess");
    Created(mGameModel, new GameModel(), "GameModel");
    Created(mInputMapper, new InputMapper(), "InputMapper");
    Created(mTransitions, new SceneTransitionController(), "SceneTransitionController");
    Created(mSceneStack, new SceneStack(), "SceneStack");
    Created(mCommandHandler, new GameCommandHandler(), "GameCommandHandler");
    // Factory objects such as this one may be null, and every later use of them is checked.
    Created(mParticles, factory->NewParticleGenerator(), "ParticleGenerator");
    Created(mPopupManager, new PopupManager(), "PopupManager");
    Created(mRequestPopup, new RequestPopup(), "RequestPopup");
    Created(mTutorials, new TutorialManager(), "TutorialManager");
    Created(mLeaderboardResult, new LeaderboardResult(), "LeaderboardResult");
    Created(mSocial, factory->NewFacebookManager(), "FacebookManager");
    Created(mRewards, new Rewards(), "Rewards");
    // Needs the transition controller and the scene stack, so it must follow their creation.
    mCommandHandler->Initialize(mTransitions, mSceneStack);
    Created(mCheatContainer, new CheatContainer(), "CheatContainer");
    Created(mCheatActivation, new CheatActivationController(), "CheatActivationController");
    const std::vector<int32_t> sequence = ReadDigitCode(kEntrySequence);
    mCheatActivation->Initialize(sequence.data(), static_cast<int32_t>(sequence.size()));
    InitializeCheats();
    Created(mGameServer, factory->NewDRXClient(), "TWDRXClient");
    // Made with the game server client; it joins the global time only when the factory made it,
    // matching the check in the destructor.
    if (Created(mHTTPEngine, factory->NewHTTPEngine(mGameServer), "HTTPEngine") != nullptr) {
        mHTTPEngine->RegisterInGlobalTime();
    }
    Created(mNetworkProfile, factory->NewNetworkProfile(), "NetworkProfile");
    Created(mInbox, factory->NewCircuitInbox(), "CircuitInbox");
    Created(mNetworkPopups, factory->NewNetworkPopupController(), "NetworkPopupController");
    Created(mConstants, new FConstantsManager(), "FConstantsManager");
    Created(mFacade, new TWFacade(), "TWFacade");
    Created(mSongManager, new SongManager(), "SongManager");
    Created(mTracker, new TarnwickEventsTracker(), "TarnwickEventsTracker");
    // Mixing is set only when a sound manager exists.
    if (SoundManager* sound = SoundManager::Peek()) {
        sound->SetMixingFlag(true);
    }
    Created(mBand, factory->NewNetworkGameState(), "TWNetworkGameState");
}

GameAppImpl::~GameAppImpl() {
    // All stop steps run before the first release.
    ShutDown("MediaPlayer::Terminate");
    mMediaPlayer->Terminate();
    ShutDown("SceneStack::PopAll");
    mSceneStack->PopAll();
    ShutDown("SceneTransitionController::Terminate");
    mTransitions->Terminate();
    ShutDown("Hourglass::Unload");
    mHourglass->Unload();
    ShutDown("TarnwickEventsTracker::Terminate");
    mTracker->Terminate();
    ShutDown("CheatActivationController::Terminate");
    mCheatActivation->Terminate();

    Release(mTracker, "TarnwickEventsTracker");
    Release(mSceneStack, "SceneStack");
    Release(mTransitions, "SceneTransitionController");
    Release(mCommandHandler, "GameCommandHandler");
    Release(mInputMapper, "InputMapper");
    Release(mGameModel, "GameModel");
    Release(mBootProcess, "BootAppProcess");
    Release(mFileManager, "FileManager");
    Release(mHourglass, "Hourglass");
    Release(mPopupManager, "PopupManager");
    // Unloaded before its release.
    mRequestPopup->Unload();
    Release(mRequestPopup, "RequestPopup");
    Release(mTutorials, "TutorialManager");
    Release(mGameLibrary, "GameLibrary");
    Release(mStatistics, "Statistics");
    Release(mSettings, "Settings");
    Release(mMediaPlayer, "MediaPlayer");
    Release(mParticles, "ParticleGenerator");
    Release(mLeaderboardResult, "LeaderboardResult");
    Release(mSocial, "FacebookManager");
    Release(mRewards, "Rewards");
    Release(mLanguageManager, "LanguageManager");
    Release(mCheatActivation, "CheatActivationController");
    Release(mCheatContainer, "CheatContainer");
    Release(mInbox, "CircuitInbox");
    Release(mGameServer, "TWDRXClient");
    Release(mNetworkProfile, "NetworkProfile");
    if (mHTTPEngine != nullptr) {
        // Leaves the global time before its release, so no tick reaches a freed engine.
        mHTTPEngine->UnRegisterInGlobalTime();
    }
    Release(mHTTPEngine, "HTTPEngine");
    Release(mNetworkPopups, "NetworkPopupController");
    Release(mConstants, "FConstantsManager");
    if (mBand != nullptr) {
        // Terminated only when the factory made one.
        mBand->Terminate();
    }
    Release(mBand, "TWNetworkGameState");
    Release(mFacade, "TWFacade");
    mSongManager->Unload();
    Release(mSongManager, "SongManager");
    // Removed only when it is still this registry's link, so a link installed by another is left
    // in place.
    if (FacadeGameLink::Get() == &mFacadeLink) {
        FacadeGameLink::Install(nullptr);
    }
}

void GameAppImpl::InitializeCheats() {
    // One cheat per table entry: made by NewCheat from its id, given its keys and parameter
    // length, then added to the container.
    for (const CheatCode& c : kCheatCodes) {
        const std::vector<int32_t> keys = ReadDigitCode(c.code);
        Cheat* cheat = NewCheat(c.id);
        cheat->Initialize(c.id, keys.data(), static_cast<int32_t>(keys.size()), c.paramLength);
        mCheatContainer->AddCheat(cheat);
    }
}

void GameAppImpl::ReleaseBootProcess() {
    Release(mBootProcess, "BootAppProcess");
}

void GameAppImpl::Reset() {
    // The current file's segments are marked not valid before each record resets.
    mFileManager->ResetSegmentStream();
    mSettings->Reset();
    mStatistics->Reset();
    mRewards->Reset();
    mFacade->Reset();
    mGameModel->Reset();
    mTutorials->Reset();
    mLeaderboardResult->Reset();
}
