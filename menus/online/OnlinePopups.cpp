/*
 * Builds the shared online popups by filling a stack PopupBuilder and calling Build.
 */
#include "menus/online/OnlinePopups.h"

#include "game/CommandIds.h"
#include "game/popups/PopupBuilder.h"

namespace onlinepopups {

void ShowMessage(const String* text) {
    PopupBuilder popup;
    popup.text = text;
    popup.selectEnabled = true;
    popup.selectCommand = CommandIds::cmdSelectAndHidePopup;
    popup.AddProperty(PopupBuilder::kVolatile);
    popup.Build();
}

void ShowPrompt(const String* text, int32_t type, int32_t count, const int32_t* labels,
                const int32_t* commands, bool isVolatile) {
    PopupBuilder popup;
    popup.text = text;
    popup.type = type;
    popup.choiceCount = count;
    popup.choiceTextIds = labels;
    popup.choiceCommands = commands;
    // Prompts stay non-volatile unless asked, whereas ShowMessage always adds the volatile
    // property.
    if (isVolatile) {
        popup.AddProperty(PopupBuilder::kVolatile);
    }
    popup.Build();
}

} // namespace onlinepopups
