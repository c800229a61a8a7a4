#include "services/VnMTServer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "framework/DataFolderLock.h"
#include "framework/Device.h"
#include "framework/FileDescriptor.h"
#include "framework/FileStream.h"
#include "framework/ZipArchive.h"
#include "graphics/Component.h"
#include "graphics/Messages.h"
#include "services/VnMTCatalogueReader.h"
#include "services/VnMTXServer.h"

namespace fs = std::filesystem;

namespace {

VnMTServer* gClient = nullptr;

constexpr int32_t kPathMax = 4096;

// Files of the data folder that a pack may never replace: the two save files and the
// usage-event store.
constexpr const char* kProtectedNames[] = {"a1", "a2", "tracking"};

bool Narrow(const String& path, std::string& out) {
    char narrow[kPathMax];
    if (!VnCBasicFileStream::NarrowPath(path, narrow, kPathMax)) {
        return false;
    }
    out = narrow;
    return true;
}

// The bytes of a text as UTF-8 (no terminator).
std::vector<signed char> Utf8(const String& text) {
    std::vector<signed char> bytes(String::GetUtf8EncodedDataSize(text.GetData()));
    String::ConvertCharToUtf8(text.GetData(), bytes.data());
    bytes.pop_back();
    return bytes;
}

// Flushes what was written below a folder to disk, then the folder's own entry list: the
// file system's pending writes at once (syncfs), which costs one journal commit where a
// flush per file costs one each.
bool FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::syncfs(fd) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Adds the bytes to the end of the plain file at `path` without waiting for the disk; false
// when a call failed or something else stands there (a named pipe is not waited on), what was
// written before being the archive's next bytes all the same.
bool AppendNow(const std::string& path, const signed char* data, int length) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, data, length);
    return ::close(fd) == 0 && ok;
}

// Every entry below `from` (folders before their contents), relative to it.
bool ListUnpacked(const fs::path& from, std::vector<fs::path>& entries) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
         it.increment(error)) {
        // Below `from` lexically (the folder is the client's own: no link leads out of it).
        entries.push_back(it->path().lexically_relative(from));
    }
    return !error;
}

// Why an entry (relative to `from`) may not move into `to`: it would replace a protected
// file or the unpacking folder itself, or a file by a folder (or the other way round, or a
// link); null when it may.
const char* WhyNotMoved(const fs::path& from, const fs::path& to, const std::string& unpack,
                        const fs::path& relative) {
    std::error_code error;
    const std::string top = relative.begin()->string();
    if (top == unpack) {
        return "it would replace the folder the game unpacks packs into";
    }
    if (std::any_of(std::begin(kProtectedNames), std::end(kProtectedNames),
                    [&](const char* name) { return top == name; })) {
        return "it would replace a save file or the event store of the game";
    }
    const bool folder = fs::is_directory(from / relative, error);
    const fs::file_status target = fs::symlink_status(to / relative, error);
    if (fs::exists(target) && (fs::is_directory(target) != folder || fs::is_symlink(target))) {
        return folder ? "a file or a link of its name is in the data folder"
                      : "a folder or a link of its name is in the data folder";
    }
    return nullptr;
}

// Moves one entry (relative to `from`) into `to`; false when it could not be moved.
bool MoveEntry(const fs::path& from, const fs::path& to, const fs::path& relative) {
    std::error_code error;
    if (fs::is_directory(from / relative, error)) {
        fs::create_directories(to / relative, error);
    } else {
        if (relative.has_parent_path()) {
            fs::create_directories(to / relative.parent_path(), error);
        }
        if (!error) {
            fs::rename(from / relative, to / relative, error);
        }
    }
    return !error;
}

// Moves the entries (relative to `from`) into `to` (same file system). False, moving
// nothing, when an entry may not move (WhyNotMoved).
bool MoveUnpackedEntries(const fs::path& from, const fs::path& to, const std::string& unpack,
                         const std::vector<fs::path>& entries) {
    for (const fs::path& relative : entries) {
        if (WhyNotMoved(from, to, unpack, relative) != nullptr) {
            return false;
        }
    }
    for (const fs::path& relative : entries) {
        if (!MoveEntry(from, to, relative)) {
            return false;
        }
    }
    return true;
}

// A name for a message: what is not printable ASCII shows as '?'.
std::string Printable(const std::string& name) {
    std::string out;
    for (const char c : name) {
        out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return out;
}

// The data folder and the private unpacking folder in it, as narrow paths.
bool UnpackPaths(std::string& data, std::string& unpack) {
    return Narrow(Application::GetDataDir(), data) &&
           Narrow(String(VnMTServer::kUnpackFolder), unpack);
}

// Opens the archive and starts its stepwise extraction into a fresh private folder.
bool BeginUnpack(UnzipArchive& archive, const String& archivePath, int64_t maxBytes) {
    std::string data;
    std::string unpack;
    if (!UnpackPaths(data, unpack) || !archive.UnzipOpenFile(archivePath)) {
        return false;
    }
    const fs::path folder = fs::path(data) / unpack;
    std::error_code error;
    fs::remove_all(folder, error); // left behind by an earlier run that ended inside
    if (!fs::create_directories(folder, error)) {
        return false;
    }
    // The pack's files are flushed once, all together, before any of them is moved into
    // place: a crash before the move leaves only the private folder (removed by the next
    // install); after it, every file moved in is whole on disk.
    archive.SetFlushEachEntry(false);
    archive.SetWriteInPlace(true); // the private folder goes whole when anything fails
    return archive.BeginUnzipTo(Application::GetDataDir() + VnMTServer::kUnpackFolder, true,
                                maxBytes, VnMTServer::kMaxPackEntries);
}

// The private unpacking folder, as a path.
bool UnpackFolder(fs::path& folder) {
    std::string data;
    std::string unpack;
    if (!UnpackPaths(data, unpack)) {
        return false;
    }
    folder = fs::path(data) / unpack;
    return true;
}

// The plain files unpacked into the private folder, relative to it.
bool ListUnpackedFiles(std::vector<std::string>& files) {
    fs::path folder;
    std::vector<fs::path> entries;
    if (!UnpackFolder(folder) || !ListUnpacked(folder, entries)) {
        return false;
    }
    std::error_code error;
    for (const fs::path& entry : entries) {
        if (fs::is_regular_file(fs::symlink_status(folder / entry, error))) {
            files.push_back(entry.string());
        }
    }
    return true;
}

// Moves everything unpacked from the private folder into the data folder; false, moving
// nothing, when an entry may not move.
bool MoveAllIn() {
    std::string data;
    std::string unpack;
    if (!UnpackPaths(data, unpack)) {
        return false;
    }
    const fs::path folder = fs::path(data) / unpack;
    std::vector<fs::path> entries;
    return ListUnpacked(folder, entries) &&
           MoveUnpackedEntries(folder, fs::path(data), unpack, entries);
}

void RemoveUnpackFolder() {
    std::string data;
    std::string unpack;
    if (UnpackPaths(data, unpack)) {
        std::error_code error;
        fs::remove_all(fs::path(data) / unpack, error);
    }
}

// Flushes a folder on a thread of its own (a flush may wait long for the disk); the result
// comes through the future. A file to delete first (a large one takes long to free) is
// deleted there too.
std::future<bool> FlushLater(const fs::path& folder, const std::string& deleteFirst = "") {
    return std::async(std::launch::async, [path = folder.string(), deleteFirst] {
        if (!deleteFirst.empty()) {
            ::unlink(deleteFirst.c_str());
        }
        return FlushFolder(path);
    });
}

} // namespace

VnMTServer* VnMTServer::GetInstance() {
    // The game's client adds no state of its own: whoever asks first gets it.
    return gClient != nullptr ? gClient : VnMTXServer::GetInstance();
}

VnMTServer* VnMTServer::Peek() {
    return gClient;
}

void VnMTServer::DestroyInstance() {
    delete gClient;
}

VnMTServer::VnMTServer() : mTransaction(this), mRequest(this) {
    gClient = this;
    mDeviceId = VnDeviceImplementor::GetUniqueDeviceID();
    mSellId = Application::GetPropertyValue(String(u"MT_SellableEntityId"));
    mBaseURL = Application::GetPropertyValue(String(u"MTServerURL"));
    CreateFieldNamesArray();
    Init(String(), 30000, 102400);
    ApplicationLinks links = Application::GetLinks();
    links.contentServer = this;
    Application::SetLinks(links);
}

VnMTServer::~VnMTServer() {
    mCatalogueReader.reset(); // waits for the reply it reads, which uses the field names
    ApplicationLinks links = Application::GetLinks();
    if (links.contentServer == this) {
        links.contentServer = nullptr;
        Application::SetLinks(links);
    }
    if (gClient == this) {
        gClient = nullptr;
    }
    if (mFlush.valid()) {
        mFlush.wait();
    }
    if (mUnpack != nullptr) {
        mUnpack.reset();
        RemoveUnpackFolder();
    }
}

void VnMTServer::CreateFieldNamesArray() {
    mFieldNames.reset(new String[VnMTProduct::kFieldCount]);
    for (int32_t i = 0; i < VnMTProduct::kFieldCount; ++i) {
        mFieldNames[i] = VnMTProduct::kFieldNames[i];
    }
}

void VnMTServer::SetListener(Component* listener) {
    mListener = listener;
}

void VnMTServer::Configure(const String& prefix, long timeoutMs, int chunkSize) {
    mPrefix = prefix;
    mChunkSize = chunkSize;
    mEvent = kIdle;
    mError = 0;
    mTimeoutMs = static_cast<int32_t>(timeoutMs);
    mLibrarySuffix = false;
    if (!mRunning) {
        mCancel = false; // a pending cancel belongs to the request it cancels
    }
}

void VnMTServer::Init(const String& prefix, long timeoutMs, int chunkSize) {
    Configure(prefix, timeoutMs, chunkSize);
    mCatalogueEmptied = mReadingCatalogue;
    mProducts.ReleaseAll();
    mProducts.Reserve(kProductGrowth);
    mProductIndex.clear();
}

void VnMTServer::Reset() {
    Init(String(mPrefix), mTimeoutMs, mChunkSize);
}

bool VnMTServer::IsBusy() const {
    return mRunning || mRefused || mCancel || mTransaction.IsBusy();
}

void VnMTServer::Request(VnMTRequest::RequestType kind, int id, bool force, int value,
                         String* text) {
    if (IsBusy()) {
        mRefused = true;
        return;
    }
    mLibrarySuffix = false;
    mForce = force;
    mRequest.Init(kind, id, value, true, text);
    mRunning = true;
    mRequestStart = Application::GetRealTime();
    PerformRequest();
}

void VnMTServer::DownloadAsset(int productId, int size, bool saveOnDisk, const String& fileName,
                               bool librarySuffix, bool resume) {
    // A refused download changes nothing of the one that runs.
    std::unique_ptr<InstallFilter> filter = std::move(mNextInstallFilter);
    if (IsBusy()) {
        mRefused = true;
        return;
    }
    if (saveOnDisk && !DataFolderLock::MayWrite()) {
        // The data folder is another program's: no byte of a pack goes into it. The download
        // fails at the next iteration as one that cannot be written.
        mRefused = true;
        mRefusedError = VnMTRequest::kFileError;
        return;
    }
    mInstallFilter = std::move(filter);
    mResume = resume;
    mLibrarySuffix = librarySuffix;
    mFileName = fileName;
    if (mLibrarySuffix) {
        mFileName += u".rlb";
    }
    SetDownloadSize(productId, size);
    if (mResume && mDownloadSize > 0 && mResumeOffset >= mDownloadSize) {
        // A file as long as the archive or longer cannot be resumed: start again.
        DeleteStream();
        mResumeOffset = 0;
    }
    mRequest.Init(VnMTRequest::kDownloadAsset, productId, size, saveOnDisk, nullptr);
    mSizeAtStart = mResume ? mResumeOffset : 0;
    mRunning = true;
    mRequestStart = Application::GetRealTime();
    PerformRequest();
}

void VnMTServer::SetDownloadSize(int productId, int) {
    mResumeOffset = 0;
    const VnMTProduct* product = GetProductById(productId);
    if (product == nullptr) {
        mDownloadSize = -1;
        return;
    }
    mDownloadSize = product->GetSize(0);
    const String path = GetDownloadPath();
    if (mResume && VnCBasicFileStream::FileExists(path)) {
        mResumeOffset = VnCBasicFileStream::GetFileSize(path);
    }
}

void VnMTServer::PerformRequest() {
    PerformNetworkRequest(mRequest.GetURL());
    UpdateEvents(kRequestSent, 0);
}

void VnMTServer::PerformNetworkRequest(const String& url) {
    if (mRequest.SaveResultOnDisk() && !mResume) {
        DeleteStream();
    }
    mBody.reset();
    mBodyLength = 0;
    String range;
    if (mResume && mResumeOffset > 0) {
        range = String(u"bytes=") + String(mResumeOffset) + u"-" + String(mDownloadSize - 1);
    }
    VnMTNetworkClient::TransactionMode mode = VnMTNetworkClient::kGetInMemory;
    if (mRequest.GetKind() == VnMTRequest::kDownloadAsset) {
        mode = mRequest.SaveResultOnDisk() ? VnMTNetworkClient::kGetToFile
                                           : VnMTNetworkClient::kGetCheckJSON;
    } else if (mRequest.GetKind() == VnMTRequest::kLogEvents) {
        mode = VnMTNetworkClient::kPostJSON;
        // The batch travels as UTF-8: a text beyond one byte per character stays whole.
        const std::vector<signed char> body = Utf8(mRequest.GetRequestData());
        mBodyLength = static_cast<int32_t>(body.size());
        mBody.reset(new signed char[body.size() + 1]);
        std::copy(body.begin(), body.end(), mBody.get());
    }
    mTransaction.Init(url, mBody.get(), mBodyLength, mode, range, mTimeoutMs, mChunkSize);
    if (mode == VnMTNetworkClient::kGetToFile && mDownloadSize > 0) {
        // No reply to a download may bring more than the whole archive the catalogue
        // announced (a server that ignores the range sends all of it), and the rest of a
        // partial file is a slice of a whole of that size.
        mTransaction.SetReplyLimit(mDownloadSize);
        mTransaction.SetWholeSize(mDownloadSize);
    }
    if (!range.IsEmpty()) {
        // The rest only while the archive is the one the partial file began (a server whose
        // archive changed sends the new one whole).
        mTransaction.SetIfRange(mValidator);
    }
    // Each step's exchange is bounded from the request's start, so that the whole request
    // ends within the time-out and the time its replies' bytes take.
    mTransaction.Connect(mRequestStart);
}

void VnMTServer::Finish(RequestEvent event, int32_t error) {
    mRunning = false;
    mAdvanced = false;
    if (event == kFailed && mRequest.GetKind() == VnMTRequest::kDownloadAsset &&
        mRequest.SaveResultOnDisk()) {
        // What the attempt added to the partial file, against the least a link that keeps
        // bringing bytes adds in its time (and never less than in the time-out).
        const String path = GetDownloadPath();
        const int64_t size =
            VnCBasicFileStream::FileExists(path) ? VnCBasicFileStream::GetFileSize(path) : 0;
        const int64_t tookMs =
            std::max<int64_t>(Application::GetRealTime() - mRequestStart, mTimeoutMs);
        mAdvanced = size - mSizeAtStart >= tookMs * kLeastAdvanceBytesPerSecond / 1000;
    }
    UpdateEvents(event, error);
}

void VnMTServer::NetworkStateChanged(VnMTNetworkClient::NetworkState state) {
    if (mCancel) {
        mCancel = false;
        if (mRequest.GetKind() == VnMTRequest::kDownloadAsset && !mResume) {
            DeleteStream();
        }
        mTransaction.CleanUp();
        Finish(kCancelled, 0);
        return;
    }
    switch (state) {
    case VnMTNetworkClient::kIdle: {
        if (mRequest.GetKind() == VnMTRequest::kAllProductInfo) {
            ReadCatalogue();
            return;
        }
        const int32_t result = mRequest.ProcessReceivedData(mTransaction.GetReadBuffer(),
                                                            mTransaction.GetReadBufferSize());
        if (result != 0) {
            mTransaction.CleanUp();
            if (mRequest.GetKind() == VnMTRequest::kDownloadAsset) {
                RestoreDownloadFile();
            }
            Finish(kFailed, result);
            return;
        }
        if (mRequest.HasNextStep()) {
            mRequest.GoToNextStep();
            PerformRequest();
            return;
        }
        const bool download = mRequest.GetKind() == VnMTRequest::kDownloadAsset;
        if (!download || mRequest.SaveResultOnDisk()) {
            mTransaction.CleanUp();
        }
        if (download) {
            CompleteDownload();
        } else {
            Finish(kCompleted, 0);
        }
        return;
    }
    case VnMTNetworkClient::kConnectionError:
        mTransaction.CleanUp();
        Finish(kFailed, VnMTRequest::kConnectionFailed);
        return;
    case VnMTNetworkClient::kTimedOut:
        mTransaction.CleanUp();
        Finish(kFailed, VnMTRequest::kTimeout);
        return;
    case VnMTNetworkClient::kWriteFailed:
        mTransaction.CleanUp();
        Finish(kFailed, VnMTRequest::kFileError);
        return;
    case VnMTNetworkClient::kRefusedReply:
        mTransaction.CleanUp();
        if (mRequest.GetKind() == VnMTRequest::kDownloadAsset) {
            if (mTransaction.IsPartialStale() && mRequest.SaveResultOnDisk()) {
                // The server's archive is not the one the partial file began: the next
                // request starts from its first byte.
                DeleteStream();
            } else {
                RestoreDownloadFile();
            }
        }
        Finish(kFailed, VnMTRequest::kBadReply);
        return;
    default: // connecting, connected
        return;
    }
}

void VnMTServer::CompleteDownload() {
    const int64_t expected = static_cast<int64_t>(mDownloadSize) - mResumeOffset;
    const int64_t received = mTransaction.GetReceived();
    if (mDownloadSize > 0 && received < expected && !mRequest.IsReplyJSON()) {
        // The archive's bytes ended whole, as the server framed its reply, before the size
        // the catalogue gave: the archive is shorter than announced. Kept for a resume, it
        // could never be completed (the server has nothing past its end), so it is taken at
        // its own size; unpacking tells whether it is a whole archive, and deletes it either
        // way.
        mDownloadSize = static_cast<int32_t>(mResumeOffset + received);
    } else if (expected != received) {
        if (!mResume) {
            DeleteStream();
        } else if (received > expected) {
            RestoreDownloadFile(); // more than the archive holds: the file is no archive
        }
        Finish(kFailed, VnMTRequest::kBadReply);
        return;
    }
    // The store made room for three times the pack: the archive and at most twice its
    // size unpacked. The entries come out over the next ticks (StepUnpack).
    mUnpack = std::make_unique<UnzipArchive>();
    if (!BeginUnpack(*mUnpack, GetDownloadPath(),
                     2 * static_cast<int64_t>(std::max(mDownloadSize, 0)))) {
        EndUnpack(kFailed, UnpackFailure(*mUnpack));
    }
}

std::string VnMTServer::ArchiveName() const {
    std::string name;
    return Narrow(mFileName, name) ? Printable(name) : std::string("?");
}

int32_t VnMTServer::UnpackFailure(const UnzipArchive& archive) const {
    const std::string name = ArchiveName();
    const char* refusal = nullptr;
    char cause[160];
    switch (archive.GetLastError()) {
    case UnzipArchive::kTooLarge:
        std::snprintf(cause, sizeof cause,
                      "it unpacks to more than %lld bytes, twice the size of its archive",
                      2 * static_cast<long long>(std::max(mDownloadSize, 0)));
        refusal = cause;
        break;
    case UnzipArchive::kTooManyEntries:
        std::snprintf(cause, sizeof cause, "its archive holds more than %d entries",
                      static_cast<int>(kMaxPackEntries));
        refusal = cause;
        break;
    case UnzipArchive::kBadName:
        refusal = "its archive names a file outside the folder it unpacks into, or by a name no "
                  "file may have";
        break;
    case UnzipArchive::kCreateFailed:
    case UnzipArchive::kWriteFailed:
        std::fprintf(stderr, "tarnwick: the downloaded pack %s could not be unpacked: %s\n",
                     name.c_str(), archive.GetLastErrorText());
        return VnMTRequest::kFileError;
    default:
        // Bytes damaged on the way: another download may bring them whole.
        std::fprintf(stderr,
                     "tarnwick: the downloaded pack %s is not a whole zip archive (%s): it is "
                     "deleted\n",
                     name.c_str(),
                     archive.GetLastError() == UnzipArchive::kNone ? "it cannot be opened"
                                                                   : archive.GetLastErrorText());
        return VnMTRequest::kFileError;
    }
    std::fprintf(stderr, "tarnwick: the downloaded pack %s cannot be installed: %s\n", name.c_str(),
                 refusal);
    return VnMTRequest::kArchiveRefused;
}

void VnMTServer::RemoveUnpackLeftovers() {
    RemoveUnpackFolder();
}

bool VnMTServer::UnpackIntoDataFolder(const String& archivePath, int64_t maxBytes) {
    UnzipArchive archive;
    bool ok = BeginUnpack(archive, archivePath, maxBytes);
    UnzipArchive::Progress progress = UnzipArchive::Progress::kFailed;
    while (ok && (progress = archive.UnzipSome(INT32_MAX)) == UnzipArchive::Progress::kMore) {
    }
    archive.UnzipCloseFile();
    std::string data;
    std::string unpack;
    ok = ok && progress == UnzipArchive::Progress::kDone && UnpackPaths(data, unpack);
    ok = ok && FlushFolder(fs::path(data) / unpack) && MoveAllIn() && FlushFolder(fs::path(data));
    RemoveUnpackFolder();
    return ok;
}

void VnMTServer::EndUnpack(RequestEvent event, int32_t error) {
    if (mCancel) {
        // The cancel's disconnect request is taken by the idle transaction (nothing is
        // reported), so that it cannot end the next request.
        mTransaction.Iteration();
        mCancel = false;
    }
    mUnpack.reset();
    mMove.reset();
    // A filter still judging stops (its judging is dropped) before its files go.
    mFiltering = false;
    mInstallFilter.reset();
    RemoveUnpackFolder();
    DeleteStream();
    Finish(event, event == kFailed ? error : 0);
}

// The unpacked entries being moved into the data folder, a few milliseconds a tick: each is
// checked first (nothing moves when one may not), then they are moved in turn.
struct VnMTServer::Move {
    fs::path from;
    fs::path to;
    std::string unpack;
    std::vector<fs::path> entries;
    size_t next = 0;
    bool checked = false;
};

void VnMTServer::StepUnpack() {
    if (mFlush.valid()) {
        // A cancel waits for the flush under way.
        if (mFlush.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return;
        }
        const bool flushed = mFlush.get();
        if (!mMovedIn) {
            if (mCancel || !flushed) {
                EndUnpack(mCancel ? kCancelled : kFailed);
            } else if (mInstallFilter != nullptr) {
                // The filter judges the files over the ticks that follow.
                std::vector<std::string> files;
                if (!ListUnpackedFiles(files)) {
                    EndUnpack(kFailed);
                    return;
                }
                mInstallFilter->Begin((UnpackFolderPath() / "").string(), files);
                mFiltering = true;
            } else {
                BeginMove(nullptr);
            }
            return;
        }
        EndUnpack(flushed ? kCompleted : kFailed);
        return;
    }
    if (mMove != nullptr) {
        StepMove();
        return;
    }
    if (mCancel) {
        EndUnpack(kCancelled);
        return;
    }
    if (mFiltering) {
        std::vector<std::string> files;
        const InstallFilter::Verdict verdict = mInstallFilter->Continue(kFilterBudgetMs, files);
        if (verdict == InstallFilter::Verdict::kMore) {
            return;
        }
        mFiltering = false;
        if (verdict == InstallFilter::Verdict::kRefuse) {
            EndUnpack(kFailed, VnMTRequest::kPackRefused);
            return;
        }
        BeginMove(&files);
        return;
    }
    const UnzipArchive::Progress progress = mUnpack->UnzipSome(kUnpackBudgetMs);
    if (progress == UnzipArchive::Progress::kMore) {
        return;
    }
    mUnpack->UnzipCloseFile();
    std::string data;
    std::string unpack;
    if (progress != UnzipArchive::Progress::kDone) {
        EndUnpack(kFailed, UnpackFailure(*mUnpack));
        return;
    }
    if (!UnpackPaths(data, unpack)) {
        EndUnpack(kFailed);
        return;
    }
    // Every file of the pack is flushed before any of them moves into place. The archive is
    // no longer needed: it is deleted there first (freeing a large file takes long).
    mMovedIn = false;
    std::string archive;
    Narrow(GetDownloadPath(), archive);
    mFlush = FlushLater(fs::path(data) / unpack, archive);
}

fs::path VnMTServer::UnpackFolderPath() {
    fs::path folder;
    UnpackFolder(folder);
    return folder;
}

void VnMTServer::BeginMove(const std::vector<std::string>* kept) {
    std::string data;
    std::string unpack;
    auto move = std::make_unique<Move>();
    if (!UnpackPaths(data, unpack)) {
        EndUnpack(kFailed);
        return;
    }
    move->from = fs::path(data) / unpack;
    move->to = fs::path(data);
    move->unpack = unpack;
    if (kept == nullptr) {
        if (!ListUnpacked(move->from, move->entries)) {
            EndUnpack(kFailed);
            return;
        }
    } else {
        // Only files the archive really brought, each named once (checked with the rest).
        move->entries.assign(kept->begin(), kept->end());
        std::sort(move->entries.begin(), move->entries.end());
        move->entries.erase(std::unique(move->entries.begin(), move->entries.end()),
                            move->entries.end());
    }
    mMove = std::move(move);
}

void VnMTServer::StepMove() {
    Move& move = *mMove;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUnpackBudgetMs);
    const auto spent = [&end] { return std::chrono::steady_clock::now() >= end; };
    if (!move.checked) {
        if (mCancel) {
            EndUnpack(kCancelled); // nothing has moved yet
            return;
        }
        std::error_code error;
        for (; move.next < move.entries.size(); ++move.next) {
            const fs::path& entry = move.entries[move.next];
            if (entry.empty() || !entry.is_relative() ||
                (mInstallFilter != nullptr &&
                 !fs::is_regular_file(fs::symlink_status(move.from / entry, error)))) {
                EndUnpack(kFailed); // not a file of the archive
                return;
            }
            if (const char* why = WhyNotMoved(move.from, move.to, move.unpack, entry)) {
                std::fprintf(stderr,
                             "tarnwick: the downloaded pack %s cannot be installed: its entry %s "
                             "may not be moved into the data folder (%s)\n",
                             ArchiveName().c_str(), Printable(entry.string()).c_str(), why);
                EndUnpack(kFailed, VnMTRequest::kArchiveRefused);
                return;
            }
            if (spent()) {
                ++move.next;
                return;
            }
        }
        move.checked = true;
        move.next = 0;
        // Once the first file moves the install runs to its end, cancelled or not.
    }
    for (; move.next < move.entries.size(); ++move.next) {
        if (!MoveEntry(move.from, move.to, move.entries[move.next])) {
            EndUnpack(kFailed);
            return;
        }
        if (spent() && move.next + 1 < move.entries.size()) {
            ++move.next;
            return;
        }
    }
    mMove.reset();
    mMovedIn = true;
    std::string data;
    std::string unpack;
    UnpackPaths(data, unpack);
    mFlush = FlushLater(fs::path(data));
}

void VnMTServer::RestartDownloadFile() {
    DeleteStream();
    mResumeOffset = 0;
}

void VnMTServer::RestoreDownloadFile() {
    if (!mRequest.SaveResultOnDisk()) {
        return;
    }
    std::string path;
    if (!mResume || mResumeOffset <= 0 || !Narrow(GetDownloadPath(), path)) {
        DeleteStream();
        return;
    }
    std::error_code error;
    if (fs::file_size(path, error) > static_cast<uintmax_t>(mResumeOffset) && !error) {
        fs::resize_file(path, static_cast<uintmax_t>(mResumeOffset), error);
    }
}

void VnMTServer::UpdateEvents(RequestEvent event, int32_t error) {
    mEvent = event;
    mError = error;
    if (mListener != nullptr) {
        mListener->SendMsg(mListener, FrameworkMsg::kContentServerState, event);
    }
}

void VnMTServer::Iteration() {
    if (mRefused) {
        mRefused = false;
        const int32_t error = mRefusedError;
        mRefusedError = VnMTRequest::kBusy;
        UpdateEvents(kFailed, error);
    } else if (mReadingCatalogue) {
        CatalogueStep();
    } else if (mUnpack != nullptr) {
        StepUnpack();
    } else {
        mTransaction.Iteration();
    }
    while (!IsBusy() && !mWaiters.empty()) {
        IdleWaiter* waiter = mWaiters.front();
        mWaiters.pop_front();
        waiter->OnContentServerIdle();
    }
}

void VnMTServer::WhenIdle(IdleWaiter* waiter) {
    if (waiter != nullptr &&
        std::find(mWaiters.begin(), mWaiters.end(), waiter) == mWaiters.end()) {
        mWaiters.push_back(waiter);
    }
}

void VnMTServer::CancelWhenIdle(IdleWaiter* waiter) {
    mWaiters.erase(std::remove(mWaiters.begin(), mWaiters.end(), waiter), mWaiters.end());
}

void VnMTServer::CancelRequest() {
    if (!mRunning) {
        return; // nothing runs: a flag left set would refuse every later request
    }
    mCancel = true;
    mTransaction.Disconnect();
}

const VnMTProduct* VnMTServer::GetProduct(int32_t index) const {
    return index >= 0 && index < mProducts.GetCount() ? mProducts.GetAt(index) : nullptr;
}

VnMTProduct* VnMTServer::GetProductById(int id) const {
    const auto found = mProductIndex.find(id);
    return found != mProductIndex.end() ? mProducts.GetAt(found->second) : nullptr;
}

VnMTProduct* VnMTServer::GetDescriptionProduct() const {
    for (int32_t i = 0; i < mProducts.GetCount(); ++i) {
        if (mProducts.GetAt(i)->IsDescriptionProduct()) {
            return mProducts.GetAt(i);
        }
    }
    return nullptr;
}

int VnMTServer::AddProduct(const VnMTProduct* record) {
    if (record == nullptr) {
        return -1;
    }
    const auto found = mProductIndex.find(record->GetProductId());
    if (found != mProductIndex.end()) {
        mProducts.GetAt(found->second)->UpdateProduct(*record);
        return found->second;
    }
    mProducts.Add(new VnMTProduct(*record));
    const int32_t index = mProducts.GetCount() - 1;
    mProductIndex.emplace(record->GetProductId(), index);
    return index;
}

int VnMTServer::AddProduct(std::unique_ptr<VnMTProduct> record) {
    if (record == nullptr) {
        return -1;
    }
    const auto found = mProductIndex.find(record->GetProductId());
    if (found != mProductIndex.end()) {
        mProducts.GetAt(found->second)->UpdateProduct(*record);
        return found->second;
    }
    // A record read whole is what its copy would be.
    const int32_t id = record->GetProductId();
    mProducts.Add(record.release());
    const int32_t index = mProducts.GetCount() - 1;
    mProductIndex.emplace(id, index);
    return index;
}

void VnMTServer::ReserveProducts(int32_t more) {
    if (more > 0) {
        mProducts.Reserve(mProducts.GetCount() + more);
        mProductIndex.reserve(mProductIndex.size() + static_cast<size_t>(more));
    }
}

int32_t VnMTServer::GetDownloadPct() const {
    if (mDownloadSize < 1) {
        return -1;
    }
    const int64_t done = static_cast<int64_t>(mResumeOffset) + mTransaction.GetReceived();
    return static_cast<int32_t>(done * 100 / mDownloadSize);
}

void VnMTServer::ClearDownloadedData() {
    mTransaction.CleanUp();
}

// The flush of a download's chunks, on a thread of its own that nobody waits for (no tick nor
// the program's exit waits on the disk). The download and the thread share it: the last of the
// two to let it go deletes it.
struct VnMTServer::ChunkSync {
    enum State : int { kRunning = 0, kDone = 1, kFailed = 2 };
    std::atomic<int> state{kRunning};
    std::atomic<int> holders{2};
    void Release() {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
};

void VnMTServer::ReleaseChunkSync::operator()(ChunkSync* sync) const {
    sync->Release();
}

void VnMTServer::SyncChunksLater(const std::string& path) {
    ChunkSync* sync = new ChunkSync;
    mChunkSync.reset(sync);
    // Done once the file's bytes are on the disk, or once it was deleted meanwhile.
    const auto flush = [sync, path] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const bool ok = fd < 0 ? errno == ENOENT : ::fsync(fd) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        sync->state.store(ok ? ChunkSync::kDone : ChunkSync::kFailed, std::memory_order_release);
        sync->Release();
    };
    try {
        std::thread(flush).detach();
    } catch (const std::system_error&) {
        flush(); // no thread to be had: the flush is done here
    }
}

bool VnMTServer::AppendToFileStream(const signed char* data, int length) {
    // A chunk's bytes go to the disk on a thread of their own while the download goes on (a
    // flush of a large download can hold the game for a tenth of a second): a flush that
    // failed fails the next chunk, as the write of a chunk that failed does.
    if (mChunkSync != nullptr) {
        const int state = mChunkSync->state.load(std::memory_order_acquire);
        if (state != ChunkSync::kRunning) {
            mChunkSync.reset();
        }
        if (state == ChunkSync::kFailed) {
            return false;
        }
    }
    std::string path;
    if (length < 0 || (length > 0 && data == nullptr) || !Narrow(GetDownloadPath(), path) ||
        !AppendNow(path, data, length)) {
        return false;
    }
    if (mChunkSync == nullptr) {
        SyncChunksLater(path); // one at a time: a flush takes every chunk before it
    }
    // The partial file holds bytes of what this reply says it is.
    mValidator = mTransaction.GetValidator();
    return true;
}

void VnMTServer::DeleteStream() {
    FileStream::FileDelete(GetDownloadPath());
    mValidator = String();
}

String VnMTServer::GetDownloadPath() const {
    return Application::GetDataDir() + mFileName;
}

void VnMTServer::SetUID(const String& uid) {
    mUserId = uid;
}

void VnMTServer::ReadCatalogue() {
    if (mCatalogueReader == nullptr) {
        mCatalogueReader = std::make_unique<VnMTCatalogueReader>();
    }
    mCatalogueReader->Start(mTransaction.GetReadBuffer(), mTransaction.GetReadBufferSize(),
                            mFieldNames.get(), mPrefix);
    mTransaction.CleanUp();
    mReadingCatalogue = true;
    mCatalogueTaken = false;
    mCatalogueEmptied = false;
    mCatalogueMerged = 0;
}

void VnMTServer::EndCatalogue() {
    if (mCatalogueReader != nullptr) {
        mCatalogueReader->Drop();
    }
    mCatalogue = VnMTXRequest::Reading();
    mReadingCatalogue = false;
    mCatalogueTaken = false;
    mCatalogueEmptied = false;
    mCatalogueMerged = 0;
}

void VnMTServer::CatalogueStep() {
    if (mCancel) {
        // The cancel's disconnect request is taken by the idle transaction (nothing is
        // reported), so that it cannot end the next request.
        EndCatalogue();
        mTransaction.Iteration();
        mCancel = false;
        Finish(kCancelled, 0);
        return;
    }
    if (!mCatalogueTaken) {
        if (!mCatalogueReader->Take(mCatalogue)) {
            return;
        }
        mCatalogueTaken = true;
        ReserveProducts(static_cast<int32_t>(mCatalogue.products.size()));
    }
    std::vector<std::unique_ptr<VnMTProduct>>& records = mCatalogue.products;
    if (mCatalogueEmptied) {
        mCatalogueMerged = records.size(); // the list was emptied after the reply came
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMergeBudgetMs);
    while (mCatalogueMerged < records.size()) {
        AddProduct(std::move(records[mCatalogueMerged++]));
        if (mCatalogueMerged % 256 == 0 && std::chrono::steady_clock::now() >= end) {
            return;
        }
    }
    const int32_t result = mCatalogue.result;
    EndCatalogue();
    if (result != 0) {
        Finish(kFailed, result);
    } else if (mRequest.HasNextStep()) {
        mRequest.GoToNextStep();
        PerformRequest();
    } else {
        Finish(kCompleted, 0);
    }
}
