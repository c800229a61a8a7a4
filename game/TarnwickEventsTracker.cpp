/*
 * Routes the game's usage events to an installed EventTracker, or to a function-local
 * RecordingEventTracker while none is installed. Init configures the tracker from the settings'
 * opt-in. Each logged event gets a priority class from a table of id ranges. Terminate logs the
 * exit event before the tracker stops, and ApplicationLaunched checks for that event to tell
 * whether the previous run ended through Terminate. The string helpers turn small indices into
 * fixed English labels for event values.
 */
#include "game/TarnwickEventsTracker.h"

#include "game/DeviceServices.h"
#include "game/FileManager.h"
#include "game/RecordingEventTracker.h"
#include "game/Settings.h"

namespace {

// Not owned; set by SetFrameworkTracker and read by GetFrameworkTracker on every call.
EventTracker* gInstalledTracker = nullptr;

struct IdRange {
    int32_t first;
    int32_t last;
    int32_t priorityClass;
};

// Searched in order, and the first range that contains an id wins; an id outside every range gets
// -1.
constexpr IdRange kClasses[] = {
    {121, 121, 1},     {141, 160, 1},     {10000, 10000, 1}, {30000, 30002, 1}, {30008, 30008, 1},
    {40000, 40000, 1}, {40002, 40004, 1}, {10001, 10003, 2}, {30009, 30009, 2}, {50002, 50002, 2},
    {50005, 50005, 2}, {50007, 50007, 2}, {20000, 20001, 3}, {30010, 30010, 3}, {50012, 50012, 3},
};

// A negative index, or one past the list, gives an empty String instead of reading outside the
// list.
String Pick(int32_t value, std::initializer_list<const char16_t*> texts) {
    if (value < 0 || value >= static_cast<int32_t>(texts.size())) {
        return String();
    }
    return String(texts.begin()[value]);
}

} // namespace

void TarnwickEventsTracker::SetFrameworkTracker(EventTracker* tracker) {
    gInstalledTracker = tracker;
}

EventTracker& TarnwickEventsTracker::GetFrameworkTracker() {
    // Built on first use and kept for the program's life, so the reference stays usable when a
    // tracker is later installed or removed.
    static RecordingEventTracker standIn;
    return gInstalledTracker != nullptr ? *gInstalledTracker : standIn;
}

void TarnwickEventsTracker::Init() {
    const Settings* settings = Settings::Get();
    // With no settings, tracking is on.
    const bool enabled = settings == nullptr || settings->IsEventsTrackingEnabled();
    GetFrameworkTracker().ConfigureParameters(enabled, kEventCapacity, kCounterTableSize, true,
                                              true, kSendPeriodMs);
}

void TarnwickEventsTracker::ApplicationLaunched() {
    const String none;
    const FileManager* files = FileManager::Get();
    const FileHandler* file = files != nullptr ? files->GetGameFile() : nullptr;
    if (file == nullptr) {
        LogEvent(kLaunchNoSave, -1, none, -1, none);
    } else {
        switch (file->GetReadState()) {
        case FileHandler::kValid:
            // If the last stored event is not the exit event, the previous run did not reach
            // Terminate, so this is logged before the valid-save event.
            if (!GetFrameworkTracker().IsLastEventLoggedOfType(kApplicationExit)) {
                LogEvent(kLaunchAfterUnfinishedRun, -1, none, -1, none);
            }
            LogEvent(kLaunchValidSave, -1, none, -1, none);
            break;
        case FileHandler::kDamaged:
            LogEvent(kLaunchDamagedSave, -1, none, -1, none);
            break;
        default: // never read, missing or unreadable
            LogEvent(kLaunchNoSave, -1, none, -1, none);
            break;
        }
    }
    DeviceServices* device = DeviceServices::Get();
    if (device->IsPushNotificationSupported() && device->GetIconBadgeNumber() > 0) {
        LogEvent(kLaunchWithBadge, -1, none, -1, none);
    }
}

void TarnwickEventsTracker::LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                                     const String& value2) {
    GetFrameworkTracker().LogEvent(id, key1, value1, key2, value2, GetPriorityClass(id), false);
}

void TarnwickEventsTracker::SendEventsToServer() {
    GetFrameworkTracker().SendEventsToServer();
}

void TarnwickEventsTracker::Terminate() {
    // Logged before the tracker terminates, so it is the last stored event that the next launch
    // looks for.
    LogEvent(kApplicationExit, -1, String(), -1, String());
    GetFrameworkTracker().Terminate();
}

int32_t TarnwickEventsTracker::GetPriorityClass(int32_t id) {
    for (const IdRange& range : kClasses) {
        if (id >= range.first && id <= range.last) {
            return range.priorityClass;
        }
    }
    return -1;
}

String TarnwickEventsTracker::GetEventStartModeString(int32_t mode) {
    return Pick(mode, {u"Quick Play", u"Solo Tour", u"Online Play", u"Live Multiplayer"});
}

String TarnwickEventsTracker::GetEventStartConditionString(int32_t condition) {
    return Pick(condition, {u"Normal", u"Restart"});
}

String TarnwickEventsTracker::GetEventInstrumentString(int32_t instrument) {
    return Pick(instrument, {u"Guitar", u"Bass", u"Drums", u"Vocals"});
}

String TarnwickEventsTracker::GetEventDifficultyString(int32_t difficulty) {
    return Pick(difficulty, {u"Easy", u"Medium", u"Hard"});
}
