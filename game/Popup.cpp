/*
 * Clears a description back to the member defaults, so the shared request popup can be reused.
 */
#include "game/Popup.h"

void Popup::Reset() {
    message = String();
    type = 0;
    isVolatile = false;
    soundEnabled = true;
    commandWhenHidden = 0;
    commandWhenShown = 0;
    selectCommand = 0;
    clearCommand = 0;
    selectEnabled = false;
    clearEnabled = false;
    choiceTextIds.clear();
    choiceCommands.clear();
}
