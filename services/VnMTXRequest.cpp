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

String ToString(const BlString& text) {
    return String(text.ToUtf16().GetData());
}

const BlJsonElement* Member(const BlJsonObject& object, const char16_t* name) {
    return object.FindMember(BlString(name));
}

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

void VnMTXRequest::Init(RequestType kind, int id, int value, bool saveOnDisk,
                        const String* text) {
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
    if (length < 1 || data == nullptr) {
        return kBadReply;
    }
    std::vector<signed char> text(data, data + length);
    text.push_back(0);
    const String decoded = String::DecodeUTF8(text.data());
    std::unique_ptr<BlJsonElement> root(BlJsonParser::Parse(BlString(decoded.GetData())));
    if (root == nullptr || root->GetType() != BlJsonElement::kObject) {
        return kBadReply;
    }
    const auto& reply = static_cast<const BlJsonObject&>(*root);
    const BlJsonElement* code = Member(reply, u"resultCode");
    if (code == nullptr || code->GetType() != BlJsonElement::kNumber) {
        return kBadReply;
    }
    int64_t resultCode = 0;
    if (!WholeNumber(static_cast<const BlJsonNumber*>(code)->GetValue(),
                     std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     resultCode)) {
        return kBadReply;
    }
    if (resultCode != 0) {
        return TranslateResultCode(static_cast<int32_t>(resultCode));
    }
    switch (mKind) {
    case kUserId:
        return ReadUserId(reply);
    case kAllProductInfo:
        return ReadProducts(reply);
    default:
        return kNoError;
    }
}

int32_t VnMTXRequest::ReadUserId(const BlJsonObject& reply) {
    const BlJsonElement* uid = Member(reply, u"uid");
    int64_t value = 0;
    if (uid == nullptr || uid->GetType() != BlJsonElement::kNumber ||
        !WholeNumber(static_cast<const BlJsonNumber*>(uid)->GetValue(),
                     std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                     value)) {
        return kBadReply;
    }
    mUserId = String(static_cast<int>(value));
    mClient->SetUID(mUserId);
    return kNoError;
}

int32_t VnMTXRequest::ReadProducts(const BlJsonObject& reply) {
    const BlJsonElement* data = Member(reply, u"productData");
    if (data == nullptr || data->GetType() != BlJsonElement::kArray) {
        return kBadReply;
    }
    const auto& products = static_cast<const BlJsonArray&>(*data);
    for (int32_t i = 0; i < products.GetSize(); ++i) {
        const BlJsonElement* element = products.GetElementAt(i);
        if (element == nullptr || element->GetType() != BlJsonElement::kObject) {
            continue;
        }
        const auto& object = static_cast<const BlJsonObject&>(*element);
        const int32_t count = object.GetMemberCount();
        std::vector<String> names(static_cast<size_t>(count));
        std::vector<String> values(static_cast<size_t>(count));
        for (int32_t m = 0; m < count; ++m) {
            names[m] = ToString(object.GetMemberNameAt(m));
            const BlJsonElement* value = object.GetMemberElementAt(m);
            switch (value != nullptr ? value->GetType() : BlJsonElement::kNull) {
            case BlJsonElement::kNumber: {
                int64_t whole = 0;
                if (!WholeNumber(static_cast<const BlJsonNumber*>(value)->GetValue(),
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max(), whole)) {
                    return kBadReply;
                }
                values[m] = String(static_cast<long long>(whole));
                break;
            }
            case BlJsonElement::kString:
                values[m] = ToString(static_cast<const BlJsonString*>(value)->GetValue());
                break;
            case BlJsonElement::kBoolean:
                values[m] = static_cast<const BlJsonBoolean*>(value)->GetValue() ? u"True"
                                                                                  : u"False";
                break;
            default: // null, an array or an object
                return kBadReply;
            }
        }
        const VnMTProduct product(names.data(), values.data(), count);
        mClient->AddProduct(&product);
    }
    return kNoError;
}
