#pragma once

#include <cstdint>

#include "framework/Installable.h"

class String;

// What the game facade, the sessions and the solo tour need of the game above them: the
// online profile's fans, the usage-event log, and reading the tour's progress from its save
// segment (which hands the segment back to TWFacade::Read). The game application installs its
// link while it lives; the built-in link answers no fans, drops events and reads nothing, so
// the tour keeps what its data gave it. Main thread only.
class FacadeGameLink : public Installable<FacadeGameLink> {
public:
    virtual ~FacadeGameLink() = default;

    virtual int32_t GetOnlineFans() const { return 0; }
    virtual void LogEvent(int32_t id, int32_t key1, const String& value1, int32_t key2,
                          const String& value2) {
        (void)id, (void)key1, (void)value1, (void)key2, (void)value2;
    }
    virtual void ReadTourProgress() {}
};
