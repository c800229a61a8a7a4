/*
 * Turns the language rows' commands into a language choice. OnCommand lets the base scene try each
 * command first, maps what is left through the command-to-language table, stores the result as
 * both the application and the user language, logs it and moves to the next boot scene.
 * GetEntryPoints binds the title and the bar beside it, and Unload clears them again.
 */
#include "menus/front/LanguageMenu.h"

#include "framework/String.h"
#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "game/Settings.h"
#include "game/TarnwickEventsTracker.h"
#include "graphics/Text.h"

namespace {

using C = CommandIds;

constexpr int32_t kTitleEntry = 4;
constexpr int32_t kRightBarEntry = 5;

struct LanguageCommand {
    int32_t command;
    VnLang::Type language;
};
constexpr LanguageCommand kLanguages[] = {
    {C::cmdSelectSpanishLanguage, VnLang::kSpanish},
    {C::cmdSelectItalianLanguage, VnLang::kItalian},
    {C::cmdSelectGermanLanguage, VnLang::kGerman},
    {C::cmdSelectFrenchLanguage, VnLang::kFrench},
    {C::cmdSelectEnglishLanguage, VnLang::kEnglish},
};

} // namespace

int32_t LanguageMenu::LanguageOf(int32_t command) {
    // Anything outside the select-language range gives -1, which OnCommand treats as not taken. A
    // command inside the range but missing from the table gives VnLang::kUnknown, which OnCommand
    // still applies.
    if (command < C::cmdSelectLastLanguage || command > C::cmdSelectFirstLanguage) {
        return -1;
    }
    for (const LanguageCommand& row : kLanguages) {
        if (row.command == command) {
            return row.language;
        }
    }
    return VnLang::kUnknown;
}

int32_t LanguageMenu::OnCommand(int32_t command) {
    // The base chain goes first, so a command it takes never changes the language.
    if (int32_t taken = BaseScene::OnCommand(command)) {
        return taken;
    }
    const int32_t language = LanguageOf(command);
    if (language < 0) {
        return 0;
    }
    // Without settings the language is not stored, but the event is still logged and the scene
    // still moves on.
    if (Settings* settings = Settings::Get()) {
        settings->SetApplicationLanguage(static_cast<VnLang::Type>(language));
        settings->SetUserSelectedLanguage(static_cast<VnLang::Type>(language));
    }
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->LogEvent(kLanguageChosenEvent, -1, String(), -1, String());
    }
    return BaseScene::OnCommand(C::cmdPopToNextBootSequenceScene);
}

void LanguageMenu::GetEntryPoints() {
    ScrollerMenu::GetEntryPoints();
    mTitle = PackageEntries::As<Text>(GetPackage(), kTitleEntry);
    mRightBar = PackageEntries::As<Component>(GetPackage(), kRightBarEntry);
}

void LanguageMenu::Initialize() {
    ScrollerMenu::Initialize();
    SoftkeyClearSetCommand(GetSceneId() == kFromOptionsSceneId ? C::cmdBack : C::cmdExitApp);
}

void LanguageMenu::Unload() {
    mTitle = nullptr;
    mRightBar = nullptr;
    ScrollerMenu::Unload();
}
