/*
 * Holds helpers shared by the band screens. ShowPopup builds each popup from a fixed table indexed
 * by the Popup value. The caption helpers build, centre and animate the dotted searching text. The
 * device helpers read the machine and firmware strings from the peer medium, narrowed to ASCII, to
 * choose the picture and compare system versions.
 */
#include "menus/band/MenuMultiplayerLiveParts.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "framework/String.h"
#include "game/CommandIds.h"
#include "game/popups/PopupBuilder.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/Text.h"
#include "menus/store/PackageText.h"
#include "services/PeerMedium.h"
#include "songs/PackageIdsGenerated.h"

namespace MenuMultiplayerLiveParts {

namespace {

constexpr int32_t kScreenWidth = 320;
// Must equal MenuMultiplayerLiveLobby::kEllipsisStepMs for the caption to step at the rate the
// lobby declares.
constexpr int32_t kEllipsisStepMs = 300;

// One popup's settings. A zero select or clear command turns that key off. The rows of kPopups
// must stay in the order of Popup, since ShowPopup indexes the table by the enum's value.
struct PopupForm {
    int32_t text;
    int32_t selectCommand; // 0: the select key is off
    int32_t clearCommand;  // 0: the clear key is off
    int32_t commandWhenHidden;
    int32_t type;
    bool sound;
    bool request;
};

using C = CommandIds;

// In the order of Popup.
constexpr PopupForm kPopups[] = {
    {20, C::cmdSelectAndHidePopup, 0, 0, 1, false, false},
    {18, 0, C::cmdCancelAndHidePopup, 0, 0, false, true},
    {36, C::cmdSelectAndHidePopup, 0, C::cmdPopAllAndGotoMainMenu, 1, true, false},
    {19, C::cmdSelectAndHidePopup, 0, 0, 1, true, false},
    {19, C::cmdSelectAndHidePopup, 0, C::cmdPopAllAndGotoMainMenu, 1, true, false},
    {11, C::cmdSelectAndHidePopup, 0, C::cmdMultiplayerLiveLobbyReady, 1, true, false},
    {34, C::cmdSelectAndHidePopup, 0, 0, 1, true, false},
    {76, C::cmdSelectAndHidePopup, 0, 0, 1, true, false},
};

// The numbers of a dotted version; parsing stops at the first part without a leading digit.
std::vector<long> VersionParts(const std::string& text) {
    // Example: "4.2.1" gives {4, 2, 1}. "3.1b" gives {3, 1}, because the 'b' ends the second
    // number. "4..1" gives {4}, and an empty text gives {}.
    std::vector<long> parts;
    const char* p = text.c_str();
    while (*p >= '0' && *p <= '9') {
        char* end = nullptr;
        parts.push_back(std::strtol(p, &end, 10));
        if (*end != '.') {
            break;
        }
        p = end + 1;
    }
    return parts;
}

// Characters from 0x80 up become '?', so only pure ASCII machine names can match.
std::string Narrow(const String& text) {
    std::string out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetCharAt(i);
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

} // namespace

void ShowPopup(Popup popup) {
    const PopupForm& form = kPopups[static_cast<int32_t>(popup)];
    PopupBuilder builder;
    builder.text = PackageText(PackageIds::kPopupTexts, form.text);
    builder.selectEnabled = form.selectCommand != 0;
    builder.selectCommand = form.selectCommand;
    builder.clearEnabled = form.clearCommand != 0;
    builder.clearCommand = form.clearCommand;
    builder.commandWhenHidden = form.commandWhenHidden;
    builder.type = form.type;
    builder.soundEnabled = form.sound;
    // Every popup is volatile; only the connecting popup is also a request.
    builder.AddProperty(PopupBuilder::kVolatile);
    if (form.request) {
        builder.AddProperty(PopupBuilder::kRequest);
    }
    builder.Build();
}

// States above 3 still give three dots, and zero or negative states give none.
String* CreateSearchingString(const String* base, int32_t state) {
    auto* caption = new String(base != nullptr ? *base : String());
    for (int32_t i = 0; i < state && i < 3; ++i) {
        *caption += String(u".");
    }
    return caption;
}

void CentreSearchingText(Text* text, const String* base) {
    if (text == nullptr) {
        return;
    }
    // Sized for the widest caption, so the text stays put as the dots grow. Example: a three-dot
    // width of 100 places it at x 110.
    String* widest = CreateSearchingString(base, 3);
    const Font* font = text->GetFont();
    const int32_t width = base != nullptr && base->GetLength() > 0 && font != nullptr
                              ? font->GetLineWidth(*widest, 0, -1, true, true)
                              : 0;
    delete widest;
    text->SetSize(static_cast<int16_t>(width), text->GetHeight());
    text->SetTopLeft(static_cast<int16_t>((kScreenWidth - width) / 2), text->GetTop());
    text->SetCaption(new String(), false);
}

// Steps at most once per call. A 700 ms tick steps once and leaves 400 in the timer, so the next
// call steps again. Example: timer 250 plus 100 gives state +1 and timer 50.
bool StepEllipsis(int32_t& timer, int32_t& state, int32_t elapsed) {
    timer += elapsed;
    if (timer < kEllipsisStepMs) {
        return false;
    }
    timer -= kEllipsisStepMs;
    state = (state + 1) % 4;
    return true;
}

bool IsFirstGenerationDevice() {
    const std::string machine = Narrow(PeerMedium::Get()->GetMachineVersion());
    return machine == "iPod1,1" || machine == "iPhone1,1";
}

// Missing parts count as 0, and equal versions pass. Example: "4.2" against "4.2.0" is true,
// "4.10" against "4.9" is true (10 > 9), and "3.1" against "4" is false.
bool IsSystemVersionAtLeast(const char* version) {
    const std::vector<long> have = VersionParts(Narrow(PeerMedium::Get()->GetFirmwareVersion()));
    const std::vector<long> wanted = VersionParts(version);
    const size_t n = have.size() > wanted.size() ? have.size() : wanted.size();
    for (size_t i = 0; i < n; ++i) {
        const long a = i < have.size() ? have[i] : 0;
        const long b = i < wanted.size() ? wanted[i] : 0;
        if (a != b) {
            return a > b;
        }
    }
    return true;
}

void ShowDevicePicture(Sprite* other, Sprite* firstGeneration) {
    const bool first = IsFirstGenerationDevice();
    if (other != nullptr) {
        other->SetVisible(!first);
    }
    if (firstGeneration != nullptr) {
        firstGeneration->SetVisible(first);
    }
}

} // namespace MenuMultiplayerLiveParts
