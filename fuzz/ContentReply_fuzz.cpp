// Feeds arbitrary bytes to the content-server client's reply reader as a complete reply of
// one request kind (the first byte chooses it: user id, catalogue, push token, event batch,
// or the JSON error at the start of a download). Catalogue records are merged into the
// client's list, which is then read back whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/VnMTProduct.h"
#include "services/VnMTXRequest.h"
#include "services/VnMTXServer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    static const VnMTRequest::RequestType kKinds[] = {
        VnMTRequest::kUserId,    VnMTRequest::kAllProductInfo, VnMTRequest::kPushToken,
        VnMTRequest::kLogEvents, VnMTRequest::kDownloadAsset,
    };
    VnMTServer* client = VnMTXServer::GetInstance();
    client->Init(String(u"TWK"), 1000, 1000);
    client->SetUID(String(u"1"));
    VnMTXRequest request(client);
    const VnMTRequest::RequestType kind = kKinds[data[0] % 5];
    request.Init(kind, 7, 0, true, nullptr);
    request.SetReplyIsJSON(kind == VnMTRequest::kDownloadAsset);
    std::vector<signed char> reply(data + 1, data + size);
    request.ProcessReceivedData(reply.data(), static_cast<int>(reply.size()));
    for (int32_t i = 0; i < client->GetProductCount(); ++i) {
        const VnMTProduct* product = client->GetProduct(i);
        product->GetTitle();
        product->GetLastModifiedDate();
        const signed char* bytes = product->GetBinaryData();
        volatile signed char sink = 0;
        for (int32_t b = 0; b < product->GetBinaryDataLength(); ++b) {
            sink = sink ^ bytes[b];
        }
    }
    return 0;
}
