/*
 * Keeps the installed time-tree root in one global pointer, null until set.
 */
#include "framework/GlobalTime.h"

namespace {
TimeSystem* gGlobalTime = nullptr;
}

TimeSystem* GetGlobalTime() {
    return gGlobalTime;
}

void SetGlobalTime(TimeSystem* root) {
    gGlobalTime = root;
}
