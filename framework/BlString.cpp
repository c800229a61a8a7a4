/*
 * Implements the shared string storage behind BlString and the JSON writer. A BlString only holds
 * a pointer to a reference-counted buffer. Reads go straight to that buffer. Any change first
 * passes through Reserve, which leaves the string holding a mutable UTF-16 buffer of its own with
 * enough room. When the old buffer is shared, immutable or of another encoding, Reserve copies the
 * text into a fresh one. Create places a new buffer's units behind the object in a block-pool
 * allocation. The first growth moves them to malloc storage, and after that realloc grows them.
 * DoubleText and WholeNumberText turn numbers into text, and NumberText passes DoubleText on to
 * the JSON writer.
 */
#include "framework/BlString.h"

#include "framework/BlockPool.h"
#include "framework/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// UTF-16 buffers are recognised by this array's address, not its text: GetUnits, Reserve and
// Append compare encodings by pointer.
const char16_t kEncUtf16Be[] = u"UTF16BE";

// The units of a mutable buffer: plain memory, so that growing can reallocate in place.
char16_t* AllocateUnits(int32_t capacity) {
    // malloc rather than new[] because EnsureCapacity later hands this storage to realloc and the
    // destructor frees it with free.
    auto* units = static_cast<char16_t*>(std::malloc(capacity * sizeof(char16_t)));
    if (units == nullptr) {
        throw std::bad_alloc();
    }
    return units;
}

// The text must be terminated by a 0 unit, which is not counted.
int32_t TextLength(const char16_t* text) {
    int32_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

// Decimal text of a whole number into out (at least 21 chars); returns the length.
int WholeNumberText(long long value, char* out) {
    char digits[24];
    int n = 0;
    // Work with the negative magnitude so that the smallest number needs no special case.
    long long v = value < 0 ? value : -value;
    // For a negative v, v % 10 lies in -9..0, so '0' - v % 10 is the digit. For 120, v is -120 and
    // the digits come out as '0', '2', '1'.
    do {
        digits[n++] = static_cast<char>('0' - v % 10);
        v /= 10;
    } while (v != 0);
    int len = 0;
    if (value < 0) {
        out[len++] = '-';
    }
    // The digits were produced lowest first, so they are copied out in reverse.
    while (n > 0) {
        out[len++] = digits[--n];
    }
    return len;
}

// The number text of a double into out (at least 400 chars); returns the length.
// The smallest count n of decimal places (0 to 9) that makes v * 10^n whole is
// used: the digits of |v * 10^n| with a point before the last n, no digit before
// the point when the whole part is 0. Values that need more places are written
// in their shortest round-trip form, with the same convention for a leading 0.
int DoubleText(double v, char* out) {
    if (std::isnan(v)) {
        std::memcpy(out, "NaN", 3);
        return 3;
    }
    // This must come before the loop: an infinity equals its own ceiling and would be taken as
    // whole.
    if (std::isinf(v)) {
        const char* text = v < 0 ? "-Infinity" : "Infinity";
        const int len = static_cast<int>(std::strlen(text));
        std::memcpy(out, text, len);
        return len;
    }
    double scale = 1.0;
    // For example, 0.25 is not whole at scale 1 or 10 but gives 25 at scale 100, so n = 2 and
    // places = 2, and the text is ".25". For 2.5, scale 10 gives 25 with n > places, so the text
    // is "2.5".
    for (int places = 0; places <= 9; ++places, scale *= 10.0) {
        const double scaled = v * scale;
        if (scaled != std::ceil(scaled)) {
            continue;
        }
        char digits[400];
        const double magnitude = std::fabs(scaled);
        // Below 9e18 the magnitude fits a long long. Larger whole values go through "%.0f", which
        // prints every integer digit (hence the 400 bytes).
        const int n = magnitude < 9e18 ? WholeNumberText(static_cast<long long>(magnitude), digits)
                                       : std::snprintf(digits, sizeof digits, "%.0f", magnitude);
        int len = 0;
        if (v < 0) {
            out[len++] = '-';
        }
        if (places == 0) {
            std::memcpy(out + len, digits, n);
            return len + n;
        }
        if (n > places) {
            std::memcpy(out + len, digits, n - places);
            len += n - places;
            out[len++] = '.';
            std::memcpy(out + len, digits + n - places, places);
            return len + places;
        }
        // The whole part is 0, so zeros pad between the point and the digits: 0.0625 gives scaled
        // 625 at 4 places, and the text is ".0625".
        out[len++] = '.';
        for (int i = n; i < places; ++i) {
            out[len++] = '0';
        }
        std::memcpy(out + len, digits, n);
        len += n;
        return len;
    }
    // No scale up to 10^9 made the value whole, so to_chars gives its shortest round-trip text,
    // which may carry an exponent.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v);
    int n = static_cast<int>(result.ptr - text);
    int len = 0;
    int i = 0;
    if (text[0] == '-') {
        out[len++] = '-';
        i = 1;
    }
    // Only a "0" directly before the point is dropped, so "0.1234567891" becomes ".1234567891" and
    // "-0.5e-10"-style texts keep their sign.
    if (text[i] == '0' && i + 1 < n && text[i + 1] == '.') {
        ++i;
    }
    std::memcpy(out + len, text + i, n - i);
    return len + n - i;
}

} // namespace

// ---------------------------------------------------------------------------
// Buffers

BlStringBuffer::BlStringBuffer(const char16_t* encoding, int32_t capacity)
    : mEncoding(encoding), mCapacity(capacity) {}

BlStringBuffer::~BlStringBuffer() = default;

char16_t BlStringBuffer::GetCharAt(int32_t) const {
    return 0;
}
void BlStringBuffer::SetCharAt(int32_t, char16_t) {}
void BlStringBuffer::AppendChar(char16_t) {}
void BlStringBuffer::SetLength(int32_t) {}
void BlStringBuffer::EnsureCapacity(int32_t) {}

void BlStringBuffer::RemoveRef() {
    // The old count is compared, so a buffer held once (count 1) is deleted here. For UTF-16
    // buffers the class's operator delete returns the block to the pool.
    if (mRefCount-- <= 1) {
        delete this;
    }
}

// A negative capacity becomes 0, and a capacity of 0 allocates nothing, leaving mUnits null.
BlStringBufferUtf16::BlStringBufferUtf16(int32_t capacity)
    : BlStringBuffer(BlString::ENC_UTF16BE, capacity < 0 ? 0 : capacity),
      mUnits(mCapacity > 0 ? AllocateUnits(mCapacity) : nullptr) {}

// this + 1 is the first byte after the object, where operator new(size, inlineUnits) reserved room
// for the units.
BlStringBufferUtf16::BlStringBufferUtf16(int32_t capacity, Inline)
    : BlStringBuffer(BlString::ENC_UTF16BE, capacity < 0 ? 0 : capacity),
      mUnits(reinterpret_cast<char16_t*>(this + 1)), mUnitsInline(true) {}

// The size of each buffer's allocation lies in the 16 bytes before it.
constexpr size_t kSizeHeader = 16;

// The pool block is laid out as 16 header bytes holding the block's total size, then the buffer.
// Release reads that size back, so the pool gets the same byte count it handed out.
void* BlStringBufferUtf16::Allocate(size_t size) {
    auto* block = static_cast<char*>(BlockPool::Allocate(size + kSizeHeader));
    *reinterpret_cast<size_t*>(block) = size + kSizeHeader;
    return block + kSizeHeader;
}

void BlStringBufferUtf16::Release(void* p) {
    if (p != nullptr) {
        char* block = static_cast<char*>(p) - kSizeHeader;
        BlockPool::Release(block, *reinterpret_cast<size_t*>(block));
    }
}

BlStringBufferUtf16* BlStringBufferUtf16::Create(int32_t capacity) {
    capacity = capacity < 0 ? 0 : capacity;
    // The placement form picks operator new(size, int32_t), which adds room for capacity units. If
    // the constructor threw, the matching operator delete would return the block.
    return new (capacity) BlStringBufferUtf16(capacity, Inline{});
}

BlStringBufferUtf16::BlStringBufferUtf16(const char16_t* units, int32_t length)
    : BlStringBuffer(BlString::ENC_UTF16BE, -1), mUnits(const_cast<char16_t*>(units)) {
    mLength = length;
}

BlStringBufferUtf16::~BlStringBufferUtf16() {
    // Inline units are part of the pool block that operator delete releases, so only malloc
    // storage is freed here.
    if (IsMutable() && !mUnitsInline) {
        std::free(mUnits);
    }
}

char16_t BlStringBufferUtf16::GetCharAt(int32_t index) const {
    return index >= 0 && index < mLength ? mUnits[mOffset + index] : 0;
}

void BlStringBufferUtf16::SetCharAt(int32_t index, char16_t ch) {
    if (IsMutable() && index >= 0 && index < mLength) {
        mUnits[mOffset + index] = ch;
    }
}

void BlStringBufferUtf16::SetLength(int32_t length) {
    if (!IsMutable()) {
        return;
    }
    if (length < 0) {
        length = 0;
    }
    // These writes do not grow the storage. BlString::SetLength reserves the length first.
    for (int32_t i = mLength; i < length; ++i) {
        mUnits[mOffset + i] = u' ';
    }
    mLength = length;
}

void BlStringBufferUtf16::EnsureCapacity(int32_t capacity) {
    if (!IsMutable() || mCapacity >= capacity) {
        return;
    }
    // The units are moved to the front so that the kept or copied storage starts at index 0,
    // matching the offset reset below.
    if (mOffset > 0 && mLength > 0) {
        std::memmove(mUnits, mUnits + mOffset, mLength * sizeof(char16_t));
    }
    // Inline units lie inside the pool block, so they cannot be handed to realloc.
    if (mUnitsInline) {
        // The units leave the buffer's own allocation for storage that can grow.
        char16_t* units = AllocateUnits(capacity);
        if (mLength > 0) {
            std::memcpy(units, mUnits, mLength * sizeof(char16_t));
        }
        mUnits = units;
        mUnitsInline = false;
    } else {
        // Reallocation lets a long text (a document being written) grow without copying
        // it each time.
        auto* units = static_cast<char16_t*>(std::realloc(mUnits, capacity * sizeof(char16_t)));
        if (units == nullptr) {
            throw std::bad_alloc();
        }
        mUnits = units;
    }
    mOffset = 0;
    mCapacity = capacity;
}

// ---------------------------------------------------------------------------
// BlUtf16Array

BlUtf16Array::BlUtf16Array(const char16_t* units, int32_t length)
    : mData(new char16_t[length + 1]), mUseCount(new int32_t(1)) {
    if (length > 0) {
        std::memcpy(mData, units, length * sizeof(char16_t));
    }
    // The terminator is always written, even for ToUtf16's empty array built from null units.
    mData[length] = 0;
}

BlUtf16Array::BlUtf16Array(const BlUtf16Array& other)
    : mData(other.mData), mUseCount(other.mUseCount) {
    ++*mUseCount;
}

BlUtf16Array& BlUtf16Array::operator=(const BlUtf16Array& other) {
    // Comparing data pointers skips self-assignment and copies between holders of one array. The
    // other count is raised before this one is released.
    if (mData != other.mData) {
        ++*other.mUseCount;
        Release();
        mData = other.mData;
        mUseCount = other.mUseCount;
    }
    return *this;
}

BlUtf16Array::~BlUtf16Array() {
    Release();
}

void BlUtf16Array::Release() {
    if (--*mUseCount <= 0) {
        delete[] mData;
        delete mUseCount;
    }
    mData = nullptr;
    mUseCount = nullptr;
}

// ---------------------------------------------------------------------------
// BlString

const char16_t* const BlString::ENC_UTF16BE = kEncUtf16Be;

BlString::BlString() = default;

// Both strings now share one buffer. The first one to change goes through Reserve, which copies.
BlString::BlString(const BlString& other) : mBuffer(other.mBuffer) {
    if (mBuffer != nullptr) {
        mBuffer->AddRef();
    }
}

BlString::BlString(const char16_t* text) {
    if (text != nullptr) {
        Append(text, TextLength(text));
    }
}

BlString::BlString(const char16_t* text, int32_t start, int32_t count) {
    if (text != nullptr && count > 0) {
        Append(text + start, count);
    }
}

BlString BlString::DecodeUtf8(const signed char* bytes, int32_t length) {
    BlString text;
    // A null or empty input gives a string without a buffer.
    if (bytes == nullptr || length <= 0) {
        return text;
    }
    // A unit a byte at most: decoded straight into the string's own buffer.
    BlStringBufferUtf16* buffer = text.Reserve(length, false);
    // DecodeText's result is taken as the number of units it wrote into the room, and Extend
    // counts them into the length.
    buffer->Extend(Utf8::DecodeText(reinterpret_cast<const unsigned char*>(bytes),
                                    static_cast<size_t>(length), buffer->GetRoom()));
    return text;
}

BlString::BlString(int value) {
    Append(static_cast<long long>(value));
}
BlString::BlString(long value) {
    Append(static_cast<long long>(value));
}
BlString::BlString(long long value) {
    Append(value);
}
BlString::BlString(double value) {
    Append(value);
}
BlString::BlString(bool value) {
    Append(value ? u"True" : u"False");
}

BlString::~BlString() {
    Release();
}

void BlString::Release() {
    if (mBuffer != nullptr) {
        mBuffer->RemoveRef();
        mBuffer = nullptr;
    }
}

void BlString::Assign(const BlString& other) {
    // A shared buffer already holds the same text, and this test also covers self-assignment.
    if (&other == this || other.mBuffer == mBuffer) {
        return;
    }
    const int32_t length = other.GetLength();
    if (length == 0) {
        if (mBuffer != nullptr && mBuffer->IsMutable() && !mBuffer->IsShared()) {
            mBuffer->SetLength(0);
        } else {
            Release();
        }
        return;
    }
    // AppendChar does not check room, hence the capacity test. The unit-by-unit copy works from
    // any kind of source buffer.
    if (mBuffer != nullptr && !mBuffer->IsShared() && mBuffer->IsMutable() &&
        mBuffer->GetCapacity() >= length) {
        mBuffer->SetLength(0);
        for (int32_t i = 0; i < length; ++i) {
            mBuffer->AppendChar(other.mBuffer->GetCharAt(i));
        }
        return;
    }
    Release();
    // Sharing here defers the copy: a later change to either string goes through Reserve, which
    // copies.
    mBuffer = other.mBuffer;
    mBuffer->AddRef();
}

char16_t BlString::GetCharAt(int32_t index) const {
    return mBuffer != nullptr ? mBuffer->GetCharAt(index) : 0;
}

BlStringBufferUtf16* BlString::Reserve(int32_t n, bool geometric) {
    if (mBuffer == nullptr) {
        // With no buffer yet, a new one gets exactly n units.
        mBuffer = BlStringBufferUtf16::Create(n);
    } else if (!mBuffer->IsMutable() || mBuffer->IsShared() ||
               mBuffer->GetEncoding() != ENC_UTF16BE) {
        const int32_t length = mBuffer->GetLength();
        // The copy takes the larger of the length and n, so a small n never cuts the text. The old
        // holders keep the original buffer.
        auto* copy = BlStringBufferUtf16::Create(length > n ? length : n);
        if (const char16_t* units = GetUnits()) {
            copy->AppendUnits(units, length);
        } else {
            for (int32_t i = 0; i < length; ++i) {
                copy->AppendChar(mBuffer->GetCharAt(i));
            }
        }
        mBuffer->RemoveRef();
        mBuffer = copy;
    } else if (mBuffer->GetCapacity() < n) {
        int32_t capacity = n;
        if (geometric) {
            // Double (at least 16 units) so that a run of appends copies each unit
            // a bounded number of times.
            const int64_t doubled = 2 * static_cast<int64_t>(mBuffer->GetCapacity());
            const int64_t grown = doubled < 16 ? 16 : doubled;
            // For example, capacity 100 and n 101 give 200, and capacity 4 and n 5 give 16.
            // Capacity 100 and n 300 keep 300, since doubling falls short.
            if (grown > n) {
                capacity = grown > INT32_MAX ? INT32_MAX : static_cast<int32_t>(grown);
            }
        }
        mBuffer->EnsureCapacity(capacity);
    }
    // Every branch leaves a UTF-16 buffer here: a new one, a copy, or one that passed the encoding
    // test.
    return static_cast<BlStringBufferUtf16*>(mBuffer);
}

void BlString::EnsureCapacity(int32_t n) {
    if (n > 0) {
        Reserve(n, false);
    }
}

void BlString::SetLength(int32_t length) {
    if (length <= 0) {
        // Emptying an unshared mutable buffer keeps its storage for later appends; any other
        // buffer is just released.
        if (mBuffer != nullptr && mBuffer->IsMutable() && !mBuffer->IsShared()) {
            mBuffer->SetLength(0);
        } else {
            Release();
        }
        return;
    }
    Reserve(length, false)->SetLength(length);
}

void BlString::AppendGrowing(const char16_t* units, int32_t count) {
    if (units == nullptr || count <= 0) {
        return;
    }
    const int32_t length = GetLength();
    const char16_t* own = GetUnits();
    // For example, s.Append(s.GetUnits(), 3) would read storage that Reserve may realloc or
    // replace, so the units are copied out first.
    if (own != nullptr && units >= own && units < own + length) {
        // The units lie in this string's own storage, which may move while growing.
        BlString copy(units, 0, count);
        Append(copy);
        return;
    }
    Reserve(length + count, true)->AppendUnits(units, count);
}

void BlString::Append(const char16_t* text) {
    if (text != nullptr) {
        Append(text, TextLength(text));
    }
}

void BlString::AppendGrowing(char16_t ch) {
    Reserve(GetLength() + 1, true)->AppendChar(ch);
}

void BlString::Append(const BlString& other) {
    const int32_t count = other.GetLength();
    if (count == 0) {
        return;
    }
    // Hold other's buffer: it may be this string's own, which Reserve may replace.
    BlStringBuffer* source = other.mBuffer;
    // The extra reference also makes the buffer count as shared, so Reserve copies rather than
    // growing it in place, and source stays alive until RemoveRef.
    source->AddRef();
    BlStringBufferUtf16* target = Reserve(GetLength() + count, true);
    if (source->GetEncoding() == ENC_UTF16BE && source != target) {
        target->AppendUnits(static_cast<BlStringBufferUtf16*>(source)->GetUnits(), count);
    } else {
        // A source that is not UTF-16 has no units in place and is read through GetCharAt.
        for (int32_t i = 0; i < count; ++i) {
            target->AppendChar(source->GetCharAt(i));
        }
    }
    source->RemoveRef();
}

void BlString::Append(long long value) {
    char text[24];
    // The longest whole-number text, "-9223372036854775808", has 20 characters, which fits in 24.
    const int n = WholeNumberText(value, text);
    char16_t units[24];
    for (int i = 0; i < n; ++i) {
        units[i] = static_cast<char16_t>(text[i]);
    }
    Append(units, n);
}

int32_t BlString::NumberText(double value, char* out) {
    return DoubleText(value, out);
}

void BlString::Append(double value) {
    char text[kNumberTextSize];
    const int n = DoubleText(value, text);
    char16_t units[420];
    // DoubleText writes only ASCII bytes, so each byte widens to one unit.
    for (int i = 0; i < n; ++i) {
        units[i] = static_cast<char16_t>(text[i]);
    }
    Append(units, n);
}

bool BlString::EqualUnits(const BlString& other) const {
    const int32_t length = GetLength();
    const char16_t* a = GetUnits();
    const char16_t* b = other.GetUnits();
    // When both strings hold UTF-16 buffers, memcmp compares the equal-length units in one pass;
    // otherwise each unit is compared through GetCharAt.
    if (a != nullptr && b != nullptr) {
        return length == 0 || std::memcmp(a, b, length * sizeof(char16_t)) == 0;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (mBuffer->GetCharAt(i) != other.mBuffer->GetCharAt(i)) {
            return false;
        }
    }
    return true;
}

int32_t BlString::Find(char16_t ch) const {
    const int32_t length = GetLength();
    // GetCharAt works for any buffer kind; an empty string gives -1 without touching mBuffer.
    for (int32_t i = 0; i < length; ++i) {
        if (mBuffer->GetCharAt(i) == ch) {
            return i;
        }
    }
    return -1;
}

BlUtf16Array BlString::ToUtf16() const {
    const int32_t length = GetLength();
    // UTF-16 units are copied directly. Any other buffer is first gathered into a temporary UTF-16
    // string so that the array can be built from contiguous units.
    if (const char16_t* units = GetUnits()) {
        return BlUtf16Array(units, length);
    }
    BlUtf16Array result(nullptr, 0);
    if (length > 0) {
        BlString copy;
        // Reserving exactly length units keeps the unchecked AppendChar calls in bounds.
        copy.Reserve(length, false);
        for (int32_t i = 0; i < length; ++i) {
            copy.mBuffer->AppendChar(mBuffer->GetCharAt(i));
        }
        result = BlUtf16Array(copy.GetUnits(), length);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Helpers

int32_t BlMath::Pow(int32_t base, int32_t exponent) {
    if (base == 0 || exponent < 0) {
        return 0;
    }
    // Unsigned arithmetic makes the wrapping well defined. For 3^5, e = 5 takes factor 3 into the
    // result. Then e = 2 squares the factor to 81, and e = 1 gives 3 * 81 = 243.
    uint32_t result = 1;
    uint32_t factor = static_cast<uint32_t>(base);
    uint32_t e = static_cast<uint32_t>(exponent);
    while (e != 0) {
        if (e & 1) {
            result *= factor;
        }
        factor *= factor;
        e >>= 1;
    }
    return static_cast<int32_t>(result);
}

void BlArray::Copy(const char16_t* source, int32_t sourceIndex, char16_t* destination,
                   int32_t destinationIndex, int32_t count) {
    if (count > 0) {
        // memmove is used because source and destination may overlap.
        std::memmove(destination + destinationIndex, source + sourceIndex,
                     count * sizeof(char16_t));
    }
}
