#pragma once

#include <cstdint>

#include "framework/String.h"
#include "songs/TWArray.h"
#include "songs/TWTypes.h"

class Stream;

// One song pack: the built-in pack (type 0, in the bundle folder) or a pack of the content
// store (types 1 to 3, in the data folder), with its store fields and the file names of its
// songs, which it owns. Its pack id is its position in the catalogue's pack list.
//
// The pack record ("<sell id>.pkg") is its byte form, little-endian: title (stream string),
// release date, size (longs), two reserved bytes, the free byte (1 free), the song count
// byte (signed: 0 or below means no names follow) and the song names. ReadRecord takes the
// fields in order and stops at the first one the bytes do not hold whole, keeping what it
// read; WriteRecord refuses a pack of more than 127 songs (the count byte cannot hold it)
// or a title or name of more than 32,767 units (nor can a string's count) and writes
// nothing then.
//
// Song names come from pack files and downloads: IsSafeFileName tells whether a name may
// become part of a path (no '/', '\\', "..", control character or empty name); the catalogue
// builds no path from any other. Main thread only.
class SongPack {
public:
    // The most songs a pack record can list.
    static constexpr int32_t kMaxRecordSongs = 127;
    // The longest title or name a pack record can hold.
    static constexpr int32_t kMaxRecordText = 32767;

    explicit SongPack(int32_t packId);
    ~SongPack();
    SongPack(const SongPack&) = delete;
    SongPack& operator=(const SongPack&) = delete;

    int32_t GetSongPackId() const { return mPackId; }
    void SetType(int32_t type) { mType = type; }
    int32_t GetType() const { return mType; }
    void SetSellId(int32_t sellId) { mSellId = sellId; }
    int32_t GetSellId() const { return mSellId; }
    void SetIsFree(bool isFree) { mIsFree = isFree; }
    bool GetIsFree() const { return mIsFree; }
    void SetOrderedIdx(int32_t index) { mOrderedIdx = index; }
    int32_t GetOrderedIdx() const { return mOrderedIdx; }
    // Among the first five packs of the product list (order index 0 to 4).
    bool GetIsNew() const { return mOrderedIdx >= 0 && mOrderedIdx <= 4; }
    void OnStartingDownload() { mDownloadStarted = true; }
    bool HasStartedDownload() const { return mDownloadStarted; }
    void SetReleaseDate(int32_t date) { mReleaseDate = date; }
    int32_t GetReleaseDate() const { return mReleaseDate; }
    void SetSize(int32_t bytes) { mSize = bytes; }
    int32_t GetSize() const { return mSize; }
    // Whole megabytes (the size shifted right by 20 bits).
    int32_t GetSizeMB() const { return mSize >> 20; }
    // Three times the size, in bytes (64 bits: a large size does not wrap).
    int64_t GetSpaceNeededOnDiskToDownload() const { return 3 * static_cast<int64_t>(mSize); }
    // Types 1, 2 and 3.
    bool IsInStore() const {
        return mType == TWTypes::kOfferedPack || mType == TWTypes::kRecordOnlyPack ||
               mType == TWTypes::kInstalledPack;
    }
    void SetTitle(const String& title) { mTitle = title; }
    const String& GetTitle() const { return mTitle; }

    // Appends a copy of a song file name.
    void AddSong(const String& name);
    int32_t GetSongCount() const { return mSongs.GetCount(); }
    // The name at a position; null outside the count.
    const String* GetSong(int32_t position) const;
    // Deletes every name; the list keeps its capacity.
    void ReleaseSongs();
    void OnDelete() { ReleaseSongs(); }

    // The bundle folder for the built-in pack, the data folder for every other type.
    String GetSongPackLocation() const;
    // "<sell id>.pkg".
    String GetSongPackFileName() const;
    // Deletes "<sell id>.zip" from the data folder; false when nothing was deleted.
    bool DeleteZipFile() const;

    // The pack record's bytes: 14 + 2 x title units + the sum of (2 + 2 x units) per name.
    int32_t GetRecordSize() const;
    // Reads a record into the pack (names are appended). True when the record was whole.
    bool ReadRecord(Stream& stream);
    // Writes the record; false (nothing written) for more than 127 songs.
    bool WriteRecord(Stream& stream) const;

    static bool IsSafeFileName(const String& name);

private:
    int32_t mPackId;
    int32_t mType = -1;
    bool mDownloadStarted = false;
    int32_t mSellId = -1;
    bool mIsFree = false;
    int32_t mOrderedIdx = -1;
    int32_t mReleaseDate = -1;
    int32_t mSize = -1;
    String mTitle;
    TWArray<String> mSongs;
};
