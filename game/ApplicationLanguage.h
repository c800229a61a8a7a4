#pragma once

#include "framework/LanguageManager.h"

// The application language: the language manager's current language, English while no
// language manager exists. Always one of the game's five languages.
inline VnLang::Type GetApplicationLanguage() {
    const LanguageManager* manager = LanguageManager::Get();
    return manager != nullptr ? manager->GetLanguage() : VnLang::kEnglish;
}
