#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
class BlStringBufferUtf16 final : public BlStringBuffer {
public:
    // A mutable, empty buffer of the given capacity, its units in the same allocation as the
    // buffer itself (released with `delete`, like any buffer).
    static BlStringBufferUtf16* Create(int32_t capacity);
    // A mutable, empty buffer of the given capacity.
    explicit BlStringBufferUtf16(int32_t capacity);
    // An immutable buffer over `length` units that stay owned by the caller and
    // must outlive the buffer.
    BlStringBufferUtf16(const char16_t* units, int32_t length);
    ~BlStringBufferUtf16() override;

    char16_t GetCharAt(int32_t index) const override;
    void SetCharAt(int32_t index, char16_t ch) override;
    // Stores at the end without checking the capacity (the caller made room).
    void AppendChar(char16_t ch) override { mUnits[mOffset + mLength++] = ch; }
    // Longer lengths are padded with spaces; the capacity must already suffice.
    void SetLength(int32_t length) override;
    // Grows the storage to exactly `capacity` units when it is smaller.
    void EnsureCapacity(int32_t capacity) override;

    const char16_t* GetUnits() const { return mUnits + mOffset; }
    // The room after the units, for a writer that fills it and then adds the units it wrote
    // with Extend (room must have been made).
    char16_t* GetRoom() { return mUnits + mOffset + mLength; }
    void Extend(int32_t count) { mLength += count; }

    // Buffers come from the block pool; those made by Create carry their units behind them.
    // Each allocation keeps its size in front of the buffer, for its release.
    static void* operator new(size_t size) { return Allocate(size); }
    static void* operator new(size_t size, int32_t inlineUnits) {
        return Allocate(size + static_cast<size_t>(inlineUnits) * sizeof(char16_t));
    }
    static void operator delete(void* p) { Release(p); }
    static void operator delete(void* p, int32_t) { Release(p); }
    // Appends `count` units at once (room must have been made). Short pieces (a writer's
    // punctuation) are copied unit by unit; callers never pass units of this buffer.
    void AppendUnits(const char16_t* units, int32_t count) {
        if (count <= 0) {
            return;
        }
        char16_t* end = mUnits + mOffset + mLength;
        if (count <= 8) {
            for (int32_t i = 0; i < count; ++i) {
                end[i] = units[i];
            }
        } else {
            std::memmove(end, units, static_cast<size_t>(count) * sizeof(char16_t));
        }
        mLength += count;
    }

private:
    struct Inline {};
    BlStringBufferUtf16(int32_t capacity, Inline);
    static void* Allocate(size_t size);
    static void Release(void* p);

    char16_t* mUnits;
    bool mUnitsInline = false; // the units lie behind the buffer in its own allocation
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
    // Takes other's buffer; other is empty afterwards.
    BlString(BlString&& other) noexcept : mBuffer(other.mBuffer) { other.mBuffer = nullptr; }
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
    // The text of `length` bytes of UTF-8, as String::DecodeUTF8 gives it of the bytes made
    // zero-terminated (it ends at a 0 byte, or at a 0 the bytes decode to).
    static BlString DecodeUtf8(const signed char* bytes, int32_t length);
    virtual ~BlString();

    BlString& operator=(const BlString& other) {
        Assign(other);
        return *this;
    }

    // Makes this string hold other's text, reusing an unshared buffer that is large
    // enough and sharing other's buffer otherwise.
    void Assign(const BlString& other);
    int32_t GetLength() const { return mBuffer != nullptr ? mBuffer->GetLength() : 0; }
    // index must lie in 0 .. length - 1 (0 is returned outside).
    char16_t GetCharAt(int32_t index) const;
    // Cuts the text or pads it with spaces; 0 or less empties the string.
    void SetLength(int32_t length);
    // Makes this string hold a buffer of its own with room for n units.
    void EnsureCapacity(int32_t n);

    void Append(const char16_t* text);
    void Append(char16_t ch) {
        if (BlStringBufferUtf16* buffer = RoomFor(1)) {
            buffer->AppendChar(ch);
        } else {
            AppendGrowing(ch);
        }
    }
    void Append(const BlString& other);
    void Append(double value);
    void Append(int value) { Append(static_cast<long long>(value)); }
    void Append(long value) { Append(static_cast<long long>(value)); }
    void Append(long long value);
    // Appends `count` units (no terminator needed).
    void Append(const char16_t* units, int32_t count) {
        BlStringBufferUtf16* buffer = count > 0 && units != nullptr ? RoomFor(count) : nullptr;
        if (buffer != nullptr && (units + count <= buffer->GetUnits() ||
                                  units >= buffer->GetUnits() + buffer->GetCapacity())) {
            buffer->AppendUnits(units, count);
        } else {
            AppendGrowing(units, count);
        }
    }

    // Same object, same buffer, both empty, or the same units.
    bool Equals(const BlString& other) const {
        if (other.mBuffer == mBuffer) {
            return true;
        }
        const int32_t length = GetLength();
        if (length != other.GetLength()) {
            return false;
        }
        const char16_t* a = GetUnits();
        const char16_t* b = other.GetUnits();
        if (a == nullptr || b == nullptr || length > 16) {
            return EqualUnits(other);
        }
        // Short texts (member names) compared in place.
        for (int32_t i = 0; i < length; ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }
    bool operator==(const BlString& other) const { return Equals(other); }
    // Index of the first unit equal to ch, or -1.
    int32_t Find(char16_t ch) const;
    // A terminated copy of the units.
    BlUtf16Array ToUtf16() const;

    // The units in place (not terminated) when the buffer is UTF-16, else null;
    // valid until the string changes.
    const char16_t* GetUnits() const {
        return mBuffer != nullptr && mBuffer->GetEncoding() == ENC_UTF16BE
                   ? static_cast<const BlStringBufferUtf16*>(mBuffer)->GetUnits()
                   : nullptr;
    }

    // The number text Append(double) writes, as bytes into out (kNumberTextSize bytes);
    // returns its length.
    static constexpr int32_t kNumberTextSize = 420;
    static int32_t NumberText(double value, char* out);

private:
    // Makes this string hold a mutable UTF-16 buffer of its own with room for n
    // units; appends grow it geometrically so that long texts are built in linear time.
    BlStringBufferUtf16* Reserve(int32_t n, bool geometric);
    // This string's own mutable UTF-16 buffer when it has room for n more units, else null.
    BlStringBufferUtf16* RoomFor(int32_t n) const {
        return mBuffer != nullptr && mBuffer->GetEncoding() == ENC_UTF16BE &&
                       mBuffer->IsMutable() && !mBuffer->IsShared() &&
                       mBuffer->GetLength() + n <= mBuffer->GetCapacity()
                   ? static_cast<BlStringBufferUtf16*>(mBuffer)
                   : nullptr;
    }
    // Equals for texts of the same length that are long or not held as UTF-16.
    bool EqualUnits(const BlString& other) const;
    // The appends that may need a new or larger buffer.
    void AppendGrowing(char16_t ch);
    void AppendGrowing(const char16_t* units, int32_t count);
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
