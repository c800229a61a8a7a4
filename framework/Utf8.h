#pragma once

#include <cstddef>
#include <cstdint>

// Decoding UTF-8 bytes to UTF-16 units the one way the framework reads them
// (String::ConvertUtf8ToChar): a sequence cut short by the end or by a byte that is not a
// continuation byte gives U+FFFD and the byte that cut it is looked at afresh; a stray
// continuation byte and a sequence of four bytes or more give '?'; overlong forms are decoded
// as they stand. Runs of ASCII are widened eight bytes at a time.
namespace Utf8 {

// Decodes bytes[0, length) up to the first 0 byte (the end of the range counts as one) and
// stops before the first unit that decodes to 0: the text a zero-terminated String of the
// bytes holds. `out` needs room for `length` units (those past the result may be written
// too); no terminator is written. Returns the units of the text.
int32_t DecodeText(const unsigned char* bytes, size_t length, char16_t* out);

} // namespace Utf8
