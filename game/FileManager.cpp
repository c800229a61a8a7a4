#include "game/FileManager.h"

#include "framework/Application.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "game/Statistics.h"
#include "game/TutorialManager.h"
#include "songs/SaveRecord.h"

namespace {

FileManager* gFileManager = nullptr;

struct SegmentLayout {
    int32_t bodySize;
    // Where the record keeps its padded string, -1 for none.
    int32_t textOffset;
};

// The save layout: body sizes by segment id, with the fixed text fields (the best score
// title of the statistics, the account id of the online profile).
constexpr SegmentLayout kLayout[FileManager::kSegmentCount] = {
    {38, -1},   // settings
    {6028, 5420}, // statistics
    {8, -1},    // tutorials
    {4, -1},    // game model
    {52, 4},    // online profile
    {1, -1},    // reserved
    {400, -1},  // tour progress
    {28, -1},   // rewards
    {2065, -1}, // catalogue
};

constexpr int32_t kStartUpOrder[] = {0, 1, 2, 4, 3, 7, 8};
constexpr int32_t kSaveOrder[] = {0, 1, 2, 4, 3, 6, 7, 8};

} // namespace

FileManager::FileManager() : FileManager(Application::GetDataDir()) {}

FileManager::FileManager(const String& folder)
    : mCurrent(NewHandler(folder, 1)), mOther(NewHandler(folder, 2)) {
    gFileManager = this;
}

FileManager::~FileManager() {
    delete mCurrent;
    delete mOther;
    if (gFileManager == this) {
        gFileManager = nullptr;
    }
}

FileManager* FileManager::Get() {
    return gFileManager;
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
    // The newer file is kept; the saves of this run go to the older one's path.
    if (mCurrent->GetWriteCounter() < mOther->GetWriteCounter()) {
        mOther->SetPathname(mCurrent->GetPathname());
        delete mCurrent;
        mCurrent = mOther;
    } else {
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
    ReadRecord(id, *mCurrent->GetSegmentStream(id, FileSegmentStream::kRead));
}

void FileManager::WriteObject(int32_t id) {
    if (!mWritesEnabled || !IsRecordId(id)) {
        return;
    }
    WriteRecord(id, *mCurrent->GetSegmentStream(id, FileSegmentStream::kWrite));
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
    return mCurrent->OnSerialize(FileHandler::kWriteFile);
}

void FileManager::ResetSegmentStream() {
    mCurrent->ResetSerializableData();
}

void FileManager::SetRecord(int32_t id, SaveRecord* record) {
    if (IsRecordId(id)) {
        mRecords[id] = record;
    }
}

void FileManager::ReadRecord(int32_t id, FileSegmentStream& segment) {
    if (mRecords[id] != nullptr) {
        mRecords[id]->ReadRecord(segment);
        return;
    }
    switch (id) {
    case kSettings:
        if (Settings* settings = Settings::Get()) {
            settings->Read(&segment);
        }
        break;
    case kStatistics:
        if (Statistics* statistics = Statistics::Get()) {
            statistics->Read(&segment);
        }
        break;
    case kTutorials:
        if (TutorialManager* tutorials = TutorialManager::Get()) {
            tutorials->Read(&segment);
        }
        break;
    case kRewards:
        if (Rewards* rewards = Rewards::Get()) {
            rewards->Read(&segment);
        }
        break;
    default:
        break;
    }
}

void FileManager::WriteRecord(int32_t id, FileSegmentStream& segment) {
    if (mRecords[id] != nullptr) {
        mRecords[id]->WriteRecord(segment);
        return;
    }
    switch (id) {
    case kSettings:
        if (const Settings* settings = Settings::Get()) {
            settings->Write(&segment);
        }
        break;
    case kStatistics:
        if (const Statistics* statistics = Statistics::Get()) {
            statistics->Write(&segment);
        }
        break;
    case kTutorials:
        if (const TutorialManager* tutorials = TutorialManager::Get()) {
            tutorials->Write(&segment);
        }
        break;
    case kRewards:
        if (const Rewards* rewards = Rewards::Get()) {
            rewards->Write(&segment);
        }
        break;
    default:
        break;
    }
}
