/*
 * Text helpers that work on plain buffers: conversion from UTF-16 to 8-bit text, comparisons that
 * accept null, extension lookup, and mapping the platform's preferred language code to a mask that
 * is computed once.
 */
#include "crosspromo/Core/CoreString.h"

#include <cctype>
#include <cstring>

#include "crosspromo/App/MoreGamesPlatform.h"

namespace moregames {

uint32_t Core_StrLen(const char16_t* text) {
    uint32_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

char* Core_StrUTF16ToStrN(const char16_t* source, size_t units, char* dst, size_t dstSize) {
    static char sBuffer[kCoreStrBufferSize];
    if (dst == nullptr) {
        dst = sBuffer;
        dstSize = sizeof sBuffer;
    }
    // With no room, not even the zero byte is written, and dst is returned as it was.
    if (dstSize == 0) {
        return dst;
    }
    size_t n = 0;
    if (source != nullptr) {
        // Stops at the unit count, at the zero unit, or when only one byte is left for the
        // terminator; for example, dstSize 4 with "Hello" gives "Hel".
        for (; n < units && n + 1 < dstSize && source[n] != 0; ++n) {
            const char16_t unit = source[n];
            dst[n] = unit < 256 ? static_cast<char>(unit) : ' ';
        }
    }
    dst[n] = 0;
    return dst;
}

char* Core_StrUTF16ToStr(const char16_t* source, char* dst, size_t dstSize) {
    return Core_StrUTF16ToStrN(source, SIZE_MAX, dst, dstSize);
}

int stricmp(const char* a, const char* b) {
    if (a == nullptr && b == nullptr) {
        return 0;
    }
    if (b == nullptr) {
        return 1;
    }
    if (a == nullptr) {
        return -1;
    }
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        // Equal characters that are zero mean both texts ended together.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

int strincmp(const char* a, const char* b, size_t n) {
    // Any text shorter than n counts as different, and the result is then 1 rather than an
    // ordering.
    if (a == nullptr || b == nullptr || std::strlen(a) < n || std::strlen(b) < n) {
        return 1;
    }
    return std::memcmp(a, b, n) == 0 ? 0 : 1;
}

const char* Core_GetFileExtension(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    // i stops at 1, so a leading dot is never an extension: "a.b.c" gives ".c" and ".rc" gives
    // null.
    for (size_t i = length; i-- > 1;) {
        if (text[i] == '.') {
            return text + i;
        }
    }
    return nullptr;
}

uint32_t Core_LanguageMaskOf(const char* code) {
    static constexpr struct {
        const char* code;
        uint32_t mask;
    } kLanguages[] = {{"de", 4}, {"fr", 8}, {"es", 32}, {"it", 16}, {"ja", 2}};
    if (code != nullptr) {
        for (const auto& language : kLanguages) {
            // Only a whole-code match counts, so "de-DE" is not "de" and gets 1.
            if (std::strcmp(code, language.code) == 0) {
                return language.mask;
            }
        }
    }
    return 1;
}

uint32_t Core_GetSystemLanguage() {
    static const uint32_t sLanguage = [] {
        char preferred[32] = {};
        GetPlatform().GetPreferredLanguage(preferred, sizeof preferred);
        // Forces a terminator in case the platform filled all 32 bytes.
        preferred[sizeof preferred - 1] = 0;
        return Core_LanguageMaskOf(preferred);
    }();
    return sLanguage;
}

} // namespace moregames
