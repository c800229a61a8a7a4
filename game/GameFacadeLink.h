#pragma once

#include "songs/FacadeGameLink.h"

// The game's answers to the game facade, the sessions and the solo tour: the online
// profile's fans, the usage-event tracker, and the save store's tour segment (6). The game
// application installs one while it lives. Each answer falls back to the neutral one while the
// manager behind it does not exist.
class GameFacadeLink : public FacadeGameLink {
public:
    int32_t GetOnlineFans() const override;
    void LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                  const String& value2) override;
    void ReadTourProgress() override;
};
