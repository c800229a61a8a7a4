/*
 * Turns a builder's settings into a popup and hands it to the popup manager.
 */
#include "game/PopupBuilder.h"

#include "game/PopupManager.h"
#include "game/RequestPopup.h"

void PopupBuilder::Build() const {
    Popup* popup = nullptr;
    // A request without choices reuses the shared request popup, reset first. Prompts and all
    // other popups are made new.
    if (choiceCount <= 0 && (properties & kRequest) != 0 && RequestPopup::Get() != nullptr) {
        popup = RequestPopup::Get();
        popup->Reset();
    } else {
        popup = new Popup();
    }
    if (text != nullptr) {
        popup->message.Assign(*text);
    }
    popup->soundEnabled = soundEnabled;
    popup->type = type;
    popup->isVolatile = (properties & kVolatile) != 0;
    popup->commandWhenHidden = commandWhenHidden;
    popup->commandWhenShown = commandWhenShown;
    popup->selectCommand = selectCommand;
    popup->clearCommand = clearCommand;
    popup->selectEnabled = selectEnabled;
    popup->clearEnabled = clearEnabled;
    for (int32_t i = 0; i < choiceCount; ++i) {
        // A missing array gives 0 for every choice. Otherwise choiceCount entries are read from
        // each array given.
        popup->choiceTextIds.push_back(choiceTextIds != nullptr ? choiceTextIds[i] : 0);
        popup->choiceCommands.push_back(choiceCommands != nullptr ? choiceCommands[i] : 0);
    }
    if (PopupManager* manager = PopupManager::Get()) {
        manager->AddPopup(popup);
    } else {
        // With no manager, FreePopup releases a new popup or resets the shared one.
        PopupManager::FreePopup(popup);
    }
}
