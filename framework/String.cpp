/*
 * Implements String as a zero-terminated UTF-16 buffer in mData, with mCapacity counting its units
 * including the terminator; the length is found by scanning for the terminator on every call.
 * Assign builds the new buffer before releasing the old one, Grow reallocates only when the
 * capacity is short, and in-place edits shift units with memmove, terminator included.
 * UsePackageText points the string at a buffer it did not allocate and marks it with
 * kPackageCapacity, and every release goes through ReleaseBuffer. The remaining methods convert to
 * and from UTF-8, parse decimal numbers and split style tags out of the text.
 */
#include "framework/String.h"

#include <cstring>
#include <functional>
#include <vector>

#include "framework/ObjectManager.h"
#include "framework/StringUtils.h"
#include "framework/Utf8.h"

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

// Only space, tab, line feed and carriage return count as blank for Trim.
bool IsBlank(char16_t c) {
    return c == 32 || c == 9 || c == 10 || c == 13;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// True when p points into the units [begin, end].
bool PointsInto(const char16_t* p, const char16_t* begin, const char16_t* end) {
    // std::less_equal gives a total order even for pointers outside the buffer, where a plain <=
    // comparison would be unspecified.
    return std::less_equal<const char16_t*>()(begin, p) &&
           std::less_equal<const char16_t*>()(p, end);
}

} // namespace

String::String() : mData(nullptr), mCapacity(0) {
    // Even the empty string gets a one-unit buffer holding the terminator, so mData is not null
    // after this constructor.
    Assign(u"", 0, 0);
}

String::String(const char16_t* units) : mData(nullptr), mCapacity(0) {
    Assign(units);
}

String::String(const String& other) : mData(nullptr), mCapacity(0) {
    Assign(other);
}

String::String(const char16_t* units, int32_t count) : mData(nullptr), mCapacity(0) {
    // A null source or a count of zero or less gives an empty string; otherwise exactly count
    // units are copied, zeros included, though GetLength stops at the first zero.
    count = units != nullptr && count > 0 ? count : 0;
    mData = new char16_t[count + 1];
    mCapacity = count + 1;
    if (count > 0) {
        std::memcpy(mData, units, static_cast<size_t>(count) * sizeof(char16_t));
    }
    mData[count] = 0;
}

String::String(const String& other, int start, int32_t count) : mData(nullptr), mCapacity(0) {
    Assign(other.mData, start, count);
}

String::String(int value) : mData(nullptr), mCapacity(0) {
    Assign(static_cast<int32_t>(value));
}

String::String(short value) : mData(nullptr), mCapacity(0) {
    Assign(static_cast<int32_t>(value));
}

String::String(signed char value) : mData(nullptr), mCapacity(0) {
    Assign(static_cast<int32_t>(value));
}

String::String(long value) : String(static_cast<long long>(value)) {}

String::String(long long value) : mData(nullptr), mCapacity(0) {
    char16_t digits[32];
    const int first = StringUtils::StringLongLong(digits, static_cast<int64_t>(value));
    Assign(digits + first);
}

String::~String() {
    ReleaseBuffer();
}

String String::DecodeUTF8(const signed char* utf8) {
    // Decoded straight into the string's own buffer (a unit a byte at most).
    const size_t bytes = std::strlen(reinterpret_cast<const char*>(utf8));
    auto* units = new char16_t[bytes + 1];
    const int32_t count =
        Utf8::DecodeText(reinterpret_cast<const unsigned char*>(utf8), bytes, units);
    units[count] = 0;
    return String(units, static_cast<int32_t>(bytes + 1), Adopt{});
}

String String::DecodeUTF8(const char* utf8) {
    return DecodeUTF8(reinterpret_cast<const signed char*>(utf8));
}

String String::FromChar(char16_t ch) {
    const char16_t units[2] = {ch, 0};
    return String(units);
}

void String::ReleaseBuffer() {
    SafeReleaseBlock(mData);
}

void String::Assign(const char16_t* units, int start, int count) {
    // When units is this string's own buffer the call does nothing, whatever start and count are.
    if (units == mData) {
        return;
    }
    if (count < 0) {
        count = 0;
    }
    const int32_t capacity = count + 1;
    char16_t* buffer = new char16_t[capacity];
    buffer[0] = 0;
    StringUtils::StringNCopy(buffer, units, 0, start, count);
    buffer[capacity - 1] = 0;
    // The source is read before the old buffer goes, so a source inside it stays valid.
    ReleaseBuffer();
    mData = buffer;
    mCapacity = capacity;
}

void String::Assign(const char16_t* units) {
    Assign(units, 0, StringUtils::StringLen(units));
}

void String::Assign(const String& other) {
    Assign(other.mData);
}

void String::Assign(int32_t value) {
    char16_t digits[16];
    const int first = StringUtils::StringLong(digits, value);
    Assign(digits + first);
}

void String::UsePackageText(char16_t* units) {
    // Passing the current buffer again does nothing; otherwise the old buffer is released and the
    // given one is used in place.
    if (units == mData) {
        return;
    }
    ReleaseBuffer();
    mData = units;
    mCapacity = kPackageCapacity;
}

void String::Grow(int32_t needed) {
    if (mCapacity >= needed) {
        return;
    }
    // The capacity rounds up past needed to a multiple of 16: needed 15 gives 16, while needed 16
    // or 20 gives 32.
    const int32_t capacity = ((needed >> 4) + 1) * 16;
    char16_t* buffer = new char16_t[capacity];
    StringUtils::StringCopy(buffer, mData);
    // Package text is left where it lies; only a heap buffer is freed.
    ReleaseBuffer();
    mData = buffer;
    mCapacity = capacity;
}

String& String::AddAssign(const char16_t* units) {
    if (units == mData) {
        return *this;
    }
    const int32_t length = GetLength();
    if (PointsInto(units, mData, mData + length)) {
        // A tail of our own text: copy it out before growing frees the buffer.
        const String tail(units);
        return AddAssign(tail.mData);
    }
    const int32_t added = StringUtils::StringLen(units);
    Grow(length + added + 1);
    StringUtils::StringCopy(mData + length, units);
    return *this;
}

String& String::AddAssign(const String& other) {
    return AddAssign(other.mData);
}

String String::Add(const char16_t* units) const {
    String result(*this);
    result.AddAssign(units);
    return result;
}

void String::InsertCharAt(int32_t pos, char16_t ch) {
    const int32_t length = GetLength();
    if (pos < 0 || pos > length) {
        return;
    }
    Grow(length + 2);
    // Moves length - pos + 1 units so the terminator shifts too: "abc" with 'x' at 1 moves "bc"
    // and the 0, giving "axbc"; pos equal to the length appends.
    std::memmove(mData + pos + 1, mData + pos, (length - pos + 1) * sizeof(char16_t));
    mData[pos] = ch;
}

void String::RemoveCharAt(int32_t pos, int32_t count) {
    const int32_t length = GetLength();
    if (pos < 0 || pos >= length || count <= 0) {
        return;
    }
    // count is clipped to what lies after pos: "abcde" with pos 1 and count 10 removes 4 units,
    // leaving "a".
    if (count > length - pos) {
        count = length - pos;
    }
    std::memmove(mData + pos, mData + pos + count, (length - pos - count + 1) * sizeof(char16_t));
}

void String::ReplaceCharAt(int32_t pos, char16_t ch) {
    // pos must lie in 0..GetLength() - 1; it is not checked here.
    mData[pos] = ch;
}

void String::ReplaceStringAt(int32_t pos, const String& text, int32_t count) {
    if (&text == this) {
        // Replacing with itself works on a copy, because the inserts below may reallocate the
        // buffer that text reads from.
        const String copy(text);
        ReplaceStringAt(pos, copy, count);
        return;
    }
    const int32_t length = GetLength();
    if (pos < 0 || pos > length) {
        return;
    }
    if (count < 0) {
        count = 0;
    }
    if (count > length - pos) {
        count = length - pos;
    }
    const int32_t textLength = text.GetLength();
    if (textLength < count) {
        // A shorter text overwrites its units and pulls the rest left: "abcdef" with pos 1, count
        // 3 and text "X" gives "aXef".
        std::memcpy(mData + pos, text.mData, textLength * sizeof(char16_t));
        std::memmove(mData + pos + textLength, mData + pos + count,
                     (length - pos - count + 1) * sizeof(char16_t));
        return;
    }
    // A text at least as long overwrites count units and inserts the rest one at a time, each
    // insert growing and shifting: "abc" with pos 1, count 1 and text "XYZ" gives "aXYZc".
    std::memcpy(mData + pos, text.mData, count * sizeof(char16_t));
    for (int32_t k = count; k < textLength; ++k) {
        InsertCharAt(pos + k, text.mData[k]);
    }
}

void String::Trim() {
    const int32_t length = GetLength();
    int32_t first = 0;
    while (first < length && IsBlank(mData[first])) {
        ++first;
    }
    int32_t last = length - 1;
    while (last >= first && IsBlank(mData[last])) {
        --last;
    }
    // An all-blank text leaves first at the length, so Substring returns the empty string; an
    // empty text changes nothing.
    if (first > 0 || last < length - 1) {
        Assign(Substring(first, last - first + 1));
    }
}

void String::ToLower() {
    for (char16_t* p = mData; *p != 0; ++p) {
        const char16_t c = *p;
        // ASCII capitals and the Latin-1 capitals 192 to 222 shift by 32; 215, the multiplication
        // sign, is left alone.
        if ((c >= 'A' && c <= 'Z') || (c >= 192 && c <= 214) || (c >= 216 && c <= 222)) {
            *p = c + 32;
        }
    }
}

void String::ToUpper() {
    for (char16_t* p = mData; *p != 0; ++p) {
        const char16_t c = *p;
        // The ranges mirror ToLower; 247, the division sign, and 255 fall outside them and are
        // left alone.
        if ((c >= 'a' && c <= 'z') || (c >= 224 && c <= 246) || (c >= 248 && c <= 254)) {
            *p = c - 32;
        }
    }
}

int32_t String::GetLength() const {
    // Scans to the terminator on every call, so each method that asks for the length pays a full
    // pass.
    return StringUtils::StringLen(mData);
}

bool String::Equals(const String& other) const {
    const int32_t length = GetLength();
    if (length != other.GetLength()) {
        return false;
    }
    return std::memcmp(mData, other.mData, length * sizeof(char16_t)) == 0;
}

int32_t String::FindChar(char16_t ch, int32_t start) const {
    const int32_t length = GetLength();
    // A negative start searches from 0, unlike FindSubstring, which answers -1 for it.
    for (int32_t i = start < 0 ? 0 : start; i < length; ++i) {
        if (mData[i] == ch) {
            return i;
        }
    }
    return -1;
}

int32_t String::FindSubstring(const String& pattern, int32_t start) const {
    if (start < 0) {
        return -1;
    }
    return StringUtils::StringFindSubstring(mData, pattern.mData, start);
}

int32_t String::FindSubstring(const String& pattern) const {
    return FindSubstring(pattern, 0);
}

String String::Substring(int32_t start, int32_t count) const {
    const int32_t length = GetLength();
    if (start < 0 || start >= length) {
        return String();
    }
    // A negative or too large count takes the rest: "hello" with start 1 and count -1 gives
    // "ello"; a start at or past the length gives the empty string.
    if (count < 0 || count > length - start) {
        count = length - start;
    }
    return String(*this, start, count);
}

bool String::IsNumber() const {
    const char16_t* p = mData;
    // One leading '-' is allowed; the empty string and a lone "-" also pass, since none of their
    // units fails the digit test.
    if (*p == '-') {
        ++p;
    }
    for (; *p != 0; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
    }
    return true;
}

namespace {

// Sums digit weights over the text in 32 bits: the weight starts at 10 raised to the
// length and loses a factor 10 per unit (texts too long for it wrap, not overflow).
template <class U> U SpelledNumber(const char16_t* units, int32_t length) {
    // Example: "-12" starts with weight 1000; the '-' uses up the weight 100 and only sets the
    // sign, then 10 * 1 + 1 * 2 gives 12, returned as -12. A '-' anywhere sets the sign, and any
    // other non-digit adds (unit - '0') times its weight unchecked.
    U weight = 1;
    for (int32_t i = 0; i < length; ++i) {
        weight *= 10;
    }
    U sum = 0;
    bool negative = false;
    for (int32_t i = 0; i < length; ++i) {
        weight /= 10;
        if (units[i] == '-') {
            negative = true;
        } else {
            sum += weight * static_cast<U>(static_cast<int32_t>(units[i]) - '0');
        }
    }
    return negative ? U(0) - sum : sum;
}

} // namespace

int32_t String::ToLong() const {
    return static_cast<int32_t>(SpelledNumber<uint32_t>(mData, GetLength()));
}

int64_t String::ToLong64() const {
    // The same sum with each unit's weight formed from the right in 64 bits, so that every
    // 64-bit value reads back exactly, a leading '-' included.
    const int32_t length = GetLength();
    uint64_t weight = 1;
    uint64_t sum = 0;
    bool negative = false;
    // Weights grow from the last unit, so "123" sums 3 * 1 + 2 * 10 + 1 * 100; a '-' anywhere sets
    // the sign.
    for (int32_t i = length - 1; i >= 0; --i) {
        if (mData[i] == '-') {
            negative = true;
        } else {
            sum += weight * static_cast<uint64_t>(static_cast<int32_t>(mData[i]) - '0');
        }
        weight *= 10;
    }
    return static_cast<int64_t>(negative ? uint64_t(0) - sum : sum);
}

int32_t String::GetUtf8EncodedDataSize(const char16_t* units) {
    int32_t bytes = 1;
    for (const char16_t* p = units; *p != 0; ++p) {
        // Bytes per unit match ConvertCharToUtf8, which encodes each unit on its own, surrogates
        // included; the starting 1 is the terminator. "aé€" needs 1 + 2 + 3 + 1 = 7.
        bytes += *p < 0x80 ? 1 : (*p < 0x800 ? 2 : 3);
    }
    return bytes;
}

int32_t String::ConvertCharToUtf8(const char16_t* units, signed char* out) {
    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    int32_t n = 0;
    for (const char16_t* p = units; *p != 0; ++p) {
        const unsigned c = *p;
        if (c < 0x80) {
            o[n++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            o[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            o[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            o[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            o[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            o[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    // The count returned includes the terminator, so it matches GetUtf8EncodedDataSize for the
    // same text.
    o[n++] = 0;
    return n;
}

int32_t String::ConvertUtf8ToChar(const signed char* utf8, char16_t* out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    int32_t n = 0;
    for (;;) {
        // Each input byte yields at most one unit, so out needs the byte count plus one; the count
        // returned includes the terminator.
        const unsigned b = *p;
        if (b == 0) {
            out[n++] = 0;
            return n;
        }
        ++p;
        if (b < 0x80) {
            out[n++] = static_cast<char16_t>(b);
            continue;
        }
        if (IsContinuation(static_cast<unsigned char>(b))) {
            out[n++] = u'?';
            continue;
        }
        // A lead byte: its leading 1 bits give the length of the sequence.
        int length = 0;
        // Example: 0xC3 has two leading 1 bits, so length is 2 and the lead keeps 0xC3 & 0x1F =
        // 0x03; with 0xA9 following, the value is (0x03 << 6) | 0x29 = 0xE9.
        while (length < 8 && (b & (0x80u >> length)) != 0) {
            ++length;
        }
        // Take the continuation bytes that are there; a 0 byte or any other byte cuts
        // the sequence short and is looked at afresh.
        unsigned value = b & (0xFFu >> (length + 1));
        int taken = 0;
        while (taken < length - 1 && IsContinuation(*p)) {
            value = (value << 6) | (*p & 0x3F);
            ++p;
            ++taken;
        }
        if (taken < length - 1) {
            out[n++] = kReplacementChar;
        } else if (length >= 4) {
            // Characters beyond 16 bits have no single unit.
            out[n++] = u'?';
        } else {
            out[n++] = static_cast<char16_t>(value);
        }
    }
}

// Tags are the three units "<d>" for a digit d, which opens style d, and "</>", which closes the
// latest open style. Example with enough capacity: "a<1>bc</>d" gives the runs (0,0), (1,1), (3,0)
// and the end entry (5,0), returns 4 and leaves the text "abcd". A capacity below 2 writes nothing
// and returns 0.
int String::ParseTaggedString(short* runStarts, signed char* runStyles, int capacity) {
    if (capacity < 2) {
        return 0;
    }
    runStarts[0] = 0;
    runStyles[0] = 0;
    int k = 1;
    int32_t j = 0;
    const int32_t length = GetLength();
    if (length == 0) {
        // Empty text still gets the end entry at length + 1 = 1, the same place the closing entry
        // takes below.
        runStarts[1] = 1;
        runStyles[1] = 0;
        return 2;
    }

    // Style stack with style 0 at the bottom. An opening tag is taken only while the
    // run table keeps room for its own run, for the run of every closing tag still
    // pending and for the closing entry; otherwise it stays in the text, and so does
    // its matching closing tag. Closing tags with nothing open are dropped.
    std::vector<signed char> stack(capacity);
    stack[0] = 0;
    int top = 0;
    int extraDepth = 0;
    // The stripped text is never longer than the original, so length + 1 units suffice.
    std::vector<char16_t> stripped(length + 1);

    auto restyle = [&](signed char style) {
        // A run that would start where the last one does just takes the new style, so no empty run
        // is stored; a repeat of the last style adds nothing; k + 1 < capacity keeps a slot for
        // the closing entry.
        if (runStarts[k - 1] == j) {
            runStyles[k - 1] = style;
        } else if (runStyles[k - 1] != style && k + 1 < capacity) {
            runStarts[k] = static_cast<short>(j);
            runStyles[k] = style;
            ++k;
        }
    };
    auto keepAsText = [&](int32_t at) {
        for (int n = 0; n < 3; ++n) {
            stripped[j++] = mData[at + n];
        }
    };

    int32_t i = 0;
    while (i < length) {
        const char16_t c = mData[i];
        // With fewer than three units left no tag can start here, so a trailing '<' stays text.
        const bool tagShape = length - i >= 3 && c == '<' && mData[i + 2] == '>';
        const char16_t middle = tagShape ? mData[i + 1] : 0;
        if (tagShape && middle >= '0' && middle <= '9') {
            if (extraDepth > 0 || top == capacity - 1 || k + top + 2 >= capacity) {
                // Once one opening tag is kept as text, every opening tag inside it is kept too,
                // counted in extraDepth so that the matching closing tags also stay text.
                ++extraDepth;
                keepAsText(i);
                i += 3;
                continue;
            }
            i += 3;
            const signed char style = static_cast<signed char>(middle - '0');
            restyle(style);
            stack[++top] = style;
        } else if (tagShape && middle == '/') {
            if (extraDepth > 0) {
                --extraDepth;
                keepAsText(i);
                i += 3;
                continue;
            }
            i += 3;
            if (top == 0) {
                continue; // no style open: nothing to close
            }
            --top;
            restyle(stack[top]);
        } else {
            stripped[j++] = c;
            ++i;
        }
    }

    // The closing entry sits at the stripped length plus one, 5 for "abcd" in the example above.
    runStarts[k] = static_cast<short>(j + 1);
    runStyles[k] = 0;
    const int result = k + 1;
    if (result > 2) {
        // The text is replaced by its stripped form only when a run beyond the first one was
        // recorded.
        Assign(stripped.data(), 0, j);
    }
    return result;
}
