#pragma once

#include <cstdint>

#include "framework/Lang.h"

// The game's languages and the current one. The game application creates one at
// start-up; Get() answers that instance.
class LanguageManager {
public:
    static constexpr int kLanguageCount = 5;

    LanguageManager();
    virtual ~LanguageManager();

    static LanguageManager* Get();
    static int GetLanguageCount() { return kLanguageCount; }

    VnLang::Type GetLanguage() const { return mLanguage; }
    // One of the five, exactly; anything else selects English.
    void SetLanguage(VnLang::Type lang);
    // The position in the table (0-4), -1 when the code is not one of the five.
    int GetLanguageIndex(VnLang::Type lang) const;
    // The code at a position; English outside 0-4.
    VnLang::Type GetLanguageFromIndex(int32_t index) const;
    // The language the player picked (2 until one is picked): once set, it is the answer to
    // QueryLanguage, so the boot stops asking. Anything but one of the five means 2.
    VnLang::Type GetPreset() const { return mPreset; }
    void SetPreset(VnLang::Type lang) {
        mPreset = GetLanguageIndex(lang) >= 0 ? lang : VnLang::kMenu;
    }
    VnLang::Type QueryLanguage() const;

private:
    VnLang::Type mLanguage = VnLang::kEnglish;
    VnLang::Type* mLanguages;
    VnLang::Type mPreset = VnLang::kMenu;
};
