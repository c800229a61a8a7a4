#pragma once

#include <cstddef>
#include <cstdint>

// The library's text helpers: UTF-16 lengths and the conversion to 8-bit text (units above
// 255 become spaces), case-blind and counted comparisons, file extensions, and the system
// language as a language mask (1 en, 2 ja, 4 de, 8 fr, 16 it, 32 es).
namespace moregames {

constexpr size_t kCoreStrBufferSize = 512;

// Units before the zero unit (0 for null).
uint32_t Core_StrLen(const char16_t* text);
// Copies the text into dst (at most dstSize - 1 bytes, then a zero byte; the conversion stops
// there) and returns dst. With a null dst the text goes to one static 512-byte buffer,
// overwritten by the next such call, and that buffer is returned.
char* Core_StrUTF16ToStr(const char16_t* source, char* dst, size_t dstSize);
// As above for at most `units` units of a text that need not end in a zero unit.
char* Core_StrUTF16ToStrN(const char16_t* source, size_t units, char* dst, size_t dstSize);

// 0 when both are null, 1 when only b is, -1 when only a is; else the comparison of the two
// texts in small letters.
int stricmp(const char* a, const char* b);
// 1 when either text is shorter than n; else 0 when the first n bytes are equal (case counts).
int strincmp(const char* a, const char* b, size_t n);
// The last "." from the last character down to the second one, or null.
const char* Core_GetFileExtension(const char* text);

// The mask of a two-letter language code ("de", "fr", "es", "it", "ja"; anything else 1).
uint32_t Core_LanguageMaskOf(const char* code);
// The mask of the user's first preferred language, read once and kept for the process.
uint32_t Core_GetSystemLanguage();

} // namespace moregames
