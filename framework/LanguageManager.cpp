/*
 * Holds the five supported languages in a heap copy of kTable, whose order defines the indexes
 * used by GetLanguageIndex and GetLanguageFromIndex. The most recently constructed manager is the
 * one Get() answers. Its destructor clears that registration only if it is still the registered
 * manager.
 */
#include "framework/LanguageManager.h"

namespace {
LanguageManager* gLanguageManager = nullptr;
constexpr VnLang::Type kTable[LanguageManager::kLanguageCount] = {
    VnLang::kGerman, VnLang::kEnglish, VnLang::kSpanish, VnLang::kFrench, VnLang::kItalian};
} // namespace

LanguageManager::LanguageManager() : mLanguages(new VnLang::Type[kLanguageCount]) {
    for (int i = 0; i < kLanguageCount; ++i) {
        mLanguages[i] = kTable[i];
    }
    gLanguageManager = this;
}

LanguageManager::~LanguageManager() {
    delete[] mLanguages;
    if (gLanguageManager == this) {
        gLanguageManager = nullptr;
    }
}

LanguageManager* LanguageManager::Get() {
    return gLanguageManager;
}

void LanguageManager::SetLanguage(VnLang::Type lang) {
    // The match is exact, so a regional code such as kGermanAustria selects English, not German.
    mLanguage = GetLanguageIndex(lang) >= 0 ? lang : VnLang::kEnglish;
}

int LanguageManager::GetLanguageIndex(VnLang::Type lang) const {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (mLanguages[i] == lang) {
            return i;
        }
    }
    return -1;
}

VnLang::Type LanguageManager::GetLanguageFromIndex(int32_t index) const {
    if (index < 0 || index >= kLanguageCount) {
        return VnLang::kEnglish;
    }
    return mLanguages[index];
}

VnLang::Type LanguageManager::QueryLanguage() const {
    // Until a preset is chosen, the answer is the boot's decision from GetBestLang, which may
    // itself be kMenu.
    return mPreset != VnLang::kMenu ? mPreset : VnLang::GetBestLang();
}
