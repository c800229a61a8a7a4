#pragma once

#include <cstdint>

#include "framework/String.h"

// The game server's value type words.
class DRX {
public:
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
    // "STRING", "BYTE", "INTEGER", "BOOLEAN", "ARRAY", "OBJECT", "TWMSG", "ERROR",
    // "ERROR_EXT", "VOID"; "ERROR" for any value outside 0 to 9.
    static String GetTypeString(int32_t type);
    // The value when it lies in 0 to 9, else -1.
    static int32_t ToType(int32_t value) { return value >= 0 && value <= 9 ? value : -1; }
    // The delimiters: "|" between values, "~" between the fields of an object, "#" between a
    // song's title and its band.
    static constexpr char16_t kPrimitiveDelimiter = u'|';
    static constexpr char16_t kObjectDelimiter = u'~';
    static constexpr char16_t kSongTitleBandDelimiter = u'#';
};

// A typed reader over a delimited reply text of the game server: type words alternate with
// values ("INTEGER|42|STRING|name|ARRAY|STRING|2|a~1~1|b~2~2"). Empty tokens are skipped
// (adjacent delimiters count as one, a leading one is ignored). Once the text is used up,
// every read answers an empty token: GetNextType -1, ReadString "", ReadInt 0, ReadBool
// false. A reply that is not in this form is never an error here; its type words simply do
// not match, and the caller maps that to its own error. Numbers never overflow (see
// Utilities::ParseInt).
class DRXDecoder {
public:
    enum DecodingDelimiterType : int32_t {
        kPrimitive = 0,     // "|"
        kObject = 1,        // "~"
        kSongTitleBand = 2, // "#"
    };

    DRXDecoder() = default;
    virtual ~DRXDecoder() = default;
    DRXDecoder(const DRXDecoder&) = delete;
    DRXDecoder& operator=(const DRXDecoder&) = delete;

    // Starts reading a text (copied) split at the delimiter of the type.
    void Decode(const String& text, DecodingDelimiterType type);

    // The type whose word equals the next token exactly (case matters), else -1.
    int32_t GetNextType();
    String ReadString();
    // An object element, for a second decoder of type kObject.
    String ReadObject() { return ReadString(); }
    int32_t ReadInt();
    // ReadInt reduced to a signed 8-bit value (200 reads as -56).
    int8_t ReadByte();
    // True when the next token, in lower case, is "true".
    bool ReadBool();
    // Whether a token is left.
    bool HasMoreTokens();

private:
    // Skips delimiters; the position of the next token's first unit (the length when none).
    int32_t SkipDelimiters();

    String mText;
    int32_t mLength = 0;
    int32_t mPosition = 0;
    char16_t mDelimiter = DRX::kPrimitiveDelimiter;
};
