#pragma once

#include <cstdint>

// The base library's text: UTF-16 units in a reference-counted buffer that copies
// of a string share until one of them changes it (copy on write). Together with
// the small helpers below it carries the JSON classes.

// The storage of a string. A buffer is created with a reference count of 1 by
// the string that needs it; every string that shares it adds one, every release
// takes one off and the last release deletes it. A capacity of -1 marks an
// immutable buffer whose storage the buffer does not own.
class BlStringBuffer {
public:
    BlStringBuffer(const char16_t* encoding, int32_t capacity);
    virtual ~BlStringBuffer();
    BlStringBuffer(const BlStringBuffer&) = delete;
    BlStringBuffer& operator=(const BlStringBuffer&) = delete;

    // The base stores nothing: these do nothing and GetCharAt gives 0.
    virtual char16_t GetCharAt(int32_t index) const;
    virtual void SetCharAt(int32_t index, char16_t ch);
    virtual void AppendChar(char16_t ch);
    virtual void SetLength(int32_t length);
    virtual void EnsureCapacity(int32_t capacity);

    const char16_t* GetEncoding() const { return mEncoding; }
    int32_t GetLength() const { return mLength; }
    int32_t GetOffset() const { return mOffset; }
    int32_t GetCapacity() const { return mCapacity; }
    bool IsMutable() const { return mCapacity != -1; }
    bool IsShared() const { return mRefCount > 1; }
    void AddRef() { ++mRefCount; }
    // Takes one reference off; the buffer deletes itself when it held the last one.
    void RemoveRef();

protected:
    const char16_t* mEncoding;
    int32_t mCapacity;
    int32_t mOffset = 0;
    int32_t mLength = 0;
    int32_t mRefCount = 1;
};

// A buffer of UTF-16 units, tagged BlString::ENC_UTF16BE.
class BlStringBufferUtf16 : public BlStringBuffer {
public:
    // A mutable, empty buffer of the given capacity.
    explicit BlStringBufferUtf16(int32_t capacity);
    // An immutable buffer over `length` units that stay owned by the caller and
    // must outlive the buffer.
    BlStringBufferUtf16(const char16_t* units, int32_t length);
    ~BlStringBufferUtf16() override;

    char16_t GetCharAt(int32_t index) const override;
    void SetCharAt(int32_t index, char16_t ch) override;
    // Stores at the end without checking the capacity (the caller made room).
    void AppendChar(char16_t ch) override;
    // Longer lengths are padded with spaces; the capacity must already suffice.
    void SetLength(int32_t length) override;
    // Grows the storage to exactly `capacity` units when it is smaller.
    void EnsureCapacity(int32_t capacity) override;

    const char16_t* GetUnits() const { return mUnits + mOffset; }
    // Appends `count` units at once (room must have been made).
    void AppendUnits(const char16_t* units, int32_t count);

private:
    char16_t* mUnits;
};

// A copy of a string's units with a terminating 0, shared between holders by a
// use count; the last holder frees it.
class BlUtf16Array {
public:
    BlUtf16Array(const char16_t* units, int32_t length);
    BlUtf16Array(const BlUtf16Array& other);
    BlUtf16Array& operator=(const BlUtf16Array& other);
    ~BlUtf16Array();

    const char16_t* GetData() const { return mData; }

private:
    void Release();

    char16_t* mData;
    int32_t* mUseCount;
};

class BlString {
public:
    // The encoding tag of every UTF-16 buffer; compared by identity.
    static const char16_t* const ENC_UTF16BE;

    BlString();
    BlString(const BlString& other);
    // Copies a zero-terminated text; null gives the empty string.
    BlString(const char16_t* text);
    // Copies `count` units of text from `start`.
    BlString(const char16_t* text, int32_t start, int32_t count);
    // Decimal text of a whole number ("-" before negatives).
    explicit BlString(int value);
    explicit BlString(long value);
    explicit BlString(long long value);
    // The number text of a double (see Append(double)).
    explicit BlString(double value);
    // "True" or "False".
    explicit BlString(bool value);
    // Narrow texts would silently pick the bool constructor.
    BlString(const char*) = delete;
    virtual ~BlString();

    BlString& operator=(const BlString& other) {
        Assign(other);
        return *this;
    }

    // Makes this string hold other's text, reusing an unshared buffer that is large
    // enough and sharing other's buffer otherwise.
    void Assign(const BlString& other);
    int32_t GetLength() const;
    // index must lie in 0 .. length - 1 (0 is returned outside).
    char16_t GetCharAt(int32_t index) const;
    // Cuts the text or pads it with spaces; 0 or less empties the string.
    void SetLength(int32_t length);
    // Makes this string hold a buffer of its own with room for n units.
    void EnsureCapacity(int32_t n);

    void Append(const char16_t* text);
    void Append(char16_t ch);
    void Append(const BlString& other);
    void Append(double value);
    void Append(int value) { Append(static_cast<long long>(value)); }
    void Append(long value) { Append(static_cast<long long>(value)); }
    void Append(long long value);
    // Appends `count` units (no terminator needed).
    void Append(const char16_t* units, int32_t count);

    // Same object, same buffer, both empty, or the same units.
    bool Equals(const BlString& other) const;
    bool operator==(const BlString& other) const { return Equals(other); }
    // Index of the first unit equal to ch, or -1.
    int32_t Find(char16_t ch) const;
    // A terminated copy of the units.
    BlUtf16Array ToUtf16() const;

    // The units in place (not terminated) when the buffer is UTF-16, else null;
    // valid until the string changes.
    const char16_t* GetUnits() const;

private:
    // Makes this string hold a mutable UTF-16 buffer of its own with room for n
    // units; appends grow it geometrically so that long texts are built in linear time.
    BlStringBufferUtf16* Reserve(int32_t n, bool geometric);
    void Release();

    BlStringBuffer* mBuffer = nullptr;
};

struct BlCharacter {
    // Tab, line feed, carriage return and space.
    static bool IsWhiteSpace(char16_t ch) { return ch == 9 || ch == 10 || ch == 13 || ch == 32; }
};

struct BlMath {
    // base ^ exponent by repeated squaring, wrapping in 32 bits; 0 for base 0 or a
    // negative exponent, 1 for exponent 0 with any other base.
    static int32_t Pow(int32_t base, int32_t exponent);
};

struct BlArray {
    // Copies count units; the ranges may overlap.
    static void Copy(const char16_t* source, int32_t sourceIndex, char16_t* destination,
                     int32_t destinationIndex, int32_t count);
};
