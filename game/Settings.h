#pragma once

#include "framework/Lang.h"
#include "framework/SingleInstance.h"

// The player's options record, created once by the game's registry and reached through Get().
// For now it keeps no field of its own: the application language is the language manager's
// current language (English without one), usage tracking is on, and Reset has nothing to do.
class Settings : public SingleInstance<Settings> {
public:
    Settings() = default;
    virtual ~Settings() = default;

    VnLang::Type GetApplicationLanguage() const;
    // A language outside the five gives English (the language manager's rule).
    void SetApplicationLanguage(VnLang::Type language);
    bool IsEventsTrackingEnabled() const { return true; }
    void Reset() {}
};
