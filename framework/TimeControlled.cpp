/*
 * Gives the time-driven base class its class record and empty OnTime and ControlValue hooks. The
 * registration helpers forward to the global time system and do nothing, or report false, when
 * there is none.
 */
#include "framework/TimeControlled.h"

#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"

ClassRecord const* TimeControlled::AsClass() {
    // The root record has no parent class.
    return LinkClass(kTypeId, nullptr);
}

ClassRecord const* TimeControlled::GetClass() const {
    return AsClass();
}

void TimeControlled::OnTime(int32_t, int32_t) {}

void TimeControlled::ControlValue(int, bool, Controller*) {}

void TimeControlled::RegisterInGlobalTime() const {
    if (TimeSystem* root = GetGlobalTime()) {
        root->Register(this);
    }
}

void TimeControlled::UnRegisterInGlobalTime() const {
    if (TimeSystem* root = GetGlobalTime()) {
        root->UnRegister(this);
    }
}

bool TimeControlled::IsRegisteredInGlobalTime() const {
    TimeSystem* root = GetGlobalTime();
    return root != nullptr && root->IsRegistered(this);
}
