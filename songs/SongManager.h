#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <cstdint>

#include "framework/Date.h"
#include "framework/SingleInstance.h"
#include "framework/String.h"
#include "songs/Song.h"
#include "songs/SongPack.h"
#include "songs/SongPool.h"
#include "songs/TWArray.h"
#include "songs/TWTypes.h"
#include "songs/store/StoreProduct.h"

class FileSegmentStream;
struct StoreProduct;

// The game's song catalogue: one Song per id (0..255, all created up front), the known
// SongPacks (pack id = position in the list) and the SongPool, the ordered ids that can be
// played. It builds itself from the song files the first time a screen needs the list (the
// built-in pack from the bundle folder's song records, one pack per pack record of the data
// folder), sets one song up for play (its chart read into memory and one instrument's two
// streams opened through the audio engine), installs and removes downloaded packs, decides
// when to look for new packs, and persists per-song state and the store dates in save
// segment 8 (2,065 bytes, big-endian).
//
// One instance is created by the game application's registry; Get() answers it (null when
// there is none). Main thread only.
//
// Outside data is checked before use:
// - Song ids from peers, invitations, list commands and saves outside 0..255 are refused
//   everywhere (GetSong answers null); ids not in the pool are refused where a song must be
//   in the catalogue (GetCatalogueSong, InitSong).
// - A song whose pack is not on the device (no pack, or a pack of type 1 or 2) is not on
//   disk: InitSong refuses it and opens nothing.
// - Song names from pack records and pack lists become paths only when SongPack::IsSafeFileName
//   accepts them, so files are only ever read, written or deleted inside their pack's folder.
// - Song and pack records are read whole (at most kMaxFileBytes) and parsed within their
//   bytes; a record cut short contributes what it holds whole and nothing more.
// - A pack list or pack of more than 127 songs is refused with an error (the pack record's
//   count byte cannot hold it): nothing is installed and no record is written.
// - A stream that cannot be opened is not kept, so IsSongReady stays false.
class SongManager : public SingleInstance<SongManager> {
public:
    // The layer argument of file-name building.
    enum SMLayer : int32_t { kChartLayer = 0, kSoloLayer = 1, kTrackLayer = 2 };

    static constexpr int32_t kPoolCapacity = 256;
    static constexpr int32_t kPoolGrowthStep = 5;
    static constexpr int32_t kSaveBodySize = 2065;
    // Days that must have passed (more than this many) before a new-pack check or a second
    // new-pack popup.
    static constexpr int32_t kNewPackIntervalDays = 3;
    // The largest song record, pack record or chart read into memory.
    static constexpr int32_t kMaxFileBytes = 16 * 1024 * 1024;

    SongManager();
    virtual ~SongManager();

    // The song of an id; null outside 0..255.
    Song* GetSong(TWTypes::SongId id);
    const Song* GetSong(TWTypes::SongId id) const;
    // The song of an id that the pool holds; null otherwise.
    Song* GetCatalogueSong(TWTypes::SongId id);
    bool IsSongInCatalogue(TWTypes::SongId id) const;
    SongPool* GetSongPool() { return mSongPool; }
    // The pool holds at least one id.
    bool HasSongListBeenInitialized() const;
    // Builds the packs and songs from the song files and sorts the pool by title. Packs and
    // pool built earlier are dropped first, so the list is the same however often it runs.
    void UpdateSongList();
    // The built-in pack and one pack per pack record of the data folder that reads whole (a
    // damaged record counts as none: its pack is offered as a pack without a record is).
    void InitSongPack();
    // Reads the song records of a pack's songs into the songs and the pool.
    void AddSongsFromSongPack(SongPack* pack);

    int32_t GetSongPackCount() const { return mSongPacks.GetCount(); }
    SongPack* GetSongPack(int32_t packId) const;
    SongPack* GetSongPackWithSellId(int32_t sellId) const;
    SongPack* GetSongPackWithOrderedIdx(int32_t orderedIdx) const;
    // GetSongPackWithOrderedIdx of 0 to GetSongPackCountInStore() - 1, found in one pass.
    std::vector<SongPack*> GetSongPacksInStoreOrder() const;

    // Loads a song's chart (when on disk) and one instrument's solo and track streams,
    // releasing what the song held for that instrument. False when the song is refused
    // (not in the catalogue, not on the device, or an instrument outside 0..3).
    bool InitSong(TWTypes::SongId id, int32_t instrument);
    // InitSong in slices, for a screen that keeps drawing while a song loads. BeginSongLoad
    // refuses what InitSong refuses; else it loads the chart, lets go of the instrument's
    // streams held before and starts the search of the new streams' ends (where each Ogg stream
    // ends, read through once). StepSongLoad goes on with that search for about `budgetMs` of
    // real time (at least one slice of it) and, once both ends are known, opens the streams:
    // true when the load has ended, IsSongReady then telling whether it succeeded.
    bool BeginSongLoad(TWTypes::SongId id, int32_t instrument);
    bool StepSongLoad(int32_t budgetMs);
    // Drops a load under way; nothing of its streams is kept.
    void CancelSongLoad();
    bool IsSongLoading() const { return mSongLoad != nullptr; }
    // Both streams of the instrument are open and the chart is loaded.
    bool IsSongReady(TWTypes::SongId id, int32_t instrument) const;
    // Frees the chart and sounds of every song (a load under way is dropped).
    void ReleaseAllSongs();

    void SetLocked(TWTypes::SongId id, bool locked);
    void SetLocked(const SongPool& pool, bool locked);
    // Every song of the pool becomes available for live multiplayer.
    void ResetAvailableMultiplayerLive();
    void SetUnavailableMultiplayerLive(TWTypes::SongId id);

    void SetDownloadSongPackId(int32_t packId) { mDownloadSongPackId = packId; }
    int32_t GetDownloadSongPackId() const { return mDownloadSongPackId; }
    void SetInviteSongPackSellId(int32_t sellId) { mInviteSongPackSellId = sellId; }
    int32_t GetInviteSongPackSellId() const { return mInviteSongPackSellId; }
    void ResetInviteSongPackSellId() { mInviteSongPackSellId = -1; }

    // Save segment 8: for each song its id and game code, the new-pack flag, the newest
    // release date and the three dates.
    void Write(FileSegmentStream& segment) const;
    void Read(FileSegmentStream& segment);

    // Empties the catalogue (a new empty pool) and resets every song to its index as id.
    // The store flags, dates and ids keep their values.
    void Reset();
    // CleanMemory, then every song's memory.
    void Unload();
    // Deletes every pack and the pool (songs forget their pack).
    void CleanMemory();

    // --- Files ---
    // A song's file name for a layer: the chart "_mid.dat"; a stream: the instrument suffix
    // ("_gtr", "_bass", "_drums", "_vox"; none outside 0..3), "_solo" for layer 1 or "_trks",
    // then ".dat". Empty for an id outside 0..255.
    String GetSongFileName(TWTypes::SongId id, int32_t instrument, int32_t layer) const;
    // The song's pack is on the device and its chart file exists.
    bool IsSongOnDisk(TWTypes::SongId id, int32_t instrument) const;
    bool IsPkgFileExists(const SongPack* pack) const;
    // Reads the pack record into the pack; false when it cannot be read whole: missing, cut
    // short, with bytes after its last field, or naming a song by a name the store never
    // records (not a safe file name, or beyond ASCII). Fields and names read are kept.
    bool ReadPkgFile(SongPack* pack);
    // Writes the pack record, replacing the file; false when refused (the built-in pack, more
    // than 127 songs, a text longer than a record string holds) or when the write failed.
    bool WritePkgFile(const SongPack* pack);
    bool DeletePkgFile(SongPack* pack);
    int32_t GetPkgSerializationSize(const SongPack* pack) const;
    // Appends the names of the data folder's "pack.list"; false, appending nothing, when the
    // list cannot be read or names more than 127 songs (with the pack's own names).
    bool AddSongsInPackFromListFile(SongPack* pack);
    // Deletes "pack.list" and "pack.info" from the data folder.
    void DeleteUnusedUnzippedFile();
    // Deletes a downloaded song's files from the data folder and removes it from the pool;
    // false when refused (id outside 0..255, a song of the built-in pack, an unsafe name).
    bool DeleteSongOnDisk(TWTypes::SongId id);

    // --- Store ---
    // Merges the content store's product list into the pack list. A pack's record is rewritten
    // with the product's fields only when it reads whole.
    void UpdateStoreList(const StoreProduct* products, int32_t count);
    // The same in steps, for a long list: Begin resets the store order and takes the
    // products; each Step merges the next ones in order for up to `budgetMs` of real time (at
    // least one) and tells whether all are merged. A pack list emptied meanwhile (CleanMemory)
    // or a new update drops the rest.
    void BeginStoreListUpdate(std::vector<StoreProduct> products);
    bool StepStoreListUpdate(int32_t budgetMs);
    // Every pack's store order index becomes -1.
    void ResetSongPackOrderedIdx();
    // Installs a downloaded, unpacked pack: of the songs its list names, those that install
    // (JudgeListedSong) join the catalogue, and the pack's record, written last, names them
    // alone. False, with nothing of the pack left (no record, no song, no file it brought),
    // when refused: no such pack, the built-in pack, a missing or too long pack list, no song
    // that installs, or a record that cannot be written. `leftOut`, when given, receives the
    // number of songs the list names that did not install (clashing or unusable). A refusal
    // for what the pack holds sets GetPackRefusal.
    bool OnSongPackDownload(int32_t packId, int32_t* leftOut = nullptr);
    // OnSongPackDownload in slices, for the download screen, which keeps drawing meanwhile:
    // BeginSongPackInstall reads the pack's list (false when that refuses the pack, which is
    // then as OnSongPackDownload leaves it); each StepSongPackInstall judges the list's songs on
    // for about `budgetMs` of real time (at least a piece of a song) and, once all are judged,
    // installs them: true when the install has ended, `installed` and `leftOut` then telling
    // what OnSongPackDownload returns and leaves. CancelSongPackInstall drops an install whose
    // songs are still being judged (nothing of the pack changed yet).
    bool BeginSongPackInstall(int32_t packId);
    bool StepSongPackInstall(int32_t budgetMs, bool& installed, int32_t* leftOut = nullptr);
    void CancelSongPackInstall();
    bool IsInstallingPack() const { return mPackInstall != nullptr; }
    // What becomes of a song that a downloaded pack's list names.
    enum class ListedSong : int32_t {
        kInstalls = 0,
        kUnusable = 1,  // an unsafe name, a file missing or not a plain file, a record that does
                        // not read, a chart that does not decode whole, a stream that does not
                        // open for play
        kNameTaken = 2, // another pack on the device lists its name
        kIdTaken = 3,   // a song of another pack on the device, or of the game, has its id
    };
    // Why a downloaded pack installs no song, as the player is told. Downloading the same
    // pack again changes none of these: its archive brings the same files.
    enum class PackRefusal : int32_t {
        kNone = 0,           // installed, or refused for no reason of the pack's own (no such pack,
                             // a record that cannot be written)
        kSongsTaken = 1,     // every song it lists would replace a song already on the device
        kDamaged = 2,        // no list, a list of no song or of more than a pack holds, or songs
                             // whose files cannot be played
        kTakenOrDamaged = 3, // some songs of each kind
    };
    // The reason of the last refusal of a downloaded pack (SelectDownloadedPackFiles,
    // OnSongPackDownload); kNone after a pack that installs.
    PackRefusal GetPackRefusal() const { return mPackRefusal; }
    // Judges a song of the pack's list whose files lie in `folder` (a path ending in "/"):
    // all ten files (SongFileNames) must be plain files there, the streams not empty, the
    // record must read, the chart decode whole and every stream open (one whole Ogg stream the
    // decoder takes), as the game reads them before a song is played; a stream that does not
    // open is said on standard error. `id` receives the record's song id when it reads. A chart
    // or stream that the check of the pack's download found playable (StepPackSelection) is
    // not decoded again while it is the same file (its device, inode, size and time of change
    // as they were then): the install that follows that check costs no decoding.
    ListedSong JudgeListedSong(const SongPack& pack, const String& name, const String& folder,
                               TWTypes::SongId& id) const;
    // The ten files of a song, in the order a deletion removes them: the eight streams, the
    // chart, the record.
    static std::vector<String> SongFileNames(const String& name);
    // Of the files unpacked from the download of the pack with that sell id (paths relative
    // to `folder`, a narrow path ending in "/"), keeps those that install: the pack list and
    // information file, and the ten files of every song the list names that installs
    // (JudgeListedSong on the unpacked files; names beyond ASCII are left out). Anything else
    // in the archive never reaches the data folder, so the pack never replaces a file another
    // pack or the game owns, and a later delete of the pack's songs leaves nothing behind.
    // False (nothing installs) for no such downloadable pack, a missing pack list, one of
    // more songs than a pack holds, or a pack none of whose songs installs; GetPackRefusal
    // then says why.
    bool SelectDownloadedPackFiles(int32_t sellId, const std::string& folder,
                                   std::vector<std::string>& files);
    // SelectDownloadedPackFiles in slices, for the download screen, which keeps drawing while
    // a pack of up to 127 songs (some 1,000 streams, each read through and opened) is checked.
    // BeginPackSelection takes the unpacked files and does what costs little (the pack, its
    // list); false when that already refuses the pack (GetPackRefusal says why). Each
    // StepPackSelection judges the list's songs on, a piece at a time (a song's files and
    // record, its chart, a slice of a stream's search of its end, a stream's opening), for
    // about `budgetMs` of real time (at least one piece): kMore while songs are left, kKept
    // with `files` set to those that install, kRefused when none does. CancelPackSelection
    // drops a check under way (a new Begin does too).
    enum class Selection : int32_t { kMore = 0, kKept = 1, kRefused = 2 };
    bool BeginPackSelection(int32_t sellId, const std::string& folder,
                            const std::vector<std::string>& files);
    Selection StepPackSelection(int32_t budgetMs, std::vector<std::string>& files);
    void CancelPackSelection();
    bool IsSelectingPackFiles() const { return mPackSelection != nullptr; }
    // Removes a pack's songs from the device. The record goes first (deleted for a free
    // pack, rewritten with no songs for another), so that from then on no start lists a song
    // of the pack whatever becomes of its files; then the files of the names it listed,
    // except those another pack on the device lists. False for no such pack, the built-in
    // pack, or a record that cannot be changed (nothing is removed then).
    bool DeleteSongPackOnDisk(int32_t packId);
    // Puts the data folder in order at start-up, before the catalogue reads it, after an
    // install or a deletion the program did not live to finish: a pack record's songs whose
    // ten files are not all there are dropped from it with what is left of their files (a
    // record left with no song is deleted for a free pack, kept empty for another, as a
    // deletion leaves them); then song files that no pack record names, the install's
    // "pack.list" and "pack.info" and stale download archives ("<sell id>.zip") are deleted.
    // A record that cannot be read whole (see ReadPkgFile), and anything named as a record that
    // is not a plain file that can be read (a folder, a link, a device), is named on standard
    // error and left as it is, and while one is there no song file is deleted: which songs it
    // stood for cannot be known. Neither is one when the folder cannot be read to its end.
    // Other files are left alone. Returns the number of files deleted or rewritten.
    static int32_t TidyDataFolder();
    int32_t GetSongPackCountInStore() const;
    void CheckNewSongPack();
    bool MustCheckNewSongPack() const;
    bool MustShowNewPackPopup() const;
    void OnShowNewPackPopup();
    void OnStoreVisit() { mHasFoundNewPack = false; }
    bool GetHasFoundNewPack() const { return mHasFoundNewPack; }
    bool MustShowInitSongListLoadingMenu() const;
    int32_t GetNewestReleaseDate() const { return mNewestReleaseDate; }
    const TimeData& GetNewPackPopupTimer() const { return mNewPackPopupTimer; }
    const TimeData& GetNewPackCheckTimer() const { return mNewPackCheckTimer; }
    const TimeData& GetReservedDate() const { return mReservedDate; }

private:
    // The path of a song's file for a layer in its pack's folder; false when the song has no
    // pack or its name may not become part of a path.
    bool GetSongFilePath(TWTypes::SongId id, int32_t instrument, int32_t layer, String& path) const;
    String GetPkgFilePath(const SongPack* pack) const;
    // Another pack than `pack` on the device (in the data folder) lists the name.
    bool IsNameOfAnotherPack(const SongPack* pack, const String& name) const;
    // Says on standard error why a song of a downloaded pack's list is left out (a name or
    // an id taken; nothing for another verdict).
    void ReportLeftOut(const String& name, ListedSong verdict, TWTypes::SongId id) const;
    // A store list being merged: the products, the next one, the store order given so far
    // and the packs by sell id (the first pack of each id, never the built-in one).
    struct StoreListUpdate {
        std::vector<StoreProduct> products;
        size_t next = 0;
        int32_t order = 0;
        std::unordered_map<int32_t, SongPack*> bySellId;
    };
    // Resets the store order and indexes the packs by sell id.
    void BeginStoreMerge(StoreListUpdate& update);
    // Merges one product into its pack (made when the list has none) at the next place.
    void MergeStoreProduct(const StoreProduct& product, StoreListUpdate& update);
    // Opens one stream layer of a song; null when the file cannot be opened as a stream.
    static Sound* OpenStream(const String& path);
    // The sound of a stream layer before it is opened: its file's source made, nothing read.
    static Sound* NewStream(const String& path);
    // Opens a sound made by NewStream (the search of its stream's end first, when not done);
    // null, with the sound deleted, when it cannot be played.
    static Sound* OpenNewStream(Sound* sound);
    // A song's load under way (BeginSongLoad).
    struct SongLoad;
    // A song of a downloaded pack's list being judged, and the check of a pack's files.
    struct SongJudgement;
    struct PackSelection;
    struct PackInstall;
    // Where a file stands on disk and what it is now: a file judged playable is known by it.
    struct FileIdentity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t changedNs = 0;
        bool operator<(const FileIdentity& other) const;
    };
    // Judges on for a piece at least and until `deadline` (steady clock, in ns since its
    // epoch); true once the verdict is in.
    bool StepJudgement(SongJudgement& judgement, const SongPack& pack, int64_t deadlineNs) const;

    bool mHasFoundNewPack = false;
    int32_t mNewestReleaseDate = -1;
    TimeData mNewPackPopupTimer;
    TimeData mNewPackCheckTimer;
    TimeData mReservedDate;
    int32_t mDownloadSongPackId = -1;
    int32_t mInviteSongPackSellId = -1;
    Song mSongs[TWTypes::kSongCount];
    SongPool* mSongPool;
    TWArray<SongPack> mSongPacks;
    std::unique_ptr<StoreListUpdate> mStoreUpdate;
    PackRefusal mPackRefusal = PackRefusal::kNone;
    std::unique_ptr<SongLoad> mSongLoad;
    std::unique_ptr<PackSelection> mPackSelection;
    std::unique_ptr<PackInstall> mPackInstall;
    // The charts and streams that the last check of a pack's download found playable, until
    // the install that follows it (OnSongPackDownload) or the next check.
    mutable std::set<FileIdentity> mPlayableFiles;
};
