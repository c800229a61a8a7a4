/*
 * Relays each tick and message to the attached controller, answering 0 for messages when none is
 * attached.
 */
#include "game/Controllable.h"

#include "game/BaseController.h"

void Controllable::OnTime(int32_t total, int32_t elapsed) {
    if (mController != nullptr) {
        mController->OnTime(total, elapsed);
    }
}

int32_t Controllable::OnMsg(Component* sender, int32_t id, int32_t param) {
    return mController != nullptr ? mController->OnMsg(sender, id, param) : 0;
}
