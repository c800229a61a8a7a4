#pragma once

#include <cstdint>

#include "framework/String.h"

// A typed reader over a delimited text of a game-server reply: GetNextType reads a type
// word, the Read operations read the value after it.
//
// Every field between two delimiters is a token, empty ones included, so an empty value
// keeps its place and the fields after it do not shift. A reply's parameters begin with
// the field delimiter: with type 0 one delimiter at the start is skipped (an object or a
// song, read with type 1 or 2, keeps an empty first field). Once the text is used
// up every read gives an empty token: GetNextType -1, ReadString an empty text, ReadInt 0,
// ReadBool false. Nothing here fails; a text that is not in the reply grammar simply
// yields -1 from GetNextType, which the reader of the reply maps to its error result.
class DRXDecoder {
public:
    // 0: values of a reply ("|"); 1: fields of an object ("~"); 2: song title and band ("#").
    enum DecodingDelimiterType : int32_t { kPrimitive = 0, kObject = 1, kSongTitleBand = 2 };

    DRXDecoder() = default;
    virtual ~DRXDecoder() = default;

    // Starts reading `text` split at the delimiter of `type` (an unknown type reads as 0).
    void Decode(const String& text, int32_t type);

    // The DRX::Type whose word equals the next token exactly (case matters), else -1.
    int32_t GetNextType();
    String ReadString();
    // The next token, to be decoded again with a second decoder of type 1.
    String ReadObject();
    // The next token read by DRX::ParseInt.
    int32_t ReadInt();
    // As ReadInt, reduced to a signed 8-bit value (200 gives -56).
    int32_t ReadByte();
    // True when the next token, in lower case, is "true".
    bool ReadBool();

private:
    String NextToken();

    String mText;
    String mDelimiter;
    int32_t mLength = 0;
    int32_t mPosition = 0; // start of the next token; past mLength once used up
};
