#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "services/VnMTServer.h"
#include "songs/store/ContentStoreClient.h"

// The song-pack store's link to the shared content-server client (VnMTXServer). The store
// never takes the client from another user: while the tracker's or the push layer's request
// runs, the store's settings, listener and request wait, in the order given, and go out from
// the client's tick once it is free. Cancel stops only the store's own request (or drops
// what waits). The program installs one (ContentStoreClient::Install). Main thread only.
class VnMTContentStoreClient : public ContentStoreClient, public VnMTServer::IdleWaiter {
public:
    VnMTContentStoreClient() = default;
    ~VnMTContentStoreClient() override;

    void Init(const String& prefix, int32_t timeoutMs, int32_t chunk) override;
    void Configure(const String& prefix, int32_t timeoutMs, int32_t chunk) override;
    void Reset() override;
    void SetListener(Component* listener) override;
    void RequestProductList() override;
    void DownloadPack(int32_t sellId, const String& fileName) override;
    void Cancel() override;
    int32_t GetProductCount() const override;
    bool GetProduct(int32_t index, StoreProduct& product) const override;
    int32_t FindProduct(int32_t sellId) const override;
    int32_t GetDownloadPct() const override;
    int32_t GetRequestError() const override;
    bool HasDownloadAdvanced() const override;

    void OnContentServerIdle() override;
    // Operations waiting for the client.
    bool HasWaitingOperations() const { return !mWaiting.empty(); }

    // Puts the data folder in order at start-up, before the game reads it, after a download,
    // install or deletion the program did not live to finish: the private unpacking folder,
    // the install's leftovers and stale archives go, and the song files and pack records are
    // brought to agree (SongManager::TidyDataFolder). Needs the application's folders.
    static void TidyDataFolder();

    // A catalogue record as the store reads it ("released" as a decimal number, -1 when it
    // is none).
    static StoreProduct ToStoreProduct(const VnMTProduct& product);

private:
    // Runs the operation now, or after what already waits once the client is free.
    void Run(std::function<void(VnMTServer&)> operation);
    // The client serves a request that is not the store's.
    bool IsTakenByOther() const;

    Component* mStoreListener = nullptr;
    std::vector<std::function<void(VnMTServer&)>> mWaiting;
};
