#pragma once

#include <cstdint>

#include "framework/String.h"

// The framework's language codes: the base language in the low 12 bits, a regional
// variant above them, and two special values.
class VnLang {
public:
    enum Type : int32_t {
        kUnknown = 1,
        kMenu = 2, // let the player choose
        kGerman = 9,
        kEnglish = 11,
        kSpanish = 12,
        kFrench = 14,
        kItalian = 19,
        kGermanAustria = 0x1009,
        kGermanGermany = 0x2009,
        kEnglishAustralia = 0x100B,
        kEnglishCanada = 0x200B,
        kEnglishUK = 0x300B,
        kEnglishUS = 0x400B,
        kSpanishColombia = 0x100C,
        kSpanishSpain = 0x200C,
    };

    // The two-letter code of the base language ("en" for anything not supported).
    static String VnLangToStr(Type lang);
    static Type StrToVnLang(const String& text);
    // The operating system's first preferred language.
    static Type GetOSLang();
    // The language to start in, decided once per run from "Force-Locale" in config.txt
    // and the operating system's language.
    static Type GetBestLang();
    // Forgets the decision (tests).
    static void ResetBestLangCache() { mBestLangCache = static_cast<Type>(0); }

    // How a value of config.txt is read (the application installs its reader); without
    // one every key reads as "NULL".
    using PropertyReader = String (*)(const String& key);
    static void SetPropertyReader(PropertyReader reader);

private:
    static Type mBestLangCache;
};

// The shell's first preferred language of the user, as 8-bit text cut to fit `size`
// bytes. The built-in default reads the POSIX locale variables.
void IPhoneApp_GetOSLanguage(char* dst, int size);
