/*
 * Turns the member texts of one catalogue object into a product record, and merges records. A text
 * reaches a field by one of two paths. SetValues maps each name to a table position with
 * GetFieldType and passes the value to SetValue. Fields::Read and ReadNumber instead fill a plain
 * Fields struct, which the Fields constructor then copies into String members. Both paths share
 * the same parsers in the anonymous namespace, so a number, flag, game code or Base64 pack reads
 * the same either way. Unset values are sentinels (id -1, size 0, empty text, a date with every
 * bit set), and UpdateProduct relies on them to take only what another record has set.
 */
#include "services/VnMTProduct.h"

#include <cstring>
#include <limits>
#include <vector>

#include "framework/BlBase64Decoder.h"
#include "framework/StringUtils.h"
#include "services/VnMTServer.h"

// Indexed by the Field enum, so this order must stay the order of kSellId to kType; the client's
// field-name table is copied from it entry by entry, and FieldOf and GetFieldType return positions
// in it.
const char16_t* const VnMTProduct::kFieldNames[kFieldCount] = {
    u"sellid",           u"title", u"desc",          u"ver",
    u"gamecode",         u"new",   u"mainassetdate", u"descriptionpack",
    u"lastmodifieddate", u"size",  u"released",      u"free",
    u"binarypack",       u"type",
};

namespace {

// A decimal number with an optional leading "-" and at least one digit, within the range.
bool ParseDecimal(const char16_t* units, int32_t length, int64_t low, int64_t high,
                  int64_t& value) {
    // Only one leading "-" is taken; a "+" or a space fails below as a non-digit, and an empty
    // text or a lone "-" fails at the next check.
    const bool negative = length > 0 && units[0] == u'-';
    int32_t i = negative ? 1 : 0;
    if (i >= length) {
        return false;
    }
    // Accumulated as a negative magnitude so that the lowest value fits.
    int64_t magnitude = 0;
    for (; i < length; ++i) {
        const char16_t c = units[i];
        if (c < u'0' || c > u'9') {
            return false;
        }
        const int digit = c - u'0';
        // Refuses a digit before magnitude * 10 - digit could pass the lowest int64_t, and the
        // truncating division keeps the bound exact. Example: at magnitude -922337203685477580,
        // digit 8 meets the bound and reaches exactly the lowest value, while digit 9 fails.
        if (magnitude < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 - digit;
    }
    // The lowest value has no positive counterpart: "9223372036854775808" reaches it here and is
    // refused, while "-9223372036854775808" is kept.
    if (!negative && magnitude == std::numeric_limits<int64_t>::min()) {
        return false;
    }
    // Example: "42" accumulates -4 then -42 and is negated to 42; "-42" keeps -42.
    const int64_t result = negative ? magnitude : -magnitude;
    // On every failure `value` is left as it was, which lets callers keep a field's earlier value.
    if (result < low || result > high) {
        return false;
    }
    value = result;
    return true;
}

bool ParseDecimal(const String& text, int64_t low, int64_t high, int64_t& value) {
    return ParseDecimal(text.GetData(), text.GetLength(), low, high, value);
}

bool ParseInt32(const char16_t* units, int32_t length, int32_t& value) {
    int64_t wide = 0;
    if (!ParseDecimal(units, length, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), wide)) {
        return false;
    }
    // The range passed above makes this narrowing cast lossless.
    value = static_cast<int32_t>(wide);
    return true;
}

bool ParseInt32(const String& text, int32_t& value) {
    return ParseInt32(text.GetData(), text.GetLength(), value);
}

bool SameUnits(const char16_t* units, int32_t length, const char16_t* text) {
    for (int32_t i = 0; i < length; ++i) {
        if (units[i] != text[i]) {
            return false;
        }
    }
    // The terminator check makes the match exact: "siz" against "size" fails here because text[3]
    // is 'e', not 0.
    return text[length] == 0;
}

// "true" in any case of A to Z.
bool IsTrue(const char16_t* units, int32_t length) {
    static const char16_t kTrue[] = u"true";
    if (length != 4) {
        return false;
    }
    for (int32_t i = 0; i < 4; ++i) {
        // Adding 32 maps 'A'..'Z' to 'a'..'z' in UTF-16, so "TRUE" and "True" both pass; every
        // other unit is compared unchanged.
        const char16_t c = units[i] >= u'A' && units[i] <= u'Z' ? units[i] + 32 : units[i];
        if (c != kTrue[i]) {
            return false;
        }
    }
    return true;
}

// Where the game code starts: after the first occurrence of the prefix, or at the text's
// start when the prefix does not occur (or is empty).
int32_t GameCodeStart(const char16_t* units, int32_t length, const char16_t* prefix,
                      int32_t prefixLength) {
    // Each start is tried in turn, so the first occurrence wins. Example: prefix "ab" in
    // "xxabCODE" matches at 2 and the code starts at 4, giving "CODE". With no match, or an empty
    // prefix, the loop ends and 0 keeps the whole text.
    for (int32_t at = 0; prefixLength > 0 && at + prefixLength <= length; ++at) {
        int32_t i = 0;
        while (i < prefixLength && units[at + i] == prefix[i]) {
            ++i;
        }
        if (i == prefixLength) {
            return at + prefixLength;
        }
    }
    return 0;
}

// The Base64 text narrowed to bytes (a unit beyond one byte ends it there), decoded; false
// when the narrowed text is empty (nothing is decoded then).
bool DecodeBinary(const char16_t* units, int32_t length, std::unique_ptr<signed char[]>& data,
                  int32_t& decodedLength) {
    std::vector<signed char> bytes;
    bytes.reserve(static_cast<size_t>(length));
    // Stops at the first unit above 0xFF, so only the units before it are decoded.
    for (int32_t i = 0; i < length && units[i] <= 0xFF; ++i) {
        bytes.push_back(static_cast<signed char>(units[i]));
    }
    const int32_t narrowed = static_cast<int32_t>(bytes.size());
    // An empty result returns before decoding, leaving `data` and `decodedLength` untouched.
    if (narrowed <= 0) {
        return false;
    }
    const int32_t capacity = BlBase64Decoder::ComputeDecodedLength(narrowed);
    std::unique_ptr<signed char[]> decoded(new signed char[static_cast<size_t>(capacity) + 1]);
    const int32_t written =
        BlBase64Decoder::Decode(bytes.data(), narrowed, decoded.get(), capacity);
    // The count really decoded: padding and skipped bytes make it smaller than the estimate.
    decodedLength = written > 0 ? written : 0;
    // A buffer that received nothing is dropped, so here a non-null pointer comes only with a
    // positive length.
    data = decodedLength > 0 ? std::move(decoded) : nullptr;
    // Returns true even when nothing was decoded; the caller then holds a null pointer and a
    // length of 0.
    return true;
}

} // namespace

void VnMTProduct::Fields::Read(int32_t field, const char16_t* units, int32_t length,
                               const char16_t* prefix, int32_t prefixLength) {
    switch (field) {
    case kSellId:
        // A text that does not read as an int32_t leaves productId at its earlier value (-1 when
        // never set).
        ParseInt32(units, length, productId);
        break;
    case kTitle:
        // Only the pointer and the length are kept, not a copy: the units must live until the
        // VnMTProduct constructor copies them.
        title = {units, length};
        break;
    case kDescription:
        description = {units, length};
        break;
    case kVersion:
        version = {units, length};
        break;
    case kGameCode: {
        const int32_t start = GameCodeStart(units, length, prefix, prefixLength);
        // Example: prefix "ab" and text "abXY" give start 2 and the range "XY".
        gameCode = {units + start, length - start};
        break;
    }
    case kNew:
        // Only the single unit "1" raises the flag; "01" or "true" leave it false, and a later
        // member overwrites an earlier one.
        isNew = length == 1 && units[0] == u'1';
        break;
    case kMainAssetDate:
        mainAssetDate = {units, length};
        break;
    case kDescriptionPack:
        descriptionPack = length == 1 && units[0] == u'1';
        break;
    case kLastModifiedDate:
        ParseDecimal(units, length, std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max(), lastModifiedDate);
        break;
    case kSize:
        ParseInt32(units, length, size);
        break;
    case kReleased:
        released = {units, length};
        break;
    case kFree:
        free = IsTrue(units, length);
        break;
    case kBinaryPack:
        // Writes straight into binary and binaryLength; an empty narrowed text leaves both as they
        // were.
        DecodeBinary(units, length, binary, binaryLength);
        break;
    default: // "type" and unknown names are not kept
        break;
    }
}

bool VnMTProduct::Fields::ReadNumber(int32_t field, int64_t value) {
    // Whether the value fits an int32_t. The id and the size ignore a value that does not fit, as
    // the text parser would.
    const bool int32 = value >= std::numeric_limits<int32_t>::min() &&
                       value <= std::numeric_limits<int32_t>::max();
    switch (field) {
    case kSellId:
        productId = int32 ? static_cast<int32_t>(value) : productId;
        return true;
    case kSize:
        size = int32 ? static_cast<int32_t>(value) : size;
        return true;
    case kLastModifiedDate:
        lastModifiedDate = value;
        return true;
    case kNew:
        isNew = value == 1; // the text "1"
        return true;
    case kDescriptionPack:
        descriptionPack = value == 1;
        return true;
    case kFree:
        free = false; // digits are never "true"
        return true;
    default:
        // False for text fields and unknown positions, which tells the caller to read the value's
        // text instead.
        return false;
    }
}

int32_t VnMTProduct::FieldOf(const String* fieldNames, const char16_t* name, int32_t length) {
    // Compared as StringUtils::ToLowerCase gives the name: A to Z in lower case.
    char16_t lower[20];
    // The longest name in kFieldNames has 16 units, so a name of 20 units or more cannot match,
    // and it is refused before it could run past `lower`.
    if (fieldNames == nullptr || length >= 20) {
        return kFieldCount;
    }
    for (int32_t i = 0; i < length; ++i) {
        lower[i] = name[i] >= u'A' && name[i] <= u'Z' ? name[i] + 32 : name[i];
    }
    for (int32_t i = 0; i < kFieldCount; ++i) {
        // Only the first `length` units of `lower` are filled and compared; SameUnits requires the
        // table entry to end exactly there.
        if (SameUnits(lower, length, fieldNames[i].GetData())) {
            return i;
        }
    }
    return kFieldCount;
}

// The Text ranges are copied into Strings here, after which the units behind Fields may go; the
// binary buffer is moved, not copied.
VnMTProduct::VnMTProduct(Fields&& fields, const String* fieldNames)
    : mProductId(fields.productId), mTitle(fields.title.units, fields.title.length),
      mDescription(fields.description.units, fields.description.length),
      mVersion(fields.version.units, fields.version.length),
      mGameCode(fields.gameCode.units, fields.gameCode.length), mNew(fields.isNew),
      mMainAssetDate(fields.mainAssetDate.units, fields.mainAssetDate.length),
      mDescriptionPack(fields.descriptionPack), mFieldNames(fieldNames), mSize(fields.size),
      mReleased(fields.released.units, fields.released.length), mFree(fields.free),
      mBinaryData(std::move(fields.binary)), mBinaryLength(fields.binaryLength) {
    // Stored as eight bytes. The default of -1 in Fields gives every bit set, the same unset
    // pattern the other constructors write with memset.
    Memory::WriteLong64ToByteArray(mLastModifiedDate, fields.lastModifiedDate, 0);
}

VnMTProduct::VnMTProduct(const String* names, const String* values, int count)
    : mFieldNames(VnMTServer::GetInstance()->GetFieldNames()) {
    // Every byte 0xff reads back as -1, the unset date that UpdateProduct tests for.
    std::memset(mLastModifiedDate, 0xff, sizeof mLastModifiedDate);
    SetValues(names, values, count);
}

VnMTProduct::VnMTProduct(const VnMTProduct& other) : mFieldNames(other.mFieldNames) {
    std::memset(mLastModifiedDate, 0xff, sizeof mLastModifiedDate);
    // Starting blank, every field the other record has set is taken, and each flag becomes the
    // other's, so the result matches the other record; the pack bytes are copied by SetBinaryData,
    // not shared.
    UpdateProduct(other);
}

VnMTProduct::~VnMTProduct() = default;

void VnMTProduct::SetValues(const String* names, const String* values, int count) {
    // Null arrays, or a count of 0 or less, do nothing; names and values are paired by index.
    for (int i = 0; names != nullptr && values != nullptr && i < count; ++i) {
        SetValue(GetFieldType(names[i]), values[i]);
    }
}

int32_t VnMTProduct::GetFieldType(const String& name) const {
    // The lower-case name is compared with each table entry in turn; a null table yields
    // kFieldCount.
    const String lower = StringUtils::ToLowerCase(name);
    for (int32_t i = 0; i < kFieldCount; ++i) {
        if (mFieldNames != nullptr && mFieldNames[i] == lower) {
            return i;
        }
    }
    return kFieldCount;
}

void VnMTProduct::SetValue(int32_t field, const String& value) {
    switch (field) {
    case kSellId:
        ParseInt32(value, mProductId);
        break;
    case kTitle:
        mTitle = value;
        break;
    case kDescription:
        mDescription = value;
        break;
    case kVersion:
        mVersion = value;
        break;
    case kGameCode: {
        // The prefix comes from the client singleton, not from the record.
        const String& prefix = VnMTServer::GetInstance()->GetPrefix();
        mGameCode = value.Substring(
            GameCodeStart(value.GetData(), value.GetLength(), prefix.GetData(), prefix.GetLength()),
            -1);
        break;
    }
    case kNew:
        // Compared as whole strings: only the exact text "1" sets the flag.
        mNew = value == String(u"1");
        break;
    case kMainAssetDate:
        mMainAssetDate = value;
        break;
    case kDescriptionPack:
        mDescriptionPack = value == String(u"1");
        break;
    case kLastModifiedDate: {
        int64_t date = 0;
        // The date bytes change only when the text reads as a number; otherwise the earlier date,
        // or the unset -1, stays.
        if (ParseDecimal(value, std::numeric_limits<int64_t>::min(),
                         std::numeric_limits<int64_t>::max(), date)) {
            Memory::WriteLong64ToByteArray(mLastModifiedDate, date, 0);
        }
        break;
    }
    case kSize:
        ParseInt32(value, mSize);
        break;
    case kReleased:
        mReleased = value;
        break;
    case kFree:
        mFree = IsTrue(value.GetData(), value.GetLength());
        break;
    case kBinaryPack: {
        std::unique_ptr<signed char[]> data;
        int32_t length = 0;
        // An empty narrowed text keeps the old pack; a text that decodes to nothing replaces it
        // with a null pointer and a length of 0.
        if (DecodeBinary(value.GetData(), value.GetLength(), data, length)) {
            mBinaryData = std::move(data);
            mBinaryLength = length;
        }
        break;
    }
    default: // "type" and unknown names are not kept
        break;
    }
}

int64_t VnMTProduct::GetLastModifiedDate() const {
    return Memory::ReadLong64FromArray(mLastModifiedDate, 0);
}

void VnMTProduct::UpdateProduct(const VnMTProduct& other) {
    // Each field is taken only when the other record holds something other than its unset
    // sentinel, so merging a sparse record keeps what this one already has.
    if (other.mProductId != -1) {
        mProductId = other.mProductId;
    }
    if (!other.mTitle.IsEmpty()) {
        mTitle = other.mTitle;
    }
    if (!other.mDescription.IsEmpty()) {
        mDescription = other.mDescription;
    }
    if (!other.mVersion.IsEmpty()) {
        mVersion = other.mVersion;
    }
    if (!other.mGameCode.IsEmpty()) {
        mGameCode = other.mGameCode;
    }
    if (!other.mMainAssetDate.IsEmpty()) {
        mMainAssetDate = other.mMainAssetDate;
    }
    // The flags only rise: a record in which a flag is false cannot lower it.
    mNew = mNew || other.mNew;
    mDescriptionPack = mDescriptionPack || other.mDescriptionPack;
    if (other.mSize != 0) {
        mSize = other.mSize;
    }
    // A real date of -1 cannot be told from the unset value, so it is never taken.
    if (other.GetLastModifiedDate() != -1) {
        std::memcpy(mLastModifiedDate, other.mLastModifiedDate, sizeof mLastModifiedDate);
    }
    // SetBinaryData copies the bytes, so each record owns its own buffer.
    if (other.mBinaryLength > 0 && other.mBinaryData != nullptr) {
        SetBinaryData(other.mBinaryData.get(), other.mBinaryLength);
    }
    if (!other.mReleased.IsEmpty()) {
        mReleased = other.mReleased;
    }
    mFree = mFree || other.mFree;
}

void VnMTProduct::SetBinaryData(const signed char* data, int length) {
    if (length <= 0 || data == nullptr) {
        return;
    }
    // The old buffer is released by reset only after the new one has been allocated.
    mBinaryData.reset(new signed char[static_cast<size_t>(length)]);
    std::memcpy(mBinaryData.get(), data, static_cast<size_t>(length));
    mBinaryLength = length;
}

void VnMTProduct::SetBinaryDataFromBase64(const signed char* text, int length) {
    // A null or empty text leaves the current pack as it was.
    if (length <= 0 || text == nullptr) {
        return;
    }
    const int32_t capacity = BlBase64Decoder::ComputeDecodedLength(length);
    std::unique_ptr<signed char[]> decoded(new signed char[static_cast<size_t>(capacity) + 1]);
    const int32_t written = BlBase64Decoder::Decode(text, length, decoded.get(), capacity);
    // The count really decoded: padding and skipped bytes make it smaller than the estimate.
    mBinaryData = std::move(decoded);
    mBinaryLength = written > 0 ? written : 0;
    // A text that decodes to nothing clears the pack, unlike an empty text, which keeps it.
    if (mBinaryLength == 0) {
        mBinaryData.reset();
    }
}
