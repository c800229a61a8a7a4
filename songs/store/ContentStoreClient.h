#pragma once

#include <cstdint>

#include "framework/Installable.h"
#include "framework/String.h"
#include "songs/store/StoreProduct.h"

class Component;

// The content-server client as the song-pack store reaches it, so that the catalogue does
// not link the network services: the program installs the working client before the game
// is built. Events reach the listener as message -96 with the client's event (0 idle, 1 sent,
// 2 and 3 around a chunk written, 4 completed, 5 failed, 6 cancelled). Without an installed
// client there is no store: nothing is sent and no event ever comes.
class ContentStoreClient : public Installable<ContentStoreClient> {
public:
    ContentStoreClient() = default;
    virtual ~ContentStoreClient() = default;
    ContentStoreClient(const ContentStoreClient&) = delete;
    ContentStoreClient& operator=(const ContentStoreClient&) = delete;

    // The store's settings; Init also empties the product list, Configure keeps it.
    virtual void Init(const String& /*prefix*/, int32_t /*timeoutMs*/, int32_t /*chunk*/) {}
    virtual void Configure(const String& /*prefix*/, int32_t /*timeoutMs*/, int32_t /*chunk*/) {}
    // Init again with the stored settings (the product list is emptied).
    virtual void Reset() {}
    virtual void SetListener(Component* /*listener*/) {}
    // The product list request (the catalogue of every available pack).
    virtual void RequestProductList() {}
    // Starts or resumes the download of a product's archive into the data folder, to be
    // unpacked there when it completes.
    virtual void DownloadPack(int32_t /*sellId*/, const String& /*fileName*/) {}
    // Cancels the store's own running request (never another user's); frees its data.
    virtual void Cancel() {}
    virtual int32_t GetProductCount() const { return 0; }
    // The product at a list position; false outside the list.
    virtual bool GetProduct(int32_t /*index*/, StoreProduct& /*product*/) const { return false; }
    // The position of the product with that id, -1 when none.
    virtual int32_t FindProduct(int32_t /*sellId*/) const { return -1; }
    // Download progress in percent, -1 while the size is unknown.
    virtual int32_t GetDownloadPct() const { return -1; }
    // The last request's error (0 none; 1 to 30 the client's reasons, 6 for a downloaded pack
    // whose files the song catalogue refused, 7 for one whose archive cannot be installed).
    virtual int32_t GetRequestError() const { return 0; }
    // The last request was a download that failed after adding to its partial file as much
    // as a link that keeps bringing bytes does (a resume takes it further); never for a
    // trickle.
    virtual bool HasDownloadAdvanced() const { return false; }
};
