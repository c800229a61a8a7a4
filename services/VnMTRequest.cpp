/*
 * Builds the URL of each step of a content-server request and walks the chain of steps that a
 * request runs. kChains lists, for each chain kind, the kinds to run in order. HasNextStep finds
 * the current kind's position in that list, and GoToNextStep moves to the next kind; for the later
 * steps it takes the description product's id from the client, then rebuilds the URL with
 * SetRequestURL. A user-id chain is handled separately: it has exactly two steps, the user id and
 * then the target kind.
 */
#include "services/VnMTRequest.h"

#include "services/VnMTProduct.h"
#include "services/VnMTServer.h"

namespace {

// The kinds of a chain in order, by chain kind; the user-id chain continues with the
// target kind instead.
struct Chain {
    VnMTRequest::RequestType chainKind;
    VnMTRequest::RequestType kinds[6];
    // How many entries of `kinds` are used; the entries past it are never read.
    int count;
};

// Each chain begins with its own kind. Example: a kDescriptionPack chain runs getDescriptionPack,
// getLastModifiedDate, getSize, then getSingleProductInfo.
constexpr Chain kChains[] = {
    {VnMTRequest::kProductInfo, {VnMTRequest::kProductInfo, VnMTRequest::kDescriptionPack}, 2},
    {VnMTRequest::kProductList, {VnMTRequest::kProductList, VnMTRequest::kDescriptionPack}, 2},
    {VnMTRequest::kDescriptionPack,
     {VnMTRequest::kDescriptionPack, VnMTRequest::kLastModifiedDate, VnMTRequest::kProductSize,
      VnMTRequest::kSingleProductInfo},
     4},
    {VnMTRequest::kDownloadDescriptionPack,
     {VnMTRequest::kDownloadDescriptionPack, VnMTRequest::kDescriptionPack,
      VnMTRequest::kLastModifiedDate, VnMTRequest::kProductSize, VnMTRequest::kSingleProductInfo,
      VnMTRequest::kDownloadAsset},
     6},
};

// Null for a kind that starts no chain, such as kUploadAsset; HasNextStep then reports no further
// step.
const Chain* FindChain(VnMTRequest::RequestType chainKind) {
    for (const Chain& chain : kChains) {
        if (chain.chainKind == chainKind) {
            return &chain;
        }
    }
    return nullptr;
}

// The position of a kind in a chain, -1 when it is not there.
int PositionIn(const Chain& chain, VnMTRequest::RequestType kind) {
    for (int i = 0; i < chain.count; ++i) {
        if (chain.kinds[i] == kind) {
            return i;
        }
    }
    return -1;
}

} // namespace

VnMTRequest::VnMTRequest(VnMTServer* client) : mClient(client) {}

VnMTRequest::~VnMTRequest() = default;

String VnMTRequest::GetRequestNameStr() const {
    // Kinds not listed, such as kPushToken, kLogEvents and kDownloadDescriptionPack, have no name
    // and give an empty text.
    switch (mKind) {
    case kUserId:
        return String(u"getMakerId/");
    case kDownloadAsset:
        return String(u"downloadAsset/");
    case kProductInfo:
        return String(u"getAvailableProductInfo/");
    case kProductList:
        return String(u"getAvailableProductList/");
    case kSingleProductInfo:
        return String(u"getSingleProductInfo/");
    case kProductSize:
        return String(u"getSize/");
    case kDescriptionPack:
        return String(u"getDescriptionPack/");
    case kAllProductInfo:
        return String(u"getAllAvailableProductInfo/");
    case kLastModifiedDate:
        return String(u"getLastModifiedDate/");
    case kUploadAsset:
        return String(u"uploadAsset/");
    default:
        return String();
    }
}

void VnMTRequest::SetRequestURL() {
    // mId goes in as the product id and mValue as the asset id; a kind with no parameters keeps
    // only the base and the name.
    mURL = mBaseURL + GetRequestNameStr();
    switch (mKind) {
    case kDownloadAsset:
    case kProductSize:
    case kLastModifiedDate:
        mURL += u"productId/";
        mURL += String(mId);
        mURL += u"/assetId/";
        mURL += String(mValue);
        mURL += u"/";
        break;
    case kProductInfo:
    case kProductList:
    case kDescriptionPack:
    case kUploadAsset:
        mURL += u"sellId/";
        mURL += mSellId;
        mURL += u"/";
        break;
    case kAllProductInfo:
        mURL += u"sellId/";
        mURL += mSellId;
        mURL += u"/subNo/";
        mURL += mDeviceId;
        mURL += u"/";
        break;
    case kSingleProductInfo:
        mURL += u"productId/";
        mURL += String(mId);
        mURL += u"/";
        break;
    default:
        break;
    }
}

bool VnMTRequest::HasNextStep() const {
    if (mChainKind == kUserId) {
        // Exactly one step follows the user id, the target kind. Once the current kind is the
        // target there is none, and a target of kUserId gives no second step.
        return mKind == kUserId && mTargetKind != kUserId;
    }
    const Chain* chain = FindChain(mChainKind);
    if (chain == nullptr) {
        return false;
    }
    const int at = PositionIn(*chain, mKind);
    // Example: in the four-step kDescriptionPack chain, kProductSize sits at position 2 and
    // kSingleProductInfo follows it; at position 3 nothing more follows. A kind that is not in the
    // chain ends it.
    return at >= 0 && at + 1 < chain->count;
}

void VnMTRequest::GoToNextStep() {
    if (!HasNextStep()) {
        return;
    }
    if (mChainKind == kUserId) {
        mKind = mTargetKind;
        SetRequestURL();
        return;
    }
    // HasNextStep returned true, so the chain exists and the current kind is in it.
    const Chain& chain = *FindChain(mChainKind);
    mKind = chain.kinds[PositionIn(chain, mKind) + 1];
    if (mKind == kLastModifiedDate || mKind == kProductSize || mKind == kSingleProductInfo ||
        mKind == kDownloadAsset) {
        // From here on the steps are about the description product (none: id -1).
        const VnMTProduct* product = mClient->GetDescriptionProduct();
        // Without a description product the id is -1, and that -1 still goes into the URL.
        mId = product != nullptr ? product->GetProductId() : -1;
        if (mKind == kDownloadAsset) {
            // Sets the client's expected archive size from that product before the download step's
            // URL is built.
            mClient->SetDownloadSize(mId, mValue);
        }
    }
    SetRequestURL();
}

bool VnMTRequest::SaveResultOnDisk() const {
    // Only a download step saves to disk, so an earlier step of a chain with the flag set returns
    // false.
    return mKind == kDownloadAsset && mSaveOnDisk;
}
