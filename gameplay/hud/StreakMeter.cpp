#include "gameplay/hud/StreakMeter.h"

#include "songs/TWTypes.h"

void StreakMeter::OnEvent(int32_t id, int32_t parameter, bool) {
    switch (id) {
    case TWTypes::kMsgMultiplierIncreased:
    case TWTypes::kMsgMultiplierReset:
    case TWTypes::kMsgMaxMultiplierReached:
    case TWTypes::kMsgOverdriveMultiplierOn:
    case TWTypes::kMsgOverdriveMultiplierOff:
        mMultiplier = parameter;
        break;
    case TWTypes::kMsgStreakDigit:
        mStreakLight = parameter;
        break;
    case TWTypes::kMsgStreakMeterReset:
    case TWTypes::kMsgStreakDigitsCleared:
        mStreakLight = -1;
        break;
    default:
        break;
    }
}
