#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"
#include "framework/String.h"
#include "game/FileHandler.h"

class SaveRecord;

// The store of the player's profile: two alternating save files "a1" and "a2" in the data
// folder, each a header and nine segments (FileHandler). At start-up both are read and the
// one with the higher write counter is taken (a tie takes "a1"); every save of the run goes
// to the other path, so the file that was loaded stays untouched as the backup. A file that
// fails its checks has counter 0, so the other file (or, with none, the defaults) is used.
//
// Records move between their objects and their segments by segment id: ReadObject hands the
// segment to the record's Read, WriteObject (only after EnableWriteObject) to its Write. The
// game's own records (settings, statistics, tutorials, rewards) and those of the managers its
// registry creates (the game model 3, the facade's tour progress 6, the catalogue 8) are
// reached through their Get(); the online profile's record (4) is installed with SetRecord,
// which may also replace any of the others. Segment 5 belongs to no record: it is read from
// the file and written back unchanged.
//
// A file that is there but cannot be read (no right to read it, too many files open) may
// hold the newest profile: the run then writes no save at all (OnSave answers false while a
// change waits), so that the profile on disk is not lost; the player is told (the start-up
// notice kSavesWithheld, and AreSavesWithheld for the screens whose progress is not kept).
// So does a data folder that another program holds (DataFolderLock): its files are that
// program's, and this one writes none of them (the start-up notice kFolderHeld).
// A damaged file (a bad checksum, not of a save's layout) is kept as "<name>.damaged" beside
// it, one copy, replacing an older one, before the first save goes over it; a save that cannot
// keep it is not written. When no file read whole and one was damaged, a new profile starts,
// and the start-up notice kProfileRestarted says so.
//
// OnSave writes the current file only when a byte of some segment changed; it reports a
// failed write (the changes then stay marked and the next save writes them) and keeps its
// cause (GetSaveFailure: no space left, the save folder cannot be written, or another). The
// screens that save tell the player of a failed save once for a spell of failures, and once
// when saving works again after it (TakeSaveNotice). When a folder (anything but a file)
// stands at the older file's path, no file can ever be written there: the save goes over the
// loaded file instead, which then takes the run's saves. Both files' segments are in memory
// only until OnLoad ends; then only the current file is kept.
//
// The one live instance is reached through Get(). Main thread only.
class FileManager : public SingleInstance<FileManager> {
public:
    enum SerializedObjectId : int32_t {
        kSettings = 0,
        kStatistics = 1,
        kTutorials = 2,
        kGameModel = 3,
        kNetworkProfile = 4,
        kReserved = 5,
        kFacade = 6,
        kRewards = 7,
        kSongManager = 8,
    };
    static constexpr int32_t kSegmentCount = 9;
    // Bytes of a save file.
    static constexpr int32_t kFileSize = 8672;
    // OnLoad's answer: the load has finished.
    static constexpr int32_t kLoadFinished = 3;
    // What the player is to be told once about the files read at start-up.
    enum StartNotice : int32_t {
        kNoNotice = 0,
        kSavesWithheld = 1,    // a file could not be read: nothing is saved in this run
        kProfileRestarted = 2, // no file read whole and one was damaged: a new profile
        kFolderHeld = 3,       // another program holds the data folder: nothing is saved
    };
    // Why a save file could not be read at start-up, as far as the player can act on it.
    enum ReadFailure : int32_t {
        kReadNotFailed = 0,
        kNoReadPermission = 1, // the file is there and the game may not read it
        kReadFailed = 2,       // any other cause (a link loop, too many open files, an I/O error)
    };
    // Why the last save was not written, as far as the player can act on it.
    enum SaveFailure : int32_t {
        kSaveNotFailed = 0,
        kNoSpace = 1,           // no space left on the disk, or the player's disk quota reached
        kFolderNotWritable = 2, // no right to write there, a disk mounted read-only, or
                                // something other than a file at the save file's path
        kWriteFailed = 3,       // any other cause (an I/O error, too many open files)
    };
    // What the player is to be told after a save.
    enum SaveNotice : int32_t {
        kNoSaveNotice = 0,
        kSaveFailedNotice = 1,  // the first failure of a spell, or a failure of another cause
        kSavingAgainNotice = 2, // a save held after failures that were told
    };

    // The handlers of "a1" and "a2" in the application's data folder.
    FileManager();
    // The same in another folder (a path ending in "/").
    explicit FileManager(const String& folder);
    virtual ~FileManager();

    // A new set of the nine segments with the bodies of the save layout.
    static FileSegmentStream** AllocateSegments();
    // The body size of a segment id; 0 outside 0 to 8.
    static int32_t GetSegmentBodySize(int32_t id);

    // Reads both files, keeps the newer and reads the start-up records (not 5, not 6).
    // Returns kLoadFinished. A second call does nothing more.
    int32_t OnLoad();
    void ReadObject(int32_t id);
    void WriteObject(int32_t id);
    // ReadObject for 0, 1, 2, 4, 3, 7, 8.
    void ReadApplicationObjects();
    // WriteObject for 0, 1, 2, 4, 3, 6, 7, 8.
    void WriteApplicationObjects();
    void EnableWriteObject() { mWritesEnabled = true; }
    bool IsWriteObjectEnabled() const { return mWritesEnabled; }
    // Writes the current file when a segment changed. True when the disk holds every change.
    // A save withheld (AreSavesWithheld) is no failure of the disk: it leaves the failure as
    // it was.
    bool OnSave();
    // The cause of the last save's failure; kSaveNotFailed once a save has held.
    SaveFailure GetSaveFailure() const { return mSaveFailure; }
    // The error number behind GetSaveFailure; 0 once a save has held.
    int GetSaveError() const { return mSaveError; }
    // What the player is to be told of the saves now, once: a failure when none of this spell
    // (the saves failing since the last that held) has been told, or its cause is another
    // than the one told; saving again when a save has held since a failure was told. Taken
    // by the screen that saved.
    SaveNotice TakeSaveNotice();
    // The cause an error number of a failed write stands for.
    static SaveFailure ClassifyWriteError(int error);
    // The cause of a file that could not be read: the error number, and whether the file
    // itself refused to open (rather than its path being looked up).
    static ReadFailure ClassifyReadError(int error, bool fileRefused);
    // Marks every segment of the current file not valid.
    void ResetSegmentStream();
    // The file records are read from and saves go to.
    FileHandler* GetGameFile() const { return mCurrent; }
    // A file could not be read at start-up, or another program holds the data folder: no
    // save is written in this run.
    bool AreSavesWithheld() const { return mSavesWithheld; }
    // The saves are withheld because another program holds the data folder.
    bool IsFolderHeldElsewhere() const { return mFolderHeld; }
    // Why the file behind AreSavesWithheld could not be read (for a start-up that read both,
    // kReadNotFailed).
    ReadFailure GetReadFailure() const { return mReadFailure; }
    // The notice of the files read by OnLoad, once: kNoNotice after it has been taken.
    StartNotice TakeStartNotice();

    // The record of a segment that the store reaches through the interface (ids 3, 4, 6, 8;
    // the store's own records may be replaced the same way). Not owned; null removes it.
    void SetRecord(int32_t id, SaveRecord* record);

private:
    static bool IsRecordId(int32_t id) { return id >= 0 && id < kSegmentCount && id != kReserved; }
    static FileHandler* NewHandler(const String& folder, int number);
    // The record of a segment id: the installed one, else the game's own; null for none.
    SaveRecord* RecordOf(int32_t id) const;
    // Before a save goes to the path: a damaged file read there at start-up is kept as
    // "<path>.damaged". False when it is there and could not be kept (said on standard error),
    // with the error number in `failure`.
    bool KeepDamagedFile(const String& path, int& failure);
    // A save was not written for that error number.
    void SaveFailed(int error);

    FileHandler* mCurrent;
    FileHandler* mOther;
    // After OnLoad: the path of the file that was loaded, where the saves go when a folder
    // stands at the path of the run's saves.
    String mSparePath;
    bool mWritesEnabled = false;
    // A save file could not be read, or the folder is another program's: nothing is written
    // in this run.
    bool mSavesWithheld = false;
    bool mFolderHeld = false;
    ReadFailure mReadFailure = kReadNotFailed;
    // The last save's failure and its error number; the failure last told the player
    // (kSaveNotFailed: none told, or saving again told since).
    SaveFailure mSaveFailure = kSaveNotFailed;
    int mSaveError = 0;
    SaveFailure mToldFailure = kSaveNotFailed;
    StartNotice mNotice = kNoNotice;
    // The paths of the damaged files read at start-up not yet kept aside (empty: none).
    String mDamaged[2];
    bool mLoaded = false;
    SaveRecord* mRecords[kSegmentCount] = {};
};
