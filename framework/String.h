#pragma once

#include <cstdint>

class Stream;

// The framework's text: 16-bit UTF-16 code units terminated by a 0 unit, with an
// explicit capacity. Every unit counts as one character (surrogate pairs get no
// special treatment). A string may use text that lies inside a loaded package's
// buffer without owning it: such text is marked with capacity -2, never freed by
// the string, and copied to the heap the first time the string has to grow.
//
// Indexes, counts and start positions are not checked against the length; keeping
// them in range is the caller's job.
class String {
public:
    // Capacity mark of text that lies in a package buffer.
    static constexpr int32_t kPackageCapacity = -2;

    String();
    String(const char16_t* units);
    String(const String& other);
    // A copy of `count` units, which must all be readable; the text ends at the first 0 unit
    // among them.
    String(const char16_t* units, int32_t count);
    // `count` units of `other` from `start` (not clamped; the copy stops after a 0 unit).
    String(const String& other, int start, int32_t count);
    // Decimal text of a value, '-' before negatives.
    explicit String(int value);
    explicit String(short value);
    explicit String(signed char value);
    explicit String(long value);
    explicit String(long long value);
    // The stream form: an int16 unit count, then the units (little-endian).
    explicit String(Stream& stream);
    virtual ~String();

    // A String from zero-terminated UTF-8 bytes.
    static String DecodeUTF8(const signed char* utf8);
    static String DecodeUTF8(const char* utf8);
    // A one-character String; the character 0 gives the empty text.
    static String FromChar(char16_t ch);

    // Replaces the text by `count` units from units + start (a copy that stops after a
    // 0 unit); the capacity becomes count + 1. Assigning the string's own data does nothing.
    void Assign(const char16_t* units, int start, int count);
    void Assign(const char16_t* units);
    void Assign(const String& other);
    void Assign(int32_t value);

    String& operator=(const String& other) {
        Assign(other);
        return *this;
    }
    String& operator=(const char16_t* units) {
        Assign(units);
        return *this;
    }

    // Appends; appending the string's own data leaves it unchanged.
    String& AddAssign(const char16_t* units);
    String& AddAssign(const String& other);
    String& operator+=(const char16_t* units) { return AddAssign(units); }
    String& operator+=(const String& other) { return AddAssign(other); }
    // A new String: this text followed by the units.
    String Add(const char16_t* units) const;
    String operator+(const char16_t* units) const { return Add(units); }
    String operator+(const String& other) const { return Add(other.mData); }

    // Inserts one unit at pos (pos == length appends; beyond the length nothing happens).
    void InsertCharAt(int32_t pos, char16_t ch);
    // Removes `count` units at pos.
    void RemoveCharAt(int32_t pos, int32_t count);
    void ReplaceCharAt(int32_t pos, char16_t ch);
    // Replaces `count` units at pos by the whole of `text`.
    void ReplaceStringAt(int32_t pos, const String& text, int32_t count);
    // Removes leading and trailing spaces, tabs, line feeds and carriage returns.
    void Trim();
    // Latin-1 case mapping in place ('A'-'Z', 192-214, 216-222 and back).
    void ToLower();
    void ToUpper();

    int32_t GetLength() const;
    bool IsEmpty() const { return mData[0] == 0; }
    char16_t GetCharAt(int index) const { return mData[index]; }
    bool Equals(const String& other) const;
    bool operator==(const String& other) const { return Equals(other); }
    bool operator!=(const String& other) const { return !Equals(other); }
    // First index at or after start holding ch, else -1.
    int32_t FindChar(char16_t ch, int32_t start) const;
    // Absolute index of the first match at or after start, -1 when none or start < 0;
    // an empty pattern gives 0.
    int32_t FindSubstring(const String& pattern, int32_t start) const;
    int32_t FindSubstring(const String& pattern) const;
    // `count` units from start; empty when start is not below the length; to the end
    // when count is negative or reaches past the end.
    String Substring(int32_t start, int32_t count) const;
    // True when every unit after an optional leading '-' is a digit ("" and "-" included).
    bool IsNumber() const;
    // The number the text spells, unvalidated: every '-' negates, other units add their
    // digit value times their decimal weight. ToLong is meant for at most nine characters
    // and wraps in 32 bits beyond; ToLong64 works in 64 bits.
    int32_t ToLong() const;
    int64_t ToLong64() const;

    // The units (terminated) and the capacity (-2 for package text).
    const char16_t* GetData() const { return mData; }
    int32_t GetCapacity() const { return mCapacity; }

    // Makes the string use units that lie in a package buffer (terminated, capacity
    // mark -2). The current buffer is released first.
    void UsePackageText(char16_t* units);

    // Bytes of the UTF-8 form, the terminating 0 included.
    static int32_t GetUtf8EncodedDataSize(const char16_t* units);
    // Writes the UTF-8 form with its 0 byte; returns the bytes written, 0 included.
    static int32_t ConvertCharToUtf8(const char16_t* units, signed char* out);
    // Writes the units with their 0 unit; returns the units written, 0 included. Needs
    // room for (byte length + 1) units. A sequence cut short by the end of the input or
    // by a byte that is not a continuation byte gives U+FFFD; the decoder never reads
    // past the terminating 0 byte. Lead bytes of four or more bytes give '?'.
    static int32_t ConvertUtf8ToChar(const signed char* utf8, char16_t* out);

    // Strips style tags ("<d>" opens style d, "</>" closes the innermost) and reports the
    // style runs: runStarts/runStyles each hold `capacity` entries. Returns the number of
    // entries written (runs plus a closing entry). The text is replaced by the stripped
    // text only when there are at least two runs. Unmatched closing tags are ignored,
    // nesting and runs beyond what the tables hold are capped.
    int ParseTaggedString(short* runStarts, signed char* runStyles, int capacity);

private:
    // Takes a heap buffer of `capacity` units holding a terminated text.
    struct Adopt {};
    String(char16_t* units, int32_t capacity, Adopt) : mData(units), mCapacity(capacity) {}
    void Grow(int32_t needed);
    void ReleaseBuffer();

    char16_t* mData;
    int32_t mCapacity;
};
