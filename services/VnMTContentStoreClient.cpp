/*
 * Connects the song-pack store to the shared content-server client without interrupting another
 * user's request. Each settings call, listener change, catalogue request or pack download becomes
 * an operation that Run either performs at once or queues in mWaiting, registering this object as
 * an idle waiter. OnContentServerIdle then runs the queue in order. Each pack download installs a
 * PackFilter, which feeds the unpacked file list to SongManager's pack selection in time-limited
 * steps. Cancel drops the queue, and it detaches the client only while the store's listener is the
 * one set.
 */
#include "services/VnMTContentStoreClient.h"

#include <memory>
#include <string>
#include <vector>

#include "services/VnMTXServer.h"
#include "songs/SongManager.h"

namespace {

// Used where the client must exist; Peek is used where its absence must be tolerated.
VnMTServer& Client() {
    return *VnMTXServer::GetInstance();
}

// Only the files of a downloaded pack's songs that install (and its list) reach the data
// folder: the song catalogue judges the unpacked files a few milliseconds a tick.
class PackFilter : public VnMTServer::InstallFilter {
public:
    explicit PackFilter(int32_t sellId) : mSellId(sellId) {}
    // A selection that was begun but never reached a verdict is cancelled, so SongManager is not
    // left partway through one.
    ~PackFilter() override {
        SongManager* songs = SongManager::Get();
        if (mJudging && songs != nullptr) {
            songs->CancelPackSelection();
        }
    }
    void Begin(const std::string& folder, const std::vector<std::string>& files) override {
        SongManager* songs = SongManager::Get();
        // Stays false when no catalogue exists or BeginPackSelection declines, so the first
        // Continue refuses.
        mJudging = songs != nullptr && songs->BeginPackSelection(mSellId, folder, files);
    }
    // Each call gives the catalogue budgetMs: kMore asks to be called again, and kKept keeps files
    // as StepPackSelection left them. Any other result refuses. Clearing mJudging after a verdict
    // stops the destructor from cancelling a finished selection.
    Verdict Continue(int32_t budgetMs, std::vector<std::string>& files) override {
        SongManager* songs = SongManager::Get();
        if (!mJudging || songs == nullptr) {
            mJudging = false;
            return Verdict::kRefuse;
        }
        switch (songs->StepPackSelection(budgetMs, files)) {
        case SongManager::Selection::kMore:
            return Verdict::kMore;
        case SongManager::Selection::kKept:
            mJudging = false;
            return Verdict::kKeep;
        default:
            mJudging = false;
            return Verdict::kRefuse;
        }
    }

private:
    int32_t mSellId;
    bool mJudging = false;
};

} // namespace

// Removes itself from the idle waiters so the client never calls back a destroyed object.
VnMTContentStoreClient::~VnMTContentStoreClient() {
    if (VnMTServer* client = VnMTServer::Peek()) {
        client->CancelWhenIdle(this);
    }
}

// Leftovers of unpacking go first; then SongManager brings song files and pack records to agree.
void VnMTContentStoreClient::TidyDataFolder() {
    VnMTServer::RemoveUnpackLeftovers();
    SongManager::TidyDataFolder();
}

StoreProduct VnMTContentStoreClient::ToStoreProduct(const VnMTProduct& product) {
    StoreProduct out;
    out.sellId = product.GetProductId();
    out.title = product.GetTitle();
    out.size = product.GetSize(0);
    out.isFree = product.IsFree();
    const String& released = product.GetReleased();
    // Only 1 to 9 decimal digits count, which keeps the value below 10^9: "123" gives 123, while
    // "12a", "" or a ten-digit string give -1.
    bool number = !released.IsEmpty() && released.GetLength() <= 9;
    for (int32_t i = 0; number && i < released.GetLength(); ++i) {
        number = released.GetCharAt(i) >= u'0' && released.GetCharAt(i) <= u'9';
    }
    out.releaseDate = number ? released.ToLong() : -1;
    return out;
}

// A busy client serving the store's own listener is not taken; with no store listener set, any
// busy client counts as taken.
bool VnMTContentStoreClient::IsTakenByOther() const {
    const VnMTServer* client = VnMTServer::Peek();
    return client != nullptr && client->IsBusy() &&
           (client->GetListener() != mStoreListener || mStoreListener == nullptr);
}

void VnMTContentStoreClient::Run(std::function<void(VnMTServer&)> operation) {
    // A free client still waits while earlier operations are queued, so calls keep their order.
    if (mWaiting.empty() && !IsTakenByOther()) {
        operation(Client());
        return;
    }
    mWaiting.push_back(std::move(operation));
    Client().WhenIdle(this);
}

void VnMTContentStoreClient::OnContentServerIdle() {
    // Swapping first lets the loop walk a local vector that Run or Cancel cannot change while it
    // runs.
    std::vector<std::function<void(VnMTServer&)>> waiting;
    waiting.swap(mWaiting);
    for (auto& operation : waiting) {
        operation(Client());
    }
}

void VnMTContentStoreClient::Init(const String& prefix, int32_t timeoutMs, int32_t chunk) {
    // The String is copied so that a queued operation does not depend on the caller's object.
    const String copy(prefix);
    Run([copy, timeoutMs, chunk](VnMTServer& client) { client.Init(copy, timeoutMs, chunk); });
}

void VnMTContentStoreClient::Configure(const String& prefix, int32_t timeoutMs, int32_t chunk) {
    const String copy(prefix);
    Run([copy, timeoutMs, chunk](VnMTServer& client) { client.Configure(copy, timeoutMs, chunk); });
}

void VnMTContentStoreClient::Reset() {
    Run([](VnMTServer& client) { client.Reset(); });
}

void VnMTContentStoreClient::SetListener(Component* listener) {
    // Set at once, before the queued call reaches the client, so IsTakenByOther already recognises
    // the store's request.
    mStoreListener = listener;
    Run([listener](VnMTServer& client) { client.SetListener(listener); });
}

void VnMTContentStoreClient::RequestProductList() {
    Run([](VnMTServer& client) {
        client.Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    });
}

void VnMTContentStoreClient::DownloadPack(int32_t sellId, const String& fileName) {
    const String name(fileName);
    Run([sellId, name](VnMTServer& client) {
        // Only the files of the pack's songs (and its list) reach the data folder; a pack
        // the catalogue would refuse installs nothing.
        client.SetInstallFilter(std::make_unique<PackFilter>(sellId));
        // The filter and the download go out in the same operation, so no other user's request can
        // come between them.
        client.DownloadAsset(sellId, -1, true, name, false, true);
    });
}

void VnMTContentStoreClient::Cancel() {
    // Queued operations are dropped, never run later.
    mWaiting.clear();
    VnMTServer* client = VnMTServer::Peek();
    if (client == nullptr) {
        return;
    }
    client->CancelWhenIdle(this);
    // Another user's request is left running; only the store's own is detached, cancelled and its
    // data cleared.
    if (mStoreListener != nullptr && client->GetListener() == mStoreListener) {
        client->SetListener(nullptr);
        client->CancelRequest();
        client->ClearDownloadedData();
    }
    mStoreListener = nullptr;
}

int32_t VnMTContentStoreClient::GetProductCount() const {
    return Client().GetProductCount();
}

// On false, product is left unchanged.
bool VnMTContentStoreClient::GetProduct(int32_t index, StoreProduct& product) const {
    const VnMTProduct* record = Client().GetProduct(index);
    if (record == nullptr) {
        return false;
    }
    product = ToStoreProduct(*record);
    return true;
}

int32_t VnMTContentStoreClient::FindProduct(int32_t sellId) const {
    // A linear scan: the first matching index is returned, or -1 when no record has that sellId.
    for (int32_t i = 0; i < Client().GetProductCount(); ++i) {
        if (Client().GetProduct(i)->GetProductId() == sellId) {
            return i;
        }
    }
    return -1;
}

int32_t VnMTContentStoreClient::GetDownloadPct() const {
    return Client().GetDownloadPct();
}

int32_t VnMTContentStoreClient::GetRequestError() const {
    return Client().GetError();
}

bool VnMTContentStoreClient::HasDownloadAdvanced() const {
    return Client().HasDownloadAdvanced();
}
