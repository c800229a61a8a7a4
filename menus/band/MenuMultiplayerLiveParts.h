#pragma once

#include <cstdint>

class Sprite;
class String;
class Text;

// What the band screens share: their popups, the animated "searching" caption and the
// device picture. Main thread only.
namespace MenuMultiplayerLiveParts {

// The popups of the band screens (texts of the application shared package).
enum class Popup : int32_t {
    kSystemTooOld,          // select closes it
    kConnecting,            // a request popup; clear (94) cancels the connecting
    kLinkNotAvailable,      // closing it returns to the main menu
    kConnectionFailed,      // the game list: closing it keeps the list
    kConnectionFailedLobby, // the lobby: closing it returns to the main menu
    kOlderProtocol,         // closing it starts the band (13)
    kConnectionLost,        // the game list, the band's leader lost: closing it keeps the list
    kBandFull,              // the game list, turned away by a full band: closing it keeps the list
};
void ShowPopup(Popup popup);

// A new caption: `base` followed by nothing, ".", ".." or "..." for the states 0 to 3.
String* CreateSearchingString(const String* base, int32_t state);
// The text takes the width of the three-dot caption in its font and is centred on the
// 320-pixel screen at its own height (width 0 at x 160 when the caption is empty); it shows
// nothing until the first ellipsis step.
void CentreSearchingText(Text* text, const String* base);
// Adds the elapsed time to the timer; every 300 ms the state steps (mod 4). True when it
// stepped.
bool StepEllipsis(int32_t& timer, int32_t& state, int32_t elapsed);

// Whether the machine is one of the first-generation devices ("iPod1,1", "iPhone1,1").
bool IsFirstGenerationDevice();
// Whether the device's system version is at least the dotted version.
bool IsSystemVersionAtLeast(const char* version);
// Shows the picture of this kind of device and hides the other.
void ShowDevicePicture(Sprite* other, Sprite* firstGeneration);

} // namespace MenuMultiplayerLiveParts
