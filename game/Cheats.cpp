#include "game/Cheats.h"

#include <iterator>

#include "framework/Lang.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "game/Settings.h"

namespace {

constexpr VnLang::Type kLanguages[] = {VnLang::kGerman, VnLang::kEnglish, VnLang::kSpanish,
                                       VnLang::kFrench, VnLang::kItalian};

void Execute(int32_t command) {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->Execute(command);
    }
}

} // namespace

void LanguageCheat::Activate(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(std::size(kLanguages))) {
        return;
    }
    if (Settings* settings = Settings::Get()) {
        settings->SetApplicationLanguage(kLanguages[index]);
    }
    Execute(CommandIds::cmdReloadCurrentScene);
}

void TipViewerCheat::Activate(int32_t parameter) {
    Cheat::Activate(parameter);
    Execute(CommandIds::cmdGoToTipViewer);
}

Cheat* NewCheat(int32_t id) {
    switch (id) {
    case Cheat::kLanguage:
        return new LanguageCheat();
    case Cheat::kAutoPlay:
        return new AutoPlayCheat();
    case Cheat::kUnlockAllSongs:
        return new UnlockAllSongsCheat();
    case Cheat::kTipViewer:
        return new TipViewerCheat();
    default:
        return new Cheat();
    }
}
