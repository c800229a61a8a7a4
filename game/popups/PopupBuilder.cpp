/*
 * Turns the builder's fields into one popup and queues it: the kind is chosen first, then every
 * field is written to the popup, defaults included, and the popup goes to the manager, or is freed
 * at once when no manager exists.
 */
#include "game/popups/PopupBuilder.h"

#include "game/popups/MessagePopup.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "game/popups/RequestPopup.h"
#include "game/popups/StarTutorialPopup.h"

void PopupBuilder::Build() const {
    Popup* popup = nullptr;
    if (choiceCount > 0) {
        auto* prompt = new PromptPopup(choiceCount, choiceTextIds, choiceCommands);
        prompt->SetString(text);
        popup = prompt;
    } else {
        MessagePopup* message = nullptr;
        // With the request property but no request popup in existence, the choice falls through to
        // the star-tutorial check and then to a plain message.
        if ((properties & kRequest) != 0 && RequestPopup::Get() != nullptr) {
            message = RequestPopup::Get();
        } else if ((properties & kStarTutorial) != 0) {
            message = new StarTutorialPopup();
        } else {
            message = new MessagePopup();
        }
        message->SetString(text);
        popup = message;
    }
    popup->SetSoundEnabled(soundEnabled);
    popup->SetType(type);
    popup->SetVolatile((properties & kVolatile) != 0);
    popup->SetCommandWhenHidden(commandWhenHidden);
    popup->SetCommandWhenShown(commandWhenShown);
    popup->SetSelectCommand(selectCommand);
    popup->SetClearCommand(clearCommand);
    popup->SetSelectEnabled(selectEnabled);
    popup->SetClearEnabled(clearEnabled);
    if (PopupManager* manager = PopupManager::Get()) {
        manager->AddPopup(popup);
    } else {
        PopupManager::FreePopup(popup);
    }
}
