#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ApplicationLinks.h"
#include "framework/Array.h"
#include "framework/String.h"
#include "services/VnMTNetworkClient.h"
#include "services/VnMTProduct.h"
#include "services/VnMTXRequest.h"

class Component;
class UnzipArchive;
class VnMTCatalogueReader;

// The framework's one channel to the content server, shared by the song-pack store, the
// usage-event tracker and the push-token report: it fetches the catalogue into product
// records, downloads a pack archive into the data folder (resuming a partial file), checks
// that the whole archive arrived and unpacks it, asks for the user id every other request
// carries, and posts the tracker's and the push layer's requests. One request runs at a
// time; every step is reported to the one listener as message -96 (the listener also being
// the sender) with the request event as parameter: 0 idle, 1 a step was sent, 2 a chunk is
// about to be written, 3 it was written, 4 completed, 5 failed (GetError says why, see
// VnMTRequest::RequestError), 6 cancelled. Application::Iteration ticks it once per frame.
//
// Calling order: GetInstance, Init (or Configure), SetListener, then Request or
// DownloadAsset; then wait for event 4, 5 or 6. A request made while another runs is refused
// (event 5, error 3, on the next tick). A user that shares the client must not take the
// listener while another user's request runs: it asks WhenIdle and is called back from the
// tick once no request runs. Configure sets the time-out, chunk and prefix without emptying
// the catalogue (Init empties it). Every request ends within a total bound from its start,
// whatever its server does: the time-out, plus the time its replies' bytes take at
// VnMTNetworkClient::kMinimumBytesPerSecond (a server that trickles its reply fails it with
// error 2, kTimeout, about the time-out after it started).
//
// Downloads are written to "<data folder><name>" in chunks; what arrived before a time-out or a
// broken connection is written too, so that the next request (resuming) asks for the rest only.
// A resumed request sends the validator the server gave for the partial file's bytes
// (If-Range): a server whose archive changed sends it whole. A 206 that does not continue the
// partial file (another first byte, a whole of another size) fails as a bad reply and deletes
// the file, so that the next request starts afresh. A completed download is checked
// against the product's size (an archive whose reply ended whole short of it is taken at its
// own size: the catalogue's size was wrong, and no resume could ever complete it), then unpacked
// with the hardened extraction (at most twice the pack's size and kMaxPackEntries entries in all)
// into a private folder of the data folder, a few milliseconds of it per tick so that frames go on
// (the flushes to disk, and the deletion of the archive once unpacked, run on a thread of their
// own), and moved into place, a few milliseconds a tick, only when every entry came out whole
// and may move; an archive that names the save files ("a1", "a2") or the event store ("tracking")
// is refused. With an install filter (SetInstallFilter) only the files it keeps are moved (it
// judges them over ticks), and it may refuse the pack (error 6, kPackRefused). An archive that
// cannot be installed (past the cap, too many entries, a name it may not have or that may not
// move in) fails with error 7 (kArchiveRefused), a damaged one or one that cannot be written
// with error 4; standard error says why. Every unpacking attempt deletes the archive and the
// private folder, and a failed one leaves nothing of the pack behind; a cancel while unpacking,
// judging or checking the move ends it the same way with event 6 (once files move, the install
// runs to its end). A download answered with an unexpected status leaves the partial file as
// it was before the request (deleted without resume). Cancelling while no request runs does
// nothing. Main thread only.
//
// A catalogue reply is read (decoded, parsed and made into records) on a thread of its own
// (VnMTCatalogueReader), and its records are merged into the list a few milliseconds of them
// per tick, so that a catalogue as large as a reply may be keeps every frame short; the request
// completes once the last record is in. A cancel meanwhile ends it with event 6, the records
// not merged yet dropped.
class VnMTServer : public ContentServerLink {
public:
    enum RequestEvent : int32_t {
        kIdle = 0,
        kRequestSent = 1,
        kWritingStarted = 2,
        kWritingEnded = 3,
        kCompleted = 4,
        kFailed = 5,
        kCancelled = 6,
    };

    // Someone who waits for the client to be free before taking it.
    class IdleWaiter {
    public:
        virtual ~IdleWaiter() = default;
        // Called from the client's tick once no request runs; the waiter may start one.
        virtual void OnContentServerIdle() = 0;
    };

    // The folder below the data folder where an archive is unpacked before it is moved.
    static constexpr const char16_t* kUnpackFolder = u".pack-unpack";
    // The most entries a pack's archive may hold (a full pack holds about 1,300 files).
    static constexpr int32_t kMaxPackEntries = 4096;
    // Real time a tick spends unpacking at most (a larger entry still comes out whole).
    static constexpr int32_t kUnpackBudgetMs = 4;
    // Real time a tick spends merging catalogue records into the list at most.
    static constexpr int32_t kMergeBudgetMs = 4;

    // Real time a tick spends judging the unpacked files (the install filter) at most.
    static constexpr int32_t kFilterBudgetMs = 4;

    // Chooses which unpacked files of a download move into the data folder, over as many ticks
    // as it needs: Begin is given the private folder (ending in "/") and the paths of every
    // file unpacked there, relative to it; Continue is then called once a tick, to judge on
    // for about `budgetMs`, until it answers kKeep (with `files` set to those to move) or
    // kRefuse (the whole pack is refused: nothing moves, error 6). A filter dropped before it
    // answered (a cancel) stops its judging when it is destroyed.
    class InstallFilter {
    public:
        enum class Verdict { kMore, kKeep, kRefuse };
        virtual ~InstallFilter() = default;
        virtual void Begin(const std::string& folder, const std::vector<std::string>& files) = 0;
        virtual Verdict Continue(int32_t budgetMs, std::vector<std::string>& files) = 0;
    };
    static constexpr int32_t kProductGrowth = 16;

    // The one client, created on first use (always as the game's VnMTXServer, which adds no
    // state). Peek answers it without creating it.
    static VnMTServer* GetInstance();
    static VnMTServer* Peek();
    // Destroys the client (the application's end; tests).
    static void DestroyInstance();
    // Unpacks an archive into the data folder as a completed download is: into a private
    // folder first, at most `maxBytes` written, then moved into place; false, with nothing of
    // the archive left in the data folder, when an entry fails, the total exceeds the cap, or
    // an entry would replace a save file, the event store or a file by a folder. The whole
    // archive in one call (the download itself is unpacked over several ticks).
    static bool UnpackIntoDataFolder(const String& archivePath, int64_t maxBytes);
    // Removes the private unpacking folder that an install the program did not live to
    // finish left in the data folder (start-up, before any download).
    static void RemoveUnpackLeftovers();

    virtual ~VnMTServer();
    VnMTServer(const VnMTServer&) = delete;
    VnMTServer& operator=(const VnMTServer&) = delete;

    virtual void SetListener(Component* listener);
    // Appends bytes to the download file; false when they could not be written.
    virtual bool AppendToFileStream(const signed char* data, int length);

    void Init(const String& prefix, long timeoutMs, int chunkSize);
    // The settings of Init without emptying the catalogue.
    void Configure(const String& prefix, long timeoutMs, int chunkSize);
    void Reset();
    void Request(VnMTRequest::RequestType kind, int id, bool force, int value, String* text);
    void DownloadAsset(int productId, int size, bool saveOnDisk, const String& fileName,
                       bool librarySuffix, bool resume);
    void CancelRequest();
    void Iteration() override;

    // A request runs (from Request or DownloadAsset until its event 4, 5 or 6), a refusal
    // waits to be reported, or a cancel is pending.
    bool IsBusy() const;
    bool IsRequestRunning() const { return mRunning; }
    // Calls the waiter back from a tick once the client is not busy (each waiter once, in
    // the order they asked); asking again while waiting changes nothing.
    void WhenIdle(IdleWaiter* waiter);
    void CancelWhenIdle(IdleWaiter* waiter);

    Component* GetListener() const { return mListener; }
    RequestEvent GetEvent() const { return mEvent; }
    int32_t GetError() const { return mError; }
    const String& GetUserId() const { return mUserId; }
    const String& GetDeviceId() const { return mDeviceId; }
    const String& GetSellId() const { return mSellId; }
    const String& GetBaseURL() const { return mBaseURL; }
    const String& GetPrefix() const { return mPrefix; }
    const String& GetFileName() const { return mFileName; }
    int32_t GetChunkSize() const { return mChunkSize; }
    int32_t GetTimeout() const { return mTimeoutMs; }
    int32_t GetDownloadSize() const { return mDownloadSize; }
    int32_t GetResumeOffset() const { return mResumeOffset; }
    // The least a failed download attempt must add to its partial file a second of its time
    // (counted as the time-out at least) to have advanced: 8 kbit/s.
    static constexpr int32_t kLeastAdvanceBytesPerSecond = 1024;
    // The last request was a download that failed (a time-out, a broken connection) after
    // adding to its partial file at least kLeastAdvanceBytesPerSecond a second of its time: a
    // link that keeps bringing bytes, which a resume takes further. A trickle never advances.
    bool HasDownloadAdvanced() const { return mAdvanced; }
    // A resumed download answered with the whole archive: the partial file is deleted and the
    // download counts from the archive's start.
    void RestartDownloadFile();
    // The member names a catalogue record understands (VnMTProduct::kFieldCount of them).
    const String* GetFieldNames() const { return mFieldNames.get(); }

    // The catalogue, in the server's order.
    int32_t GetProductCount() const { return mProducts.GetCount(); }
    const VnMTProduct* GetProduct(int32_t index) const;
    VnMTProduct* GetProductById(int id) const;
    // The first product whose description-pack flag is set, or null.
    VnMTProduct* GetDescriptionProduct() const;
    // Merges the record into the listed product of its id or appends a copy; its index.
    int AddProduct(const VnMTProduct* record);
    // The same, the record itself listed when its id is new.
    int AddProduct(std::unique_ptr<VnMTProduct> record);
    // Makes room for `more` products in the list at once.
    void ReserveProducts(int32_t more);
    // A catalogue reply is being read on the reader's thread, or its records merged.
    bool IsReadingCatalogue() const { return mReadingCatalogue; }

    // Progress in percent ((bytes on disk before + received) x 100 / size, in 64 bits); -1
    // while the size is unknown.
    int32_t GetDownloadPct() const;
    void ClearDownloadedData();

    // Called by the transaction and the request.
    void NetworkStateChanged(VnMTNetworkClient::NetworkState state);
    void SendStartWritingEvent() { UpdateEvents(kWritingStarted, 0); }
    void SendWritingEndEvent() { UpdateEvents(kWritingEnded, 0); }
    void UpdateEvents(RequestEvent event, int32_t error);
    void SetDownloadSize(int productId, int size);
    void SetUID(const String& uid);
    void SetReplyIsJSON(bool json) { mRequest.SetReplyIsJSON(json); }
    // The filter of the next DownloadAsset only (null: every file moves).
    void SetInstallFilter(std::unique_ptr<InstallFilter> filter) {
        mNextInstallFilter = std::move(filter);
    }
    // A completed download is being unpacked.
    bool IsUnpacking() const { return mUnpack != nullptr; }

    VnMTNetworkClient& GetTransaction() { return mTransaction; }
    const VnMTXRequest& GetRequest() const { return mRequest; }

protected:
    VnMTServer();

private:
    void PerformRequest();
    void PerformNetworkRequest(const String& url);
    void DeleteStream();
    void CreateFieldNamesArray();
    String GetDownloadPath() const;
    // Cuts the download file back to the bytes it had before this request (deletes it
    // without resume).
    void RestoreDownloadFile();
    // Starts the flush of the download file at `path` (mChunkSync).
    void SyncChunksLater(const std::string& path);
    // The end of a download whose reply was complete and accepted.
    void CompleteDownload();
    // Ends the request with an event (4, 5 or 6).
    void Finish(RequestEvent event, int32_t error);
    // One tick of unpacking a completed download; ends the request when it is over.
    void StepUnpack();
    // Starts moving the unpacked files into the data folder: those a filter kept, or all of
    // them (null).
    void BeginMove(const std::vector<std::string>* kept);
    // One tick of the move: the entries are checked, then moved; once all are in, the flush
    // of the data folder starts. A move refused ends the request.
    void StepMove();
    static std::filesystem::path UnpackFolderPath();
    // The download's file name as standard error shows it.
    std::string ArchiveName() const;
    // Says on standard error why the archive could not be unpacked; the request's error: an
    // archive that cannot be installed (past its cap, too many entries, a name it may not
    // have) is refused, a damaged one or one that could not be written is a file error.
    int32_t UnpackFailure(const UnzipArchive& archive) const;
    // Ends the unpacking (the private folder and the archive removed) with that event (a
    // failure with that error).
    void EndUnpack(RequestEvent event, int32_t error = VnMTRequest::kFileError);
    // A complete catalogue reply goes to the reader's thread (CatalogueStep ends the
    // request once its records are merged).
    void ReadCatalogue();
    // One tick of a catalogue: its reading taken once it is there, then its records merged
    // for up to kMergeBudgetMs.
    void CatalogueStep();
    // Forgets the catalogue being read and the records not merged.
    void EndCatalogue();

    VnMTNetworkClient mTransaction;
    VnMTXRequest mRequest;
    Component* mListener = nullptr;
    String mFileName;
    String mDeviceId;
    String mSellId;
    String mBaseURL;
    String mUserId;
    RequestEvent mEvent = kIdle;
    int32_t mError = 0;
    bool mForce = false;
    std::unique_ptr<signed char[]> mBody;
    int32_t mBodyLength = 0;
    bool mCancel = false;
    int32_t mChunkSize = 0;
    String mPrefix;
    int32_t mTimeoutMs = 0;
    int32_t mRequestStart = 0; // real time in ms
    bool mRefused = false;
    // What the refusal reports: busy, or a download that may not be written (kFileError).
    int32_t mRefusedError = VnMTRequest::kBusy;
    int32_t mDownloadSize = -1;
    PtrArray<VnMTProduct> mProducts{kProductGrowth};
    // Where each product id is in mProducts (ids are unique there: a record of a known id
    // updates its product), so that merging a catalogue is linear in its size.
    std::unordered_map<int32_t, int32_t> mProductIndex;
    std::unique_ptr<String[]> mFieldNames;
    bool mLibrarySuffix = false;
    bool mResume = false;
    int32_t mResumeOffset = 0;
    // The partial file's size when the download started, whether its last failure advanced
    // it, and what the reply that wrote its bytes said they are (for If-Range).
    int64_t mSizeAtStart = 0;
    bool mAdvanced = false;
    String mValidator;
    bool mRunning = false;
    std::deque<IdleWaiter*> mWaiters;
    // The completed download being unpacked (null when none), and the filter of the running
    // download and of the next one.
    std::unique_ptr<UnzipArchive> mUnpack;
    // The flush of the unpacked files, then of the data folder once they moved in, runs on
    // a thread of its own (it may wait long for the disk).
    std::future<bool> mFlush;
    // The flush of the download's chunks written so far, on a thread of its own.
    struct ChunkSync;
    struct ReleaseChunkSync {
        void operator()(ChunkSync* sync) const;
    };
    std::unique_ptr<ChunkSync, ReleaseChunkSync> mChunkSync;
    bool mMovedIn = false;
    // The unpacked files are being judged by the install filter, then moved.
    bool mFiltering = false;
    struct Move;
    std::unique_ptr<Move> mMove;
    std::unique_ptr<InstallFilter> mInstallFilter;
    std::unique_ptr<InstallFilter> mNextInstallFilter;
    // The catalogue reply being read off the main thread, then merged over ticks.
    std::unique_ptr<VnMTCatalogueReader> mCatalogueReader;
    bool mReadingCatalogue = false;
    bool mCatalogueTaken = false;
    bool mCatalogueEmptied = false; // Init emptied the list meanwhile: the records are dropped
    VnMTXRequest::Reading mCatalogue;
    size_t mCatalogueMerged = 0;
};
