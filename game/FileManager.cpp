#include "game/FileManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "application/Application.h"
#include "framework/DataFolderLock.h"
#include "framework/FileStream.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TutorialManager.h"
#include "songs/GameModel.h"
#include "songs/SaveRecord.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"

namespace {

// Whether the second file was saved after the first. A file that did not read whole never
// was; of two sound files the counters are compared as they run on past 0x7fffffff into
// 0x80000000 and on through 0: the newer is the one up to 2^31 - 1 saves ahead (an equal
// count, or one exactly 2^31 ahead, keeps the first).
bool SavedAfter(const FileHandler& first, const FileHandler& second) {
    if (second.GetReadState() != FileHandler::kValid) {
        return false;
    }
    if (first.GetReadState() != FileHandler::kValid) {
        return true;
    }
    const uint32_t ahead = static_cast<uint32_t>(second.GetWriteCounter()) -
                           static_cast<uint32_t>(first.GetWriteCounter());
    return ahead != 0 && ahead < 0x80000000u;
}

struct SegmentLayout {
    int32_t bodySize;
    // Where the record keeps its padded string, -1 for none.
    int32_t textOffset;
};

// The save layout: body sizes by segment id, with the fixed text fields (the best score
// title of the statistics, the account id of the online profile).
constexpr SegmentLayout kLayout[FileManager::kSegmentCount] = {
    {38, -1},     // settings
    {6028, 5420}, // statistics
    {8, -1},      // tutorials
    {4, -1},      // game model
    {52, 4},      // online profile
    {1, -1},      // reserved
    {400, -1},    // tour progress
    {28, -1},     // rewards
    {2065, -1},   // catalogue
};

// A record of the game reached through its class's live instance; nothing while there is none.
template <class T> class LiveRecord : public SaveRecord {
public:
    void ReadRecord(FileSegmentStream& segment) override {
        if (T* record = T::Get()) {
            SaveRecordOf<T>(record).ReadRecord(segment);
        }
    }
    void WriteRecord(FileSegmentStream& segment) override {
        if (T* record = T::Get()) {
            SaveRecordOf<T>(record).WriteRecord(segment);
        }
    }
};

// Whether something other than a regular file (a folder, a device) stands at the path.
bool IsTakenByOtherThanAFile(const String& path) {
    char narrow[4096];
    struct stat st;
    return VnCBasicFileStream::NarrowPath(path, narrow, sizeof(narrow)) &&
           ::stat(narrow, &st) == 0 && !S_ISREG(st.st_mode);
}

// Whether a regular file stands at the path.
bool IsRegularFile(const String& path) {
    char narrow[4096];
    struct stat st;
    return VnCBasicFileStream::NarrowPath(path, narrow, sizeof(narrow)) &&
           ::stat(narrow, &st) == 0 && S_ISREG(st.st_mode);
}

// A file read at the handler's path that is there, a regular file, and damaged: a checksum
// that does not match, or not the layout of a save.
bool IsDamagedFile(const FileHandler& file) {
    const FileHandler::ReadState state = file.GetReadState();
    return (state == FileHandler::kBadChecksum || state == FileHandler::kDamaged) &&
           IsRegularFile(file.GetPathname());
}

std::string Narrow(const String& path) {
    char narrow[4096];
    return VnCBasicFileStream::NarrowPath(path, narrow, sizeof(narrow)) ? std::string(narrow)
                                                                        : std::string();
}

constexpr int32_t kStartUpOrder[] = {0, 1, 2, 4, 3, 7, 8};
constexpr int32_t kSaveOrder[] = {0, 1, 2, 4, 3, 6, 7, 8};

} // namespace

FileManager::FileManager() : FileManager(Application::GetDataDir()) {}

FileManager::FileManager(const String& folder)
    : mCurrent(NewHandler(folder, 1)), mOther(NewHandler(folder, 2)) {}

FileManager::~FileManager() {
    delete mCurrent;
    delete mOther;
}

FileHandler* FileManager::NewHandler(const String& folder, int number) {
    return new FileHandler(folder + String(u"a") + String(number), AllocateSegments(),
                           kSegmentCount);
}

FileSegmentStream** FileManager::AllocateSegments() {
    auto** segments = new FileSegmentStream*[kSegmentCount];
    for (int32_t i = 0; i < kSegmentCount; ++i) {
        segments[i] = new FileSegmentStream(kLayout[i].bodySize, kLayout[i].textOffset);
    }
    return segments;
}

int32_t FileManager::GetSegmentBodySize(int32_t id) {
    return id >= 0 && id < kSegmentCount ? kLayout[id].bodySize : 0;
}

int32_t FileManager::OnLoad() {
    if (mLoaded) {
        return kLoadFinished;
    }
    mLoaded = true;
    mCurrent->OnSerialize(FileHandler::kReadFile);
    mOther->OnSerialize(FileHandler::kReadFile);
    // A file that is there but could not be read may hold the newest profile: no save of
    // this run may take its place, or win over it at the next start by its counter.
    mSavesWithheld = mCurrent->GetReadState() == FileHandler::kUnreadable ||
                     mOther->GetReadState() == FileHandler::kUnreadable;
    // Another program holds the folder: the files are its own, whatever they hold (the start
    // has said so on standard error).
    mFolderHeld = !DataFolderLock::MayWrite();
    if (mSavesWithheld && !mFolderHeld) {
        const FileHandler& unreadable =
            mCurrent->GetReadState() == FileHandler::kUnreadable ? *mCurrent : *mOther;
        mReadFailure =
            ClassifyReadError(unreadable.GetReadError(), unreadable.IsUnreadableFileRefused());
        std::fprintf(stderr, "tarnwick: no save is written in this run, so that the profile on "
                             "disk is not lost\n");
    }
    int32_t damaged = 0;
    for (const FileHandler* file : {mCurrent, mOther}) {
        if (IsDamagedFile(*file)) {
            mDamaged[damaged++] = file->GetPathname();
        }
    }
    const bool anyRead = mCurrent->GetReadState() == FileHandler::kValid ||
                         mOther->GetReadState() == FileHandler::kValid;
    if (mFolderHeld) {
        mSavesWithheld = true;
        mNotice = kFolderHeld;
    } else if (mSavesWithheld) {
        mNotice = kSavesWithheld;
    } else if (!anyRead && damaged > 0) {
        mNotice = kProfileRestarted;
        std::fprintf(stderr, "tarnwick: no save file could be read whole: a new profile is "
                             "started, and a damaged save file is kept as <name>.damaged "
                             "before a save goes over it\n");
    }
    // The newer file is kept; the saves of this run go to the older one's path.
    if (SavedAfter(*mCurrent, *mOther)) {
        mSparePath = mOther->GetPathname();
        mOther->SetPathname(mCurrent->GetPathname());
        delete mCurrent;
        mCurrent = mOther;
    } else {
        mSparePath = mCurrent->GetPathname();
        mCurrent->SetPathname(mOther->GetPathname());
        delete mOther;
    }
    mOther = nullptr;
    ReadApplicationObjects();
    return kLoadFinished;
}

void FileManager::ReadObject(int32_t id) {
    if (!IsRecordId(id)) {
        return;
    }
    if (SaveRecord* record = RecordOf(id)) {
        record->ReadRecord(*mCurrent->GetSegmentStream(id, FileSegmentStream::kRead));
    }
}

void FileManager::WriteObject(int32_t id) {
    if (!mWritesEnabled || !IsRecordId(id)) {
        return;
    }
    if (SaveRecord* record = RecordOf(id)) {
        record->WriteRecord(*mCurrent->GetSegmentStream(id, FileSegmentStream::kWrite));
    }
}

void FileManager::ReadApplicationObjects() {
    for (const int32_t id : kStartUpOrder) {
        ReadObject(id);
    }
}

void FileManager::WriteApplicationObjects() {
    for (const int32_t id : kSaveOrder) {
        WriteObject(id);
    }
}

bool FileManager::OnSave() {
    if (mSavesWithheld) {
        return !mCurrent->IsAnySegmentModified();
    }
    // Something other than a file at the path of the run's saves (a folder) can never be
    // replaced by one: the saves go over the loaded file instead, when a file can stand there.
    if (!mSparePath.IsEmpty() && mCurrent->IsAnySegmentModified() &&
        IsTakenByOtherThanAFile(mCurrent->GetPathname()) && !IsTakenByOtherThanAFile(mSparePath)) {
        const String blocked = mCurrent->GetPathname();
        mCurrent->SetPathname(mSparePath);
        mSparePath = blocked;
    }
    int error = 0;
    if (mCurrent->IsAnySegmentModified() && !KeepDamagedFile(mCurrent->GetPathname(), error)) {
        SaveFailed(error);
        return false;
    }
    if (!mCurrent->OnSerialize(FileHandler::kWriteFile)) {
        SaveFailed(mCurrent->GetWriteError());
        return false;
    }
    mSaveFailure = kSaveNotFailed;
    mSaveError = 0;
    return true;
}

void FileManager::SaveFailed(int error) {
    mSaveError = error;
    mSaveFailure = ClassifyWriteError(error);
}

FileManager::SaveNotice FileManager::TakeSaveNotice() {
    if (mSaveFailure != kSaveNotFailed && mSaveFailure != mToldFailure) {
        mToldFailure = mSaveFailure;
        return kSaveFailedNotice;
    }
    if (mSaveFailure == kSaveNotFailed && mToldFailure != kSaveNotFailed) {
        mToldFailure = kSaveNotFailed;
        return kSavingAgainNotice;
    }
    return kNoSaveNotice;
}

FileManager::SaveFailure FileManager::ClassifyWriteError(int error) {
    switch (error) {
    case 0:
        return kSaveNotFailed;
    case ENOSPC:
    case EDQUOT:
        return kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case ENOTEMPTY:
    case EEXIST:
    case ENOENT:
    case ELOOP:
        return kFolderNotWritable;
    default:
        return kWriteFailed;
    }
}

FileManager::ReadFailure FileManager::ClassifyReadError(int error, bool fileRefused) {
    if (error == 0) {
        return kReadNotFailed;
    }
    // Only a file that was found and then refused to open lacks its own read permission; a
    // path that cannot be looked up may fail on a folder's permission or a link.
    return fileRefused && (error == EACCES || error == EPERM) ? kNoReadPermission : kReadFailed;
}

FileManager::StartNotice FileManager::TakeStartNotice() {
    const StartNotice notice = mNotice;
    mNotice = kNoNotice;
    return notice;
}

bool FileManager::KeepDamagedFile(const String& path, int& failure) {
    for (String& damaged : mDamaged) {
        if (damaged.IsEmpty() || !(damaged == path)) {
            continue;
        }
        // One copy a file: the name is always the same, a copy of an earlier run is replaced.
        const std::string from = Narrow(path);
        const std::string to = from + ".damaged";
        const int error = from.empty()                              ? ENAMETOOLONG
                          : ::rename(from.c_str(), to.c_str()) == 0 ? 0
                                                                    : errno;
        if (error != 0 && error != ENOENT) {
            std::fprintf(stderr,
                         "tarnwick: the damaged save file %s cannot be kept as %s: %s; no "
                         "save goes over it\n",
                         from.c_str(), to.c_str(), FileStream::DescribeError(error).c_str());
            failure = error;
            return false;
        }
        if (error == 0) {
            std::fprintf(stderr, "tarnwick: the damaged save file %s is kept as %s\n", from.c_str(),
                         to.c_str());
        }
        damaged = String(); // a file gone meanwhile leaves nothing to keep
    }
    return true;
}

void FileManager::ResetSegmentStream() {
    mCurrent->ResetSerializableData();
}

void FileManager::SetRecord(int32_t id, SaveRecord* record) {
    if (IsRecordId(id)) {
        mRecords[id] = record;
    }
}

SaveRecord* FileManager::RecordOf(int32_t id) const {
    // The game's own records, reached through their live instances.
    static LiveRecord<Settings> settings;
    static LiveRecord<Statistics> statistics;
    static LiveRecord<TutorialManager> tutorials;
    static LiveRecord<Rewards> rewards;
    static LiveRecord<GameModel> model;
    static LiveRecord<TWFacade> facade;
    static LiveRecord<SongManager> catalogue;
    if (mRecords[id] != nullptr) {
        return mRecords[id];
    }
    switch (id) {
    case kSettings:
        return &settings;
    case kStatistics:
        return &statistics;
    case kTutorials:
        return &tutorials;
    case kRewards:
        return &rewards;
    case kGameModel:
        return &model;
    case kFacade:
        return &facade;
    case kSongManager:
        return &catalogue;
    default:
        return nullptr;
    }
}
