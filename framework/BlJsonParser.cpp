#include "framework/BlJsonParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool StartsNumber(char16_t c) {
    return c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

BlJsonParser::BlJsonParser(const BlString& text, int32_t maxDepth)
    : mText(text), mUnits(nullptr, 0), mData(text.GetUnits()), mLength(text.GetLength()),
      mMaxDepth(maxDepth) {
    // The units are read in place (the shared copy keeps them alive); another kind of
    // buffer is copied first.
    if (mData == nullptr) {
        mUnits = text.ToUtf16();
        mData = mUnits.GetData();
    }
}

BlJsonElement* BlJsonParser::Parse(const BlString& text) {
    return Parse(text, kDefaultMaxDepth);
}

BlJsonElement* BlJsonParser::Parse(const BlString& text, int32_t maxDepth) {
    BlJsonParser parser(text, maxDepth);
    return parser.ReadElement();
}

BlJsonElement* BlJsonParser::Parse(const BlString& text, const char16_t* member,
                                   ElementSink& sink) {
    BlJsonParser parser(text, kDefaultMaxDepth);
    parser.mSinkMember = BlString(member);
    parser.mSink = &sink;
    return parser.ReadElement();
}

BlJsonParser::Token BlJsonParser::ReadToMarker() {
    while (!AtEnd() && BlCharacter::IsWhiteSpace(mData[mPos])) {
        ++mPos;
    }
    if (AtEnd()) {
        return kNone;
    }
    switch (mData[mPos]) {
    case u'n':
        return kNullToken;
    case u'f':
    case u't':
        return kBooleanToken;
    case u'"':
        return kStringToken;
    case u'[':
        return kArrayStart;
    case u']':
        return kArrayEnd;
    case u'{':
        return kObjectStart;
    case u':':
        return kNameSeparator;
    case u'}':
        return kObjectEnd;
    case u',':
        return kValueSeparator;
    default:
        return StartsNumber(mData[mPos]) ? kNumberToken : kNone;
    }
}

bool BlJsonParser::FindStringAtCurrentPosition(const char16_t* word) const {
    int32_t i = 0;
    for (; word[i] != 0; ++i) {
        if (mPos + i >= mLength || mData[mPos + i] != word[i]) {
            return false;
        }
    }
    return true;
}

BlJsonElement* BlJsonParser::ReadElement() {
    if (AtEnd()) {
        return nullptr;
    }
    switch (ReadToMarker()) {
    case kNullToken:
        return ReadNull();
    case kBooleanToken:
        return ReadBoolean();
    case kNumberToken:
        return new BlJsonNumber(ParseNumber());
    case kStringToken:
        return ReadString();
    case kArrayStart:
    case kObjectStart: {
        if (mDepth >= mMaxDepth) {
            return nullptr;
        }
        ++mDepth;
        BlJsonElement* element = mData[mPos] == u'[' ? ReadArray() : ReadObject();
        --mDepth;
        return element;
    }
    default:
        return nullptr;
    }
}

BlJsonElement* BlJsonParser::ReadNull() {
    if (!FindStringAtCurrentPosition(u"null")) {
        return nullptr;
    }
    mPos += 4;
    if (!AtEnd()) {
        const char16_t c = mData[mPos];
        if (!BlCharacter::IsWhiteSpace(c) && c != u']' && c != u'}' && c != u',') {
            return nullptr;
        }
    }
    return new BlJsonNull();
}

BlJsonElement* BlJsonParser::ReadBoolean() {
    if (FindStringAtCurrentPosition(u"false")) {
        mPos += 5;
        return new BlJsonBoolean(false);
    }
    if (FindStringAtCurrentPosition(u"true")) {
        mPos += 4;
        return new BlJsonBoolean(true);
    }
    return nullptr;
}

BlJsonElement* BlJsonParser::ReadString() {
    return new BlJsonString(ParseString());
}

BlString BlJsonParser::ParseString() {
    BlString result;
    if ((AtEnd() || mData[mPos] != u'"') && ReadToMarker() != kStringToken) {
        return result;
    }
    ++mPos;
    // A string without escapes (the common case) is copied in one piece.
    int32_t end = mPos;
    while (end < mLength && mData[end] != u'"' && mData[end] != u'\\') {
        ++end;
    }
    if (end >= mLength || mData[end] == u'"') {
        result.Append(mData + mPos, end - mPos);
        mPos = end;
        if (!AtEnd()) {
            ++mPos; // the closing quote
        }
        return result;
    }
    result.EnsureCapacity(end - mPos + 16);
    int32_t runStart = mPos; // plain characters are appended in runs
    while (!AtEnd() && mData[mPos] != u'"') {
        if (mData[mPos] != u'\\' || mPos + 1 >= mLength) {
            ++mPos;
            continue;
        }
        result.Append(mData + runStart, mPos - runStart);
        const char16_t letter = mData[mPos + 1];
        mPos += 2;
        switch (letter) {
        case u'"':
        case u'/':
        case u'\\':
            result.Append(letter);
            break;
        case u'b':
            result.Append(char16_t(8));
            break;
        case u'f':
            result.Append(char16_t(12));
            break;
        case u'n':
            result.Append(char16_t(10));
            break;
        case u'r':
            result.Append(char16_t(13));
            break;
        case u't':
            result.Append(char16_t(9));
            break;
        default:
            // \u and unknown escapes stay as they are written; the four digits
            // of \u follow as ordinary characters.
            result.Append(u'\\');
            result.Append(letter);
            break;
        }
        runStart = mPos;
    }
    result.Append(mData + runStart, mPos - runStart);
    if (ReadToMarker() == kStringToken) {
        ++mPos;
    }
    return result;
}

BlString BlJsonParser::ParseName() {
    mNameId = -1;
    if ((AtEnd() || mData[mPos] != u'"') && ReadToMarker() != kStringToken) {
        mLastName = -1;
        return BlString();
    }
    // A plain name (no escape) met before is shared.
    const int32_t start = mPos + 1;
    int32_t end = start;
    while (end < mLength && mData[end] != u'"' && mData[end] != u'\\') {
        ++end;
    }
    if (end >= mLength || mData[end] != u'"') {
        mLastName = -1;
        return ParseString();
    }
    const int32_t length = end - start;
    const char16_t* units = mData + start;
    mPos = end + 1;
    // The objects of a list mostly repeat their names in the same order: the name that came
    // after the previous one last time is tried before the table.
    if (mLastName >= 0) {
        const int32_t guess = mFollowers[static_cast<size_t>(mLastName)];
        if (guess >= 0 && mNames[static_cast<size_t>(guess)].Is(units, length)) {
            mLastName = guess;
            mNameId = guess;
            return mNames[static_cast<size_t>(guess)].name;
        }
    }
    const uint32_t hash = HashUnits(units, length);
    const int32_t* known = mNameIndex.Find(
        hash, [&](int32_t i) { return mNames[static_cast<size_t>(i)].Is(units, length); });
    int32_t id = known != nullptr ? *known : -1;
    if (id < 0 && static_cast<int32_t>(mNames.size()) < kMaxNames) {
        id = static_cast<int32_t>(mNames.size());
        mNameIndex.Insert(hash, id);
        mNames.push_back(Name{BlString(units, 0, length), nullptr, length});
        mNames.back().units = mNames.back().name.GetUnits();
        mFollowers.push_back(-1);
    }
    if (mLastName >= 0) {
        mFollowers[static_cast<size_t>(mLastName)] = id;
    }
    mLastName = id;
    mNameId = id;
    return id >= 0 ? mNames[static_cast<size_t>(id)].name : BlString(units, 0, length);
}

// Reads a number: an optional '-', then an optional '+', digits with at most one
// point, then an optional exponent ('e' or 'E', an optional sign, digits). A
// second point, or a second '-', makes the number malformed: 0.0.
double BlJsonParser::ParseNumber() {
    if (AtEnd() || !StartsNumber(mData[mPos])) {
        return 0.0;
    }
    bool negative = false;
    if (mData[mPos] == u'-') {
        negative = true;
        ++mPos;
        if (AtEnd() || !StartsNumber(mData[mPos])) {
            return 0.0;
        }
    }
    bool malformed = false;
    if (mData[mPos] == u'+') {
        ++mPos;
    } else if (mData[mPos] == u'-') {
        ++mPos;
        malformed = true;
    }
    // The significant digits (up to 40, enough for a double) with a decimal exponent,
    // converted at the end with correct rounding.
    constexpr int32_t kMaxSignificant = 40;
    char text[kMaxSignificant + 24];
    int32_t significant = 0;
    int32_t mantissaDigits = 0;
    int64_t exponent = 0;
    bool point = false;
    while (!AtEnd()) {
        const char16_t c = mData[mPos];
        if (c == u'.') {
            ++mPos;
            if (point) {
                return 0.0;
            }
            point = true;
            continue;
        }
        if (!IsDigit(c)) {
            break;
        }
        ++mPos;
        ++mantissaDigits;
        if (significant == 0 && c == u'0') {
            exponent -= point ? 1 : 0; // a leading zero
        } else if (significant < kMaxSignificant) {
            text[significant++] = static_cast<char>(c);
            exponent -= point ? 1 : 0;
        } else {
            exponent += point ? 0 : 1; // a whole-part digit beyond the kept ones
        }
    }
    if (!AtEnd() && (mData[mPos] == u'e' || mData[mPos] == u'E')) {
        ++mPos;
        bool exponentNegative = false;
        if (!AtEnd() && (mData[mPos] == u'+' || mData[mPos] == u'-')) {
            exponentNegative = mData[mPos] == u'-';
            ++mPos;
        }
        int64_t value = 0;
        while (!AtEnd() && IsDigit(mData[mPos])) {
            if (value < 100000) {
                value = value * 10 + (mData[mPos] - u'0');
            }
            ++mPos;
        }
        exponent += exponentNegative ? -value : value;
    }
    if (malformed || mantissaDigits == 0) {
        return 0.0;
    }
    if (significant == 0) {
        return negative ? -0.0 : 0.0;
    }
    // Up to 15 significant digits and a power of ten up to 22 are exact doubles: one
    // multiplication or division then rounds correctly. Anything else is converted from text.
    if (significant <= 15 && exponent >= -22 && exponent <= 22) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        int64_t mantissa = 0;
        for (int32_t i = 0; i < significant; ++i) {
            mantissa = mantissa * 10 + (text[i] - '0');
        }
        double value = static_cast<double>(mantissa);
        value = exponent >= 0 ? value * kPowers[exponent] : value / kPowers[-exponent];
        return negative ? -value : value;
    }
    int32_t textLength = significant;
    text[textLength++] = 'e';
    textLength += static_cast<int32_t>(
        std::to_chars(text + textLength, text + sizeof text, exponent).ptr - (text + textLength));
    double value = 0.0;
    const auto result = std::from_chars(text, text + textLength, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: infinity for large magnitudes, 0 for tiny ones.
        value = exponent + significant > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

BlJsonElement* BlJsonParser::ReadArray() {
    // Only the array asked for goes to the sink, not those inside its elements.
    const bool stream = mStreamNext;
    mStreamNext = false;
    if (AtEnd() || mData[mPos] != u'[') {
        return nullptr;
    }
    ++mPos;
    auto* array = new BlJsonArray();
    if (stream) {
        mSink->BeginArray();
    }
    if (ReadToMarker() == kArrayEnd) {
        ++mPos;
        return array;
    }
    for (;;) {
        BlJsonElement* element = ReadElement();
        if (element == nullptr) {
            break;
        }
        if (stream) {
            mSink->Element(*element);
            delete element;
        } else {
            array->Append(element);
        }
        if (ReadToMarker() != kValueSeparator) {
            break;
        }
        ++mPos;
    }
    if (ReadToMarker() == kArrayEnd) {
        ++mPos;
    }
    return array;
}

BlJsonElement* BlJsonParser::ReadObject() {
    if (ReadToMarker() != kObjectStart) {
        return nullptr;
    }
    ++mPos;
    auto* object = new BlJsonObject();
    // While every name so far is an entry of the name table (a distinct text each), a name
    // the object does not hold yet is known by its entry, and appended without a search.
    bool tableNames = true;
    uint64_t held[kMaxNames / 64] = {};
    for (;;) {
        const Token token = ReadToMarker();
        if (token == kObjectEnd) {
            break;
        }
        if (token != kStringToken) {
            delete object;
            return nullptr;
        }
        BlString name = ParseName();
        const int32_t id = mNameId;
        if (ReadToMarker() != kNameSeparator) {
            break;
        }
        ++mPos;
        // An array of the sink's member in the top-level object streams its elements.
        mStreamNext = mSink != nullptr && mDepth == 1 && name.Equals(mSinkMember);
        BlJsonElement* value = ReadElement();
        mStreamNext = false;
        if (value == nullptr) {
            break;
        }
        tableNames = tableNames && id >= 0;
        if (tableNames && (held[id / 64] >> (id % 64) & 1) == 0) {
            held[id / 64] |= uint64_t{1} << (id % 64);
            object->AppendNewMember(name, value);
        } else {
            object->SetMember(name, value);
        }
        if (ReadToMarker() != kValueSeparator) {
            break;
        }
        ++mPos;
    }
    if (ReadToMarker() == kObjectEnd) {
        ++mPos;
        return object;
    }
    delete object;
    return nullptr;
}
