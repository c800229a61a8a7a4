#pragma once

#include <cstdint>

#include "framework/String.h"

// The game server's text protocol: its delimiters, its value type words and the integer
// reading that both sides of the protocol use.
namespace DRX {

// The value type words of a reply.
enum Type : int32_t {
    kString = 0,
    kByte = 1,
    kInteger = 2,
    kBoolean = 3,
    kArray = 4,
    kObject = 5,
    kTwMsg = 6,
    kError = 7,
    kErrorExt = 8,
    kVoid = 9,
};

// "|": between the fields of a request line and between the values of a reply.
String GetPrimitiveDelimiter();
// "~": between the fields of one object (one list element of a reply).
String GetObjectDelimiter();
// "#": between a song's title and its band name.
String GetSongTitleBandDelimiter();
// ", ": before each element of a request's list.
String GetListElementDelimiter();
// ":": between the two parts of a paired list element of a request.
String GetListPairDelimiter();

void AddPrimitiveDelimiter(String& text);
void AddSongTitleBandDelimiter(String& text);

// The word of a type: "STRING", "BYTE", "INTEGER", "BOOLEAN", "ARRAY", "OBJECT", "TWMSG",
// "ERROR", "ERROR_EXT" or "VOID"; "ERROR" for any value outside 0 to 9.
String GetTypeString(int32_t type);
// The value when it lies in 0 to 9, else -1.
int32_t ToType(int32_t value);
// The type whose word equals the text exactly (case matters), else -1.
int32_t TypeOfWord(const String& word);

// The game's integer reading: from the last character to the first, each decimal digit
// adds digit x weight and each capital A-Z adds (letter - 55) x weight, the weight
// starting at 1 and growing x10 per character whatever it is; a "-" as first character
// negates the sum; the empty text gives 0. Arithmetic wraps at 32 bits (never undefined).
int32_t ParseInt(const String& text);

} // namespace DRX
