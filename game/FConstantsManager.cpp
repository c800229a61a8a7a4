/*
 * Creates the constants object of a language and swaps it in as the current one; each refresh
 * releases the previous object with SafeRelease, as does destruction.
 */
#include "game/FConstantsManager.h"

#include "framework/ObjectManager.h"
#include "game/ApplicationLanguage.h"

FConstantsManager::~FConstantsManager() {
    SafeRelease(mConstants);
}

Constants* FConstantsManager::InstantiateConstants(VnLang::Type language) {
    switch (language) {
    case VnLang::kGerman:
        return new ConstantsGerman();
    case VnLang::kEnglish:
        return new ConstantsEnglish();
    case VnLang::kSpanish:
        return new ConstantsSpanish();
    case VnLang::kFrench:
        return new ConstantsFrench();
    case VnLang::kItalian:
        return new ConstantsItalian();
    default:
        return nullptr;
    }
}

void FConstantsManager::RefreshConstants() {
    RefreshConstants(GetApplicationLanguage());
}

void FConstantsManager::RefreshConstants(VnLang::Type language) {
    Constants* next = InstantiateConstants(language);
    // A language outside the five still releases the current object, which leaves the manager
    // holding null.
    SafeRelease(mConstants);
    mConstants = next;
}
