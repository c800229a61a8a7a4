#include "services/VnMTProduct.h"

#include <cstring>
#include <limits>
#include <vector>

#include "framework/BlBase64Decoder.h"
#include "framework/StringUtils.h"
#include "services/VnMTServer.h"

const char16_t* const VnMTProduct::kFieldNames[kFieldCount] = {
    u"sellid",           u"title", u"desc",     u"ver",  u"gamecode",   u"new",  u"mainassetdate",
    u"descriptionpack", u"lastmodifieddate", u"size", u"released", u"free", u"binarypack",
    u"type",
};

namespace {

// A decimal number with an optional leading "-" and at least one digit, within the range.
bool ParseDecimal(const String& text, int64_t low, int64_t high, int64_t& value) {
    const int32_t length = text.GetLength();
    const bool negative = length > 0 && text.GetCharAt(0) == u'-';
    int32_t i = negative ? 1 : 0;
    if (i >= length) {
        return false;
    }
    // Accumulated as a negative magnitude so that the lowest value fits.
    int64_t magnitude = 0;
    for (; i < length; ++i) {
        const char16_t c = text.GetCharAt(i);
        if (c < u'0' || c > u'9') {
            return false;
        }
        const int digit = c - u'0';
        if (magnitude < (std::numeric_limits<int64_t>::min() + digit) / 10) {
            return false;
        }
        magnitude = magnitude * 10 - digit;
    }
    if (!negative && magnitude == std::numeric_limits<int64_t>::min()) {
        return false;
    }
    const int64_t result = negative ? magnitude : -magnitude;
    if (result < low || result > high) {
        return false;
    }
    value = result;
    return true;
}

bool ParseInt32(const String& text, int32_t& value) {
    int64_t wide = 0;
    if (!ParseDecimal(text, std::numeric_limits<int32_t>::min(),
                      std::numeric_limits<int32_t>::max(), wide)) {
        return false;
    }
    value = static_cast<int32_t>(wide);
    return true;
}

} // namespace

VnMTProduct::VnMTProduct(const String* names, const String* values, int count)
    : mFieldNames(VnMTServer::GetInstance()->GetFieldNames()) {
    std::memset(mLastModifiedDate, 0xff, sizeof mLastModifiedDate);
    SetValues(names, values, count);
}

VnMTProduct::VnMTProduct(const VnMTProduct& other) : mFieldNames(other.mFieldNames) {
    std::memset(mLastModifiedDate, 0xff, sizeof mLastModifiedDate);
    UpdateProduct(other);
}

VnMTProduct::~VnMTProduct() = default;

void VnMTProduct::SetValues(const String* names, const String* values, int count) {
    for (int i = 0; names != nullptr && values != nullptr && i < count; ++i) {
        SetValue(GetFieldType(names[i]), values[i]);
    }
}

int32_t VnMTProduct::GetFieldType(const String& name) const {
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
        const String& prefix = VnMTServer::GetInstance()->GetPrefix();
        const int32_t at = value.FindSubstring(prefix);
        mGameCode = at < 0 ? value : value.Substring(at + prefix.GetLength(), -1);
        break;
    }
    case kNew:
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
        mFree = StringUtils::ToLowerCase(value) == String(u"true");
        break;
    case kBinaryPack: {
        // The text narrowed to bytes; a unit beyond one byte ends it there.
        const int32_t length = value.GetLength();
        std::vector<char> bytes(static_cast<size_t>(length) + 1, 0);
        int32_t narrowed = StringUtils::wcstombs(bytes.data(), value.GetData(),
                                                 static_cast<unsigned>(length + 1));
        if (narrowed < 0) {
            narrowed = static_cast<int32_t>(std::strlen(bytes.data()));
        }
        SetBinaryDataFromBase64(reinterpret_cast<const signed char*>(bytes.data()), narrowed);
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
    mNew = mNew || other.mNew;
    mDescriptionPack = mDescriptionPack || other.mDescriptionPack;
    if (other.mSize != 0) {
        mSize = other.mSize;
    }
    if (other.GetLastModifiedDate() != -1) {
        std::memcpy(mLastModifiedDate, other.mLastModifiedDate, sizeof mLastModifiedDate);
    }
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
    mBinaryData.reset(new signed char[static_cast<size_t>(length)]);
    std::memcpy(mBinaryData.get(), data, static_cast<size_t>(length));
    mBinaryLength = length;
}

void VnMTProduct::SetBinaryDataFromBase64(const signed char* text, int length) {
    if (length <= 0 || text == nullptr) {
        return;
    }
    const int32_t capacity = BlBase64Decoder::ComputeDecodedLength(length);
    std::unique_ptr<signed char[]> decoded(new signed char[static_cast<size_t>(capacity) + 1]);
    const int32_t written = BlBase64Decoder::Decode(text, length, decoded.get(), capacity);
    // The count really decoded: padding and skipped bytes make it smaller than the estimate.
    mBinaryData = std::move(decoded);
    mBinaryLength = written > 0 ? written : 0;
    if (mBinaryLength == 0) {
        mBinaryData.reset();
    }
}
