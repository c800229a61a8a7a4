#pragma once

#include "framework/Lang.h"
#include "game/Constants.h"

// Holds the constants object of the language in force (null until the first refresh) and
// owns it. A refresh always replaces the object, even by one of the same class; readers ask
// GetConstants() again for every read instead of keeping the pointer. Main thread only.
class FConstantsManager {
public:
    FConstantsManager() = default;
    virtual ~FConstantsManager();
    FConstantsManager(const FConstantsManager&) = delete;
    FConstantsManager& operator=(const FConstantsManager&) = delete;

    Constants* GetConstants() const { return mConstants; }

    // A new object of the language's class, owned by the caller: German (9), English (11),
    // Spanish (12), French (14), Italian (19). Any other language gives null.
    static Constants* InstantiateConstants(VnLang::Type language);

    // Makes the object of the application language and releases the current one.
    void RefreshConstants();
    // The same for a given language; a language outside the five leaves no object.
    void RefreshConstants(VnLang::Type language);

private:
    Constants* mConstants = nullptr;
};
