/*
 * Relays the game's content-store calls to the shared ContentStoreClient, fetched afresh through
 * ContentStoreClient::Get on every call, and turns the client's numeric events and errors into the
 * game's codes. Init and DownloadPack both apply the same prefix, time-out and chunk size. Product
 * reads go through the client's list by position, so lookups by id first ask the client for the
 * position.
 */
#include "songs/store/TWMicroTransAPI.h"

#include <cstddef>

#include "framework/String.h"
#include "songs/store/ContentStoreClient.h"

namespace {

// The client's errors: no connection or a broken reply, a time-out, the catalogue's
// refusal of the downloaded pack's files, and an archive that cannot be installed.
constexpr int32_t kClientConnectionFailed = 1;
constexpr int32_t kClientTimeout = 2;
constexpr int32_t kClientPackRefused = 6;
constexpr int32_t kClientArchiveRefused = 7;

ContentStoreClient* Client() {
    return ContentStoreClient::Get();
}

} // namespace

void TWMicroTransAPI::Init() {
    Client()->Init(String(u"TWK"), kTimeoutMs, kChunkSize);
}

void TWMicroTransAPI::SetEventListener(Component* listener) {
    Client()->SetListener(listener);
}

void TWMicroTransAPI::DownloadProductList() {
    Client()->RequestProductList();
}

int32_t TWMicroTransAPI::GetProductCount() {
    return Client()->GetProductCount();
}

// When the client cannot give the product, whatever it wrote is dropped for a default one, so the
// caller sees sell id -1.
StoreProduct TWMicroTransAPI::GetProductFromListWithIndex(int32_t index) {
    StoreProduct product;
    if (!Client()->GetProduct(index, product)) {
        product = StoreProduct();
    }
    return product;
}

bool TWMicroTransAPI::GetProductFromListWithProductId(long productId, StoreProduct& product) {
    // The id is narrowed to 32 bits; a negative position means no match, and the short-circuit
    // keeps GetProduct from being asked for it.
    const int32_t index = Client()->FindProduct(static_cast<int32_t>(productId));
    return index >= 0 && Client()->GetProduct(index, product);
}

std::vector<StoreProduct> TWMicroTransAPI::GetProductList() {
    // One slot per product the client reports; GetProduct's result is not checked, so a slot it
    // cannot fill starts from the default fields.
    std::vector<StoreProduct> products(static_cast<size_t>(GetProductCount()));
    for (size_t i = 0; i < products.size(); ++i) {
        Client()->GetProduct(static_cast<int32_t>(i), products[i]);
    }
    return products;
}

void TWMicroTransAPI::ClearProductList() {
    Client()->Reset();
}

void TWMicroTransAPI::DownloadPack(int32_t sellId) {
    // The download's own settings, whatever another user of the client set since; the
    // product list (which gives the archive's size) is kept.
    Client()->Configure(String(u"TWK"), kTimeoutMs, kChunkSize);
    // The archive's name is the sell id plus ".zip", e.g. sell id 1234 gives "1234.zip".
    Client()->DownloadPack(sellId, String(sellId) + u".zip");
}

int32_t TWMicroTransAPI::GetTransCompletionPct() {
    return Client()->GetDownloadPct();
}

void TWMicroTransAPI::Cancel() {
    Client()->Cancel();
}

// Example: client event 5 (failed) becomes kRequestFailed, 3; event 9 or a negative event becomes
// kNoEvent.
int32_t TWMicroTransAPI::TranslateMTEvent(long event) {
    switch (event) {
    case 0:
        return kNoRequest;
    case 1:
        return kRequestUnderWay;
    case 2:
        return kWritingStarted;
    case 3:
        return kWritingEnded;
    case 4:
        return kRequestCompleted;
    case 5:
        return kRequestFailed;
    case 6:
        return kRequestCancelled;
    default:
        return kNoEvent;
    }
}

// The specific codes are checked before the 1 to 30 range, so 6 gives kPackRefused rather than
// kGeneralError; 1 (no connection) gives kGeneralError, while 31 or -2 gives kUnknownError.
int32_t TWMicroTransAPI::GetErrorCode() {
    const int32_t error = Client()->GetRequestError();
    if (error == 0) {
        return kNoError;
    }
    if (error == 20) {
        return kError20;
    }
    if (error == 25) {
        return kError25;
    }
    if (error == kClientPackRefused) {
        return kPackRefused;
    }
    if (error == kClientArchiveRefused) {
        return kPackCannotInstall;
    }
    return error >= 1 && error <= 30 ? kGeneralError : kUnknownError;
}

bool TWMicroTransAPI::IsServerUnreachable() {
    const int32_t error = Client()->GetRequestError();
    return error == kClientConnectionFailed || error == kClientTimeout;
}

bool TWMicroTransAPI::HasDownloadAdvanced() {
    return Client()->HasDownloadAdvanced();
}
