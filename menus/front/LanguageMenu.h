#pragma once

#include <cstdint>

#include "framework/Lang.h"
#include "menus/lists/ScrollerMenu.h"

class Component;
class Text;

// The language choice (package 0x198033): at boot (scene 12) its clear key quits the
// application, from the options (scene 38) it goes back. A select-language command (-129 to
// -89) the command chain does not take sets the application language and the player's chosen
// language (Spanish -121, Italian -108, German -102, French -101, English -99; any other the
// undefined language 1), logs usage event 50012 and sends -83, which pops back to the next
// scene; the next transition reloads every language-dependent package and the constants in
// the new language. Entries: 3 the list of languages, 4 the title, 5 the bar right of it.
class LanguageMenu : public ScrollerMenu {
public:
    static constexpr int32_t kFromOptionsSceneId = 38;
    static constexpr int32_t kLanguageChosenEvent = 50012;

    LanguageMenu(int32_t sceneId, PackageId packageId) : ScrollerMenu(sceneId, packageId) {}

    // The language a select-language command stands for; -1 outside -129 .. -89.
    static int32_t LanguageOf(int32_t command);

    int32_t OnCommand(int32_t command) override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;
    Text* GetTitleText() override { return mTitle; }
    Component* GetTitleRightBarSprite() override { return mRightBar; }

private:
    Text* mTitle = nullptr;
    Component* mRightBar = nullptr;
};
