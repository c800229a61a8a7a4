#pragma once

#include <cstdint>

#include "framework/String.h"

// The game server's text protocol words: its delimiters and its value type words.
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
    // The type whose word equals the text exactly (case matters), else -1.
    static int32_t TypeOfWord(const String& word);

    // The delimiters: "|" between the fields of a request line and between the values of a
    // reply, "~" between the fields of an object (one list element of a reply), "#" between
    // a song's title and its band; ", " before each element of a request's list and ":"
    // between the two parts of a paired list element.
    static constexpr char16_t kPrimitiveDelimiter = u'|';
    static constexpr char16_t kObjectDelimiter = u'~';
    static constexpr char16_t kSongTitleBandDelimiter = u'#';
    static String GetPrimitiveDelimiter() { return String(u"|"); }
    static String GetObjectDelimiter() { return String(u"~"); }
    static String GetSongTitleBandDelimiter() { return String(u"#"); }
    static String GetListElementDelimiter() { return String(u", "); }
    static String GetListPairDelimiter() { return String(u":"); }
    static void AddPrimitiveDelimiter(String& text) { text += u"|"; }
    static void AddSongTitleBandDelimiter(String& text) { text += u"#"; }
};

// A typed reader over a delimited reply text of the game server: type words alternate with
// values ("|INTEGER|42|STRING|name|ARRAY|STRING|2|a~1~1|b~2~2").
//
// Every field between two delimiters is a token, empty ones included, so an empty value
// keeps its place and the fields after it do not shift. A reply's parameters begin with the
// field delimiter: with type kPrimitive one delimiter at the start is skipped (an object or
// a song, read with kObject or kSongTitleBand, keeps an empty first field). Once the text
// is used up every read answers an empty token: GetNextType -1, ReadString "", ReadInt 0,
// ReadBool false. A reply that is not in this form is never an error here; its type words
// simply do not match, and the caller maps that to its own error. Numbers are read by
// Utilities::ParseInt (saturating, never overflowing).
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

    // Starts reading a text (copied) split at the delimiter of the type; a type outside the
    // three reads as kPrimitive.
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
    // Whether a token is left (an empty one counts).
    bool HasMoreTokens() const { return mPosition <= mLength; }

private:
    String mText;
    int32_t mLength = -1;  // nothing to read before Decode
    int32_t mPosition = 0; // start of the next token; past mLength once used up
    char16_t mDelimiter = DRX::kPrimitiveDelimiter;
};
