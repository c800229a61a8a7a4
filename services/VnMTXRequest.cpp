#include "services/VnMTXRequest.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "application/Application.h"
#include "framework/BlJson.h"
#include "framework/BlJsonParser.h"
#include "framework/Lang.h"
#include "framework/StringUtils.h"
#include "services/VnMTProduct.h"
#include "services/VnMTServer.h"

namespace {

struct ResultCode {
    int32_t server;
    int32_t error;
};

constexpr ResultCode kResultCodes[] = {
    {-10003, 17}, {-10004, 19}, {-10005, 20}, {-10006, 18}, {-10007, 21},
    {-30004, 22}, {-30005, 23}, {-30006, 24}, {-30008, 25},
};

// A JSON number as a whole number toward zero; false when it is not finite or beyond the
// range.
bool WholeNumber(double value, int64_t low, int64_t high, int64_t& out) {
    if (!std::isfinite(value)) {
        return false;
    }
    const double truncated = std::trunc(value);
    // The bounds as doubles: high + 1 is exact for the 32- and 64-bit limits.
    if (truncated < static_cast<double>(low) || truncated >= static_cast<double>(high) + 1.0) {
        return false;
    }
    out = static_cast<int64_t>(truncated);
    return true;
}

// The decimal text of a whole number ("-" before a negative one) into `out` (at least 20
// units); its length.
int32_t DecimalText(int64_t value, char16_t* out) {
    char16_t digits[20];
    int32_t n = 0;
    // The negative magnitude, so that the lowest value needs no special case.
    int64_t v = value < 0 ? value : -value;
    do {
        digits[n++] = static_cast<char16_t>(u'0' - v % 10);
        v /= 10;
    } while (v != 0);
    int32_t length = 0;
    if (value < 0) {
        out[length++] = u'-';
    }
    while (n > 0) {
        out[length++] = digits[--n];
    }
    return length;
}

// The field of each member name of a reply. The parser shares one string among the members
// of one name, so each string's field is looked up once (and members come in the same order
// from one object to the next, so the entry after the last one found is tried first).
class NameFields {
public:
    explicit NameFields(const String* table) : mTable(table) {}

    int32_t Of(const BlString& name) {
        const char16_t* units = name.GetUnits();
        if (units == nullptr) {
            return VnMTProduct::FieldOf(mTable, u"", 0);
        }
        const size_t count = mKnown.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (mNext + k) % count;
            if (mKnown[i].units == units) {
                mNext = i + 1;
                return mKnown[i].field;
            }
        }
        const int32_t field = VnMTProduct::FieldOf(mTable, units, name.GetLength());
        if (count < kKept) {
            mKnown.push_back({units, field});
            mNext = count + 1;
        }
        return field;
    }

private:
    static constexpr size_t kKept = 32;
    struct Known {
        const char16_t* units;
        int32_t field;
    };
    const String* mTable;
    std::vector<Known> mKnown;
    size_t mNext = 0;
};

const BlJsonElement* Member(const BlJsonObject& object, const char16_t* name) {
    return object.FindMember(BlString(name));
}

constexpr const char16_t* kProductData = u"productData";

// The result a reply's top level gives: 5 without an object or a whole number
// "resultCode", the translated code when it is not 0, else 0.
int32_t ReadResult(const BlJsonElement* root) {
    if (root == nullptr || root->GetType() != BlJsonElement::kObject) {
        return VnMTRequest::kBadReply;
    }
    const BlJsonElement* code = Member(static_cast<const BlJsonObject&>(*root), u"resultCode");
    int64_t resultCode = 0;
    if (code == nullptr || code->GetType() != BlJsonElement::kNumber ||
        !WholeNumber(static_cast<const BlJsonNumber*>(code)->GetValue(),
                     std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     resultCode)) {
        return VnMTRequest::kBadReply;
    }
    return VnMTXRequest::TranslateResultCode(static_cast<int32_t>(resultCode));
}

// Makes the product records of a catalogue's lists as the parser reads their elements: each
// object element's members give a name and a value text (a number as its whole part in
// decimal, a string as it is, a boolean as "True" or "False"); a member of another type ends
// the list there (5), with the records made before it kept. Elements that are not objects are
// passed over. Records are made straight from the texts of the tree, on whatever thread reads.
class ProductReader : public BlJsonParser::ElementSink {
public:
    ProductReader(const String* fieldNames, const char16_t* prefix, int32_t prefixLength)
        : mNames(fieldNames), mFieldNames(fieldNames), mPrefix(prefix),
          mPrefixLength(prefixLength) {}

    void BeginArray() override {
        // A later list replaces an earlier one: its records are not the catalogue's.
        for (std::unique_ptr<VnMTProduct>& record : mRecords) {
            mDropped.push_back(std::move(record));
        }
        mRecords.clear();
        mFailed = false;
    }

    void Element(const BlJsonElement& element) override {
        if (mFailed || element.GetType() != BlJsonElement::kObject) {
            return;
        }
        const auto& object = static_cast<const BlJsonObject&>(element);
        VnMTProduct::Fields fields;
        for (int32_t m = 0; m < object.GetMemberCount(); ++m) {
            const BlJsonMember* member = object.GetMemberAt(m);
            const int32_t field = mNames.Of(member->GetName());
            const BlJsonElement* value = member->GetValue();
            const char16_t* units = u"";
            int32_t length = 0;
            switch (value != nullptr ? value->GetType() : BlJsonElement::kNull) {
            case BlJsonElement::kNumber: {
                int64_t whole = 0;
                if (!WholeNumber(static_cast<const BlJsonNumber*>(value)->GetValue(),
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max(), whole)) {
                    mFailed = true;
                    return;
                }
                if (field < VnMTProduct::kFieldCount && fields.ReadNumber(field, whole)) {
                    continue;
                }
                if (field < VnMTProduct::kFieldCount) {
                    // A text for each field: a later number of a field takes the place of an
                    // earlier one, as it does in the record.
                    units = mNumberTexts[field];
                    length = DecimalText(whole, mNumberTexts[field]);
                }
                break;
            }
            case BlJsonElement::kString: {
                const BlString& text = static_cast<const BlJsonString*>(value)->GetValue();
                if (text.GetUnits() != nullptr) {
                    units = text.GetUnits();
                    length = text.GetLength();
                }
                break;
            }
            case BlJsonElement::kBoolean:
                units = static_cast<const BlJsonBoolean*>(value)->GetValue() ? u"True" : u"False";
                length = units[0] == u'T' ? 4 : 5;
                break;
            default: // null, an array or an object
                mFailed = true;
                return;
            }
            if (field < VnMTProduct::kFieldCount) {
                fields.Read(field, units, length, mPrefix, mPrefixLength);
            }
        }
        mRecords.push_back(std::make_unique<VnMTProduct>(std::move(fields), mFieldNames));
    }

    // The result of the last list, and its records.
    int32_t LastListResult() const { return mFailed ? VnMTRequest::kBadReply : 0; }
    std::vector<std::unique_ptr<VnMTProduct>> TakeLastList() {
        std::vector<std::unique_ptr<VnMTProduct>> last;
        last.swap(mRecords);
        return last;
    }
    // Every record not taken.
    std::vector<std::unique_ptr<VnMTProduct>> TakeRest() {
        BeginArray();
        return std::move(mDropped);
    }

private:
    NameFields mNames;
    const String* mFieldNames;
    const char16_t* mPrefix;
    int32_t mPrefixLength;
    std::vector<std::unique_ptr<VnMTProduct>> mRecords;
    std::vector<std::unique_ptr<VnMTProduct>> mDropped;
    bool mFailed = false;
    char16_t mNumberTexts[VnMTProduct::kFieldCount][24];
};

String GameLanguageCode() {
    const Application* app = Application::GetInstance();
    const int language = app != nullptr ? app->GetGameLanguage() : VnLang::kEnglish;
    return VnLang::VnLangToStr(static_cast<VnLang::Type>(language));
}

} // namespace

VnMTXRequest::VnMTXRequest(VnMTServer* client)
    : VnMTRequest(client), mHardwareId(kHardwareId), mTypeFilter(u"1"),
      mVersion(Application::GetVersionString()) {}

VnMTXRequest::~VnMTXRequest() = default;

void VnMTXRequest::Init(RequestType kind, int id, int value, bool saveOnDisk, const String* text) {
    mUserId = mClient->GetUserId();
    mBaseURL = mClient->GetBaseURL();
    mDeviceId = mClient->GetDeviceId();
    mSellId = mClient->GetSellId();
    mId = id;
    mValue = value;
    mKind = kind;
    mChainKind = kind;
    mTargetKind = kind;
    mSaveOnDisk = saveOnDisk;
    mText = text != nullptr ? *text : String();
    mReplyIsJSON = false;
    if (mUserId.IsEmpty()) {
        mKind = kUserId;
        mChainKind = kUserId;
    }
    SetRequestURL();
}

String VnMTXRequest::GetRequestNameStr() const {
    switch (mKind) {
    case kUserId:
        return String(u"/user/api/iphone/getUid");
    case kDownloadAsset:
        return String(u"/product/api/core/downloadBinaryItem");
    case kAllProductInfo:
        return String(u"/product/api/core/getAvailableItems");
    case kPushToken:
        return String(u"/m2u/api/iphone/storePushToken");
    case kLogEvents:
        return String(u"/tracking/api/core/logEvent");
    default:
        return String();
    }
}

void VnMTXRequest::AddStringParamToURL(const String& name, const String& value) {
    mURL += name;
    mURL += StringUtils::EncodeURL(value, true);
}

void VnMTXRequest::AddBoolParamToURL(const String& name, bool value) {
    mURL += name;
    mURL += value ? u"true" : u"false";
}

void VnMTXRequest::AddLongParamToURL(const String& name, long value) {
    mURL += name;
    mURL += String(value);
}

void VnMTXRequest::SetRequestURL() {
    // The configured address and the path are encoded loosely (their "/", ":" and "?"
    // stay); each parameter value is encoded on its own as it is added.
    mURL = StringUtils::EncodeURL(mBaseURL + GetRequestNameStr(), false);
    if (mKind == kLogEvents) {
        return;
    }
    const bool catalogueApi = mKind == kDownloadAsset || mKind == kAllProductInfo;
    AddStringParamToURL(String(u"?hwId="), mHardwareId);
    AddStringParamToURL(String(u"&apiVer="), String(catalogueApi ? u"1.1.3" : u"1.0.0"));
    switch (mKind) {
    case kUserId:
        AddStringParamToURL(String(u"&udid="), mDeviceId);
        break;
    case kDownloadAsset:
        AddStringParamToURL(String(u"&uid="), mUserId);
        AddLongParamToURL(String(u"&sellId="), mId);
        AddStringParamToURL(String(u"&langCode="), GameLanguageCode());
        break;
    case kAllProductInfo:
        AddStringParamToURL(String(u"&uid="), mUserId);
        AddStringParamToURL(String(u"&masterSellId="), mSellId);
        AddStringParamToURL(String(u"&langCode="), GameLanguageCode());
        AddStringParamToURL(String(u"&typeSubstr="), mTypeFilter);
        AddStringParamToURL(String(u"&ver="), mVersion);
        break;
    case kPushToken:
        AddStringParamToURL(String(u"&uid="), mUserId);
        AddStringParamToURL(String(u"&token="), mText);
        AddStringParamToURL(String(u"&language="), GameLanguageCode());
        AddStringParamToURL(String(u"&sellId="), mSellId);
        break;
    default:
        break;
    }
}

int32_t VnMTXRequest::TranslateResultCode(int32_t resultCode) {
    if (resultCode == 0) {
        return kNoError;
    }
    for (const ResultCode& code : kResultCodes) {
        if (code.server == resultCode) {
            return code.error;
        }
    }
    return kBadReply;
}

int32_t VnMTXRequest::ProcessReceivedData(const signed char* data, int length) {
    if (mKind == kDownloadAsset && !mReplyIsJSON) {
        return kNoError; // the archive; the client checks it
    }
    mReplyIsJSON = false;
    const String& prefix = mClient->GetPrefix();
    Reading reading =
        Read(mKind, data, length, mClient->GetFieldNames(), prefix.GetData(), prefix.GetLength());
    mClient->ReserveProducts(static_cast<int32_t>(reading.products.size()));
    for (std::unique_ptr<VnMTProduct>& product : reading.products) {
        mClient->AddProduct(std::move(product));
    }
    return TakeUserId(reading);
}

int32_t VnMTXRequest::TakeUserId(const Reading& reading) {
    if (reading.hasUserId) {
        mUserId = String(static_cast<int>(reading.userId));
        mClient->SetUID(mUserId);
    }
    return reading.result;
}

VnMTXRequest::Reading VnMTXRequest::Read(RequestType kind, const signed char* data, int length,
                                         const String* fieldNames, const char16_t* prefix,
                                         int32_t prefixLength) {
    Reading reading;
    reading.result = kBadReply;
    if (length < 1 || data == nullptr) {
        return reading;
    }
    // The text as it reads when the bytes end with a 0 byte (a 0 byte inside ends it early).
    // A catalogue's products are made into records one by one as the parser reads them.
    ProductReader products(fieldNames, prefix, prefixLength);
    const BlString text = BlString::DecodeUtf8(data, length);
    std::unique_ptr<BlJsonElement> root(kind == kAllProductInfo
                                            ? BlJsonParser::Parse(text, kProductData, products)
                                            : BlJsonParser::Parse(text));
    reading.result = ReadResult(root.get());
    if (reading.result == kNoError && kind == kUserId) {
        reading.result = ReadUserId(static_cast<const BlJsonObject&>(*root), reading);
    }
    if (reading.result == kNoError && kind == kAllProductInfo) {
        // The list is the last "productData" of the reply, when it is an array.
        const BlJsonElement* list = Member(static_cast<const BlJsonObject&>(*root), kProductData);
        reading.result = list == nullptr || list->GetType() != BlJsonElement::kArray
                             ? kBadReply
                             : products.LastListResult();
        if (list != nullptr && list->GetType() == BlJsonElement::kArray) {
            reading.products = products.TakeLastList();
        }
    }
    reading.dropped = products.TakeRest();
    return reading;
}

int32_t VnMTXRequest::ReadUserId(const BlJsonObject& reply, Reading& reading) {
    const BlJsonElement* uid = Member(reply, u"uid");
    int64_t value = 0;
    if (uid == nullptr || uid->GetType() != BlJsonElement::kNumber ||
        !WholeNumber(static_cast<const BlJsonNumber*>(uid)->GetValue(),
                     std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     value)) {
        return kBadReply;
    }
    reading.hasUserId = true;
    reading.userId = static_cast<int32_t>(value);
    return kNoError;
}
