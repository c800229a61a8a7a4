/*
 * Turns language names and the operating system's language into VnLang codes, and decides once per
 * run which language to start in. GetBestLang reads "Force-Locale" through the installed property
 * reader and falls back to the OS language. It reduces the result to one of the five base
 * languages and caches it in mBestLangCache, where 0 means not yet decided. StrToVnLang normalizes
 * the text, then matches the regional codes before two-letter prefixes.
 */
#include "framework/Lang.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

VnLang::Type VnLang::mBestLangCache = static_cast<VnLang::Type>(0);

namespace {

VnLang::PropertyReader gPropertyReader = nullptr;

constexpr int kOSLanguageBufferSize = 16;

struct Named {
    const char16_t* text;
    VnLang::Type code;
};

constexpr Named kRegional[] = {
    {u"deat", VnLang::kGermanAustria},    {u"dede", VnLang::kGermanGermany},
    {u"enau", VnLang::kEnglishAustralia}, {u"enca", VnLang::kEnglishCanada},
    {u"engb", VnLang::kEnglishUK},        {u"enus", VnLang::kEnglishUS},
    {u"esco", VnLang::kSpanishColombia},  {u"eses", VnLang::kSpanishSpain},
};

constexpr Named kBase[] = {
    {u"de", VnLang::kGerman}, {u"en", VnLang::kEnglish}, {u"es", VnLang::kSpanish},
    {u"fr", VnLang::kFrench}, {u"it", VnLang::kItalian},
};

// Only the first occurrence is removed, so "en_us_x" becomes "enus_x" and then matches no regional
// code.
void RemoveFirst(String& text, char16_t ch) {
    const int32_t at = text.FindChar(ch, 0);
    if (at >= 0) {
        text.RemoveCharAt(at, 1);
    }
}

// A supported base language, or 1.
VnLang::Type ReduceToSupported(VnLang::Type code) {
    for (const Named& base : kBase) {
        // A regional code reduces through its low 12 bits: kEnglishUK is 0x300B, and 0x300B &
        // 0xFFF is 0x00B, kEnglish; kMenu and kUnknown match no base.
        if (code == base.code || (code & 0xFFF) == base.code) {
            return base.code;
        }
    }
    return VnLang::kUnknown;
}

String ReadProperty(const char16_t* key) {
    // Without a reader the key reads as "NULL", which StrToVnLang turns into kUnknown.
    return gPropertyReader != nullptr ? gPropertyReader(String(key)) : String(u"NULL");
}

} // namespace

// The first entry of LANGUAGE (a colon-separated list), else the locale of messages.
__attribute__((weak)) void IPhoneApp_GetOSLanguage(char* dst, int size) {
    if (dst == nullptr || size <= 0) {
        return;
    }
    dst[0] = 0;
    const char* value = nullptr;
    // The first variable that is set and non-empty wins, in this order; if none is, dst stays
    // empty.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v != nullptr && v[0] != 0) {
            value = v;
            break;
        }
    }
    if (value == nullptr) {
        return;
    }
    // The bound n < size - 1 leaves room for the terminating 0, so the result always fits within
    // size bytes.
    int n = 0;
    // Stop at the list separator, the encoding and the modifier ("en_US.UTF-8@euro").
    while (value[n] != 0 && value[n] != ':' && value[n] != '.' && value[n] != '@' && n < size - 1) {
        dst[n] = value[n];
        ++n;
    }
    dst[n] = 0;
}

void VnLang::SetPropertyReader(PropertyReader reader) {
    gPropertyReader = reader;
}

String VnLang::VnLangToStr(Type lang) {
    switch (lang & 0xFFF) {
    case kGerman:
        return String(u"de");
    case kSpanish:
        return String(u"es");
    case kFrench:
        return String(u"fr");
    case kItalian:
        return String(u"it");
    default:
        return String(u"en");
    }
}

VnLang::Type VnLang::StrToVnLang(const String& text) {
    // Text of fewer than two units can hold no base code.
    if (text.GetLength() < 2) {
        return kUnknown;
    }
    String copy(text);
    copy.ToLower();
    RemoveFirst(copy, u' ');
    RemoveFirst(copy, u'_');
    RemoveFirst(copy, u'-');
    // Matching follows lower-casing and the removal of one space, one underscore and one hyphen,
    // so "en-GB" and "EN_gb" both give kEnglishUK; any text beginning with a supported code, such
    // as "french", gives its base language.
    if (copy == String(u"menu")) {
        return kMenu;
    }
    for (const Named& regional : kRegional) {
        if (copy == String(regional.text)) {
            return regional.code;
        }
    }
    const String two = copy.Substring(0, 2);
    for (const Named& base : kBase) {
        if (two == String(base.text)) {
            return base.code;
        }
    }
    return kUnknown;
}

VnLang::Type VnLang::GetOSLang() {
    char buffer[kOSLanguageBufferSize] = {};
    IPhoneApp_GetOSLanguage(buffer, kOSLanguageBufferSize);
    // Forces termination even when the shell filled the whole buffer without a 0.
    buffer[kOSLanguageBufferSize - 1] = 0;
    // Bytes are widened as unsigned, so bytes above 127 do not become negative units; the text
    // ends at the first 0.
    char16_t units[kOSLanguageBufferSize] = {};
    for (int i = 0; i < kOSLanguageBufferSize; ++i) {
        units[i] = static_cast<unsigned char>(buffer[i]);
    }
    return StrToVnLang(String(units));
}

VnLang::Type VnLang::GetBestLang() {
    if (mBestLangCache != 0) {
        return mBestLangCache;
    }
    String value = ReadProperty(u"Force-Locale");
    value.Trim();
    Type lang = StrToVnLang(value);
    // A forced "menu" is cached and returned at once, and the OS language is not consulted.
    if (lang == kMenu) {
        mBestLangCache = kMenu;
        return kMenu;
    }
    if (lang == kUnknown) {
        lang = GetOSLang();
    }
    lang = ReduceToSupported(lang);
    // When neither the forced value nor the OS gives a supported language, a value of the form
    // "auto-xx" supplies the fallback: "auto-fr" is read from index 5 as "fr", giving kFrench.
    if (lang == kUnknown && value.FindSubstring(String(u"auto-")) == 0) {
        lang = ReduceToSupported(StrToVnLang(value.Substring(5, -1)));
    }
    // When no source gives a supported language, the player chooses.
    if (lang == kUnknown) {
        lang = kMenu;
    }
    mBestLangCache = lang;
    return lang;
}
