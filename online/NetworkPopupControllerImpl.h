#pragma once

#include <cstdint>

#include "game/popups/NetworkPopupController.h"

class Popup;
class String;

// The working network result controller: turns the command id of every network outcome (a
// request going out, a reply, an error, a time-out, a social-network step) into what the player
// sees. For each command it closes the popup on screen (the game's command 94), queues a
// waiting, message or choice popup, makes the next screen the closing command of the popup on
// screen, or starts a follow-up request. The command id alone decides; the current scene is
// never looked at. Commands it does not know return false and change nothing.
//
// Its only state is the request command of the last waiting popup it opened; a retry (171)
// shows that waiting popup again with the plain cancel command (163), and shows nothing when
// no request was remembered.
//
// Texts are entries of the preloaded popup-text package; the login result message is entry 17
// followed by the login details of the online profile. Main thread only.
class NetworkPopupControllerImpl : public NetworkPopupController {
public:
    NetworkPopupControllerImpl() = default;
    ~NetworkPopupControllerImpl() override = default;

    bool OnCommand(int32_t command) override;

    // Appends the login details of a login result (176 to 179) to a text; nothing for any other
    // command.
    void AddLoginStringContent(int32_t command, String& text) const;
    // " <user name>!".
    void AddUserNameString(String& text) const;
    // A line break and popup text 39 whose first "[x]" becomes the fans gained. Only this piece
    // is searched, so a "[x]" in the user name stays as typed.
    void AddFansString(String& text) const;
    // A line break, the new-invitation count, a space and popup text 41 (one or none) or 40.
    void AddInviteString(String& text) const;

    // The request command of the last waiting popup opened, 0 for none.
    int32_t GetLastRequestCommand() const { return mLastRequest; }

    // The popup on screen: the active popup, else the next one waiting (about to be shown);
    // null when there is none or no popup manager.
    static Popup* Current();

private:
    // Closes the popup on screen.
    static void Close();
    // Makes a command the hide command of the popup on screen, when there is one.
    static void SetClosingCommand(int32_t command);
    // The waiting popup of a request command with its cancel command.
    static void ShowWaiting(int32_t request, int32_t cancel);
    static void ShowMessage(int32_t text, int32_t style, int32_t hideCommand, bool isVolatile);
    static void ShowChoice(int32_t text, int32_t style, int32_t first, int32_t second);
    // The connection errors: volatile, silent, closed by the select key.
    static void ShowConnectionError(int32_t text);
    void ShowLoginResult(int32_t command) const;
    // Remembers a request and opens its waiting popup.
    void Request(int32_t request, int32_t cancel);

    int32_t mLastRequest = 0;
};
