/*
 * Forwards the facade's three questions to the game managers, looking each one up through its
 * Get() on every call, so a manager created or released later is picked up; a missing manager
 * gives 0 fans or no action.
 */
#include "game/GameFacadeLink.h"

#include "game/FileManager.h"
#include "game/NetworkProfile.h"
#include "game/TarnwickEventsTracker.h"

int32_t GameFacadeLink::GetOnlineFans() const {
    const NetworkProfile* profile = NetworkProfile::Get();
    return profile != nullptr ? profile->GetTotalFans() : 0;
}

void GameFacadeLink::LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                              const String& value2) {
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->LogEvent(id, key1, value1, key2, value2);
    }
}

void GameFacadeLink::ReadTourProgress() {
    if (FileManager* files = FileManager::Get()) {
        files->ReadObject(FileManager::kFacade);
    }
}
