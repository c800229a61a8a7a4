#pragma once

#include <cstdint>
#include <vector>

#include "songs/store/StoreProduct.h"

class Component;

// The game's only way to the content store: it starts the store's requests on the installed
// content-server client (ContentStoreClient), translates the client's events and errors into
// the game's codes and hands out the product list. Main thread only.
//
// Game events (TranslateMTEvent): client 0 → 1 (no request yet), 1 → 2 (sent), 2 → 6 and
// 3 → 7 (writing the download), 4 → 4 (completed), 5 → 3 (failed), 6 → 5 (cancelled), any
// other → 0. Game errors (GetErrorCode): 0 → 0, 20 → 3, 25 → 2, 6 → 4 (the catalogue refused
// the downloaded pack's files), 7 → 5 (the pack's archive cannot be installed: it unpacks past
// its cap, holds too many entries or names a file it may not), other values 1 to 30 → 1,
// anything else → -1.
class TWMicroTransAPI {
public:
    enum GameEvent : int32_t {
        kNoEvent = 0,
        kNoRequest = 1,
        kRequestUnderWay = 2,
        kRequestFailed = 3,
        kRequestCompleted = 4,
        kRequestCancelled = 5,
        kWritingStarted = 6,
        kWritingEnded = 7,
    };
    enum GameError : int32_t {
        kUnknownError = -1,
        kNoError = 0,
        kGeneralError = 1,
        kError25 = 2,
        kError20 = 3,
        kPackRefused = 4,       // downloading the pack again would not change it
        kPackCannotInstall = 5, // the pack's archive cannot be installed (nor would it again)
    };

    static constexpr int32_t kTimeoutMs = 20000;
    static constexpr int32_t kChunkSize = 750000;

    // The client's settings for the store: prefix "TWK", 20000 ms, chunks of 750000 bytes.
    static void Init();
    static bool IsSupported() { return true; }
    // The component that receives the client's events as message -96.
    static void SetEventListener(Component* listener);
    static void DownloadProductList();
    static int32_t GetProductCount();
    // The product at a list position (sell id -1 outside the list).
    static StoreProduct GetProductFromListWithIndex(int32_t index);
    // The product with that id; false when the list has none.
    static bool GetProductFromListWithProductId(long productId, StoreProduct& product);
    // Every product in list order.
    static std::vector<StoreProduct> GetProductList();
    // Empties the product list.
    static void ClearProductList();
    // Starts or resumes the download of "<sell id>.zip", unpacked into the data folder when
    // it completes.
    static void DownloadPack(int32_t sellId);
    static int32_t GetTransCompletionPct();
    // Removes the listener and cancels the store's running request, freeing its data.
    static void Cancel();
    static int32_t TranslateMTEvent(long event);
    static int32_t GetErrorCode();
    // Whether the last request failed because the server could not be reached or did not
    // answer in time: no connection, a reply that broke off, or a time-out (a general error
    // for GetErrorCode).
    static bool IsServerUnreachable();
    // The failed download added to its partial file as much as a link that keeps bringing
    // bytes does: asking again takes it further.
    static bool HasDownloadAdvanced();
};
