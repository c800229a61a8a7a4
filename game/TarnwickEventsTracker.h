#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"

class EventTracker;

// The game's layer over the usage-event tracker: it configures the tracker from the player's
// opt-in, gives every event id its priority class, supplies the texts that describe a song
// start, and logs the launch and exit events. It holds no data of its own.
//
// Events go to the installed tracker (SetFrameworkTracker); until one is installed they go to
// the recording stand-in of this build (GetFrameworkTracker answers it).
//
// Launch events (ApplicationLaunched), from the save file that was loaded: a valid file logs
// 20001 when the tracker's last stored event is not the exit event 20000, then 10000; no file
// (or an unreadable one) logs 10002; a damaged file (wrong magic, cut short, a bad text
// count) logs 10003; then 10001 when the device services support push notifications and the
// application's badge is above 0. Every launch event carries -1 and empty texts.
//
// The one live instance is reached through Get(). Main thread only.
class TarnwickEventsTracker : public SingleInstance<TarnwickEventsTracker> {
public:
    enum TarnwickEvents : int32_t {
        kSongStarted = 121,
        kGameStartMode = 141,
        kGameSongId = 142,
        kGameInstrument = 143,
        kGameDifficulty = 144,
        kResultPoints = 145,
        kResultStars = 146,
        kResultGemSuccess = 147,
        kResultLongestStreak = 148,
        kAchievementObtained = 149,
        kProgressionObtained = 150,
        kLaunchValidSave = 10000,
        kLaunchWithBadge = 10001,
        kLaunchNoSave = 10002,
        kLaunchDamagedSave = 10003,
        kApplicationExit = 20000,
        kLaunchAfterUnfinishedRun = 20001,
    };
    enum TarnwickStartMode : int32_t {
        kQuickPlayMode = 0,
        kSoloTourMode = 1,
        kOnlinePlayMode = 2,
        kLiveMultiplayerMode = 3,
    };
    enum TarnwickStartCondition : int32_t { kNormalStart = 0, kRestartStart = 1 };

    // The tracker's parameters besides the opt-in.
    static constexpr int32_t kEventCapacity = 28;
    static constexpr int32_t kCounterTableSize = 100;
    static constexpr int32_t kSendPeriodMs = 36000;

    TarnwickEventsTracker() = default;
    virtual ~TarnwickEventsTracker() = default;

    // Not owned; null goes back to the recording stand-in.
    static void SetFrameworkTracker(EventTracker* tracker);
    static EventTracker& GetFrameworkTracker();

    // Configures the tracker: the settings' opt-in (on without settings), 28, 100, true,
    // true, 36000 ms.
    void Init();
    void ApplicationLaunched();
    void LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                  const String& value2);
    void SendEventsToServer();
    // Logs the exit event, then has the tracker store its events.
    void Terminate();

    // 1, 2 or 3 for the listed ids, -1 for every other id.
    static int32_t GetPriorityClass(int32_t id);
    static String GetEventStartModeString(int32_t mode);
    static String GetEventStartConditionString(int32_t condition);
    static String GetEventInstrumentString(int32_t instrument);
    static String GetEventDifficultyString(int32_t difficulty);
};
