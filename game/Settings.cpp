#include "game/Settings.h"

#include "framework/LanguageManager.h"
#include "game/ApplicationLanguage.h"

VnLang::Type Settings::GetApplicationLanguage() const {
    return ::GetApplicationLanguage();
}

void Settings::SetApplicationLanguage(VnLang::Type language) {
    if (LanguageManager* languages = LanguageManager::Get()) {
        languages->SetLanguage(language);
    }
}
