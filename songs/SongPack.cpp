/*
 * Holds one song pack's store fields and its owned song file names, and maps them to disk names
 * and to the pack record. GetRecordSize, ReadRecord and WriteRecord share one field order, so a
 * change to one must be made in all three.
 */
#include "songs/SongPack.h"

#include "application/Application.h"
#include "framework/FileStream.h"
#include "framework/Stream.h"

SongPack::SongPack(int32_t packId) : mPackId(packId) {}

SongPack::~SongPack() {
    // The catalogue releases the names first (OnDelete); a pack dropped without that still
    // frees them.
    mSongs.FreeMemory();
}

void SongPack::AddSong(const String& name) {
    // Stores a heap copy, so the caller's string may go away; the list owns it until ReleaseSongs
    // or the destructor.
    mSongs.Add(new String(name));
}

const String* SongPack::GetSong(int32_t position) const {
    return position >= 0 && position < mSongs.GetCount() ? mSongs.GetAt(position) : nullptr;
}

void SongPack::ReleaseSongs() {
    mSongs.FreeMemory();
}

String SongPack::GetSongPackLocation() const {
    return mType == TWTypes::kBuiltInPack ? Application::GetDir() : Application::GetDataDir();
}

String SongPack::GetSongPackFileName() const {
    return String(static_cast<int>(mSellId)) + u".pkg";
}

bool SongPack::DeleteZipFile() const {
    return FileStream::FileDelete(Application::GetDataDir() + String(static_cast<int>(mSellId)) +
                                  u".zip");
}

int32_t SongPack::GetRecordSize() const {
    // The 14 fixed bytes are the title's 2-byte count, two 4-byte longs and four single bytes; a
    // title "Rock" with names of 5 and 3 units gives 14 + 8 + 12 + 8 = 42.
    int32_t size = 14 + 2 * mTitle.GetLength();
    for (int32_t i = 0; i < mSongs.GetCount(); ++i) {
        size += 2 + 2 * mSongs.GetAt(i)->GetLength();
    }
    return size;
}

bool SongPack::ReadRecord(Stream& stream) {
    const String title = stream.ReadString();
    // Each field is checked before it is stored, so a short record keeps the fields read so far
    // and leaves the rest as they were.
    if (!stream.IsValid()) {
        return false;
    }
    mTitle = title;
    const int32_t releaseDate = stream.ReadLong();
    if (!stream.IsValid()) {
        return false;
    }
    mReleaseDate = releaseDate;
    const int32_t size = stream.ReadLong();
    if (!stream.IsValid()) {
        return false;
    }
    mSize = size;
    // The reserved bytes are dropped; a failure here is caught by the check after the free byte.
    stream.ReadByte();
    stream.ReadByte();
    const signed char isFree = stream.ReadByte();
    if (!stream.IsValid()) {
        return false;
    }
    mIsFree = isFree == 1;
    const signed char count = stream.ReadByte();
    if (!stream.IsValid()) {
        return false;
    }
    // A count of zero or below skips the loop, and names are appended to any already held.
    for (int32_t i = 0; i < count; ++i) {
        const String name = stream.ReadString();
        if (!stream.IsValid()) {
            return false;
        }
        AddSong(name);
    }
    return true;
}

bool SongPack::WriteRecord(Stream& stream) const {
    // All limits are checked before the first write, so a refused pack leaves the stream
    // untouched.
    if (mSongs.GetCount() > kMaxRecordSongs || mTitle.GetLength() > kMaxRecordText) {
        return false;
    }
    for (int32_t i = 0; i < mSongs.GetCount(); ++i) {
        if (mSongs.GetAt(i)->GetLength() > kMaxRecordText) {
            return false;
        }
    }
    stream.WriteString(mTitle);
    stream.WriteLong(mReleaseDate);
    stream.WriteLong(mSize);
    stream.WriteByte(0);
    stream.WriteByte(0);
    stream.WriteByte(mIsFree ? 1 : 0);
    // The count fits the signed byte because it was checked to be at most 127.
    stream.WriteByte(static_cast<signed char>(mSongs.GetCount()));
    for (int32_t i = 0; i < mSongs.GetCount(); ++i) {
        stream.WriteString(*mSongs.GetAt(i));
    }
    return true;
}

bool SongPack::IsSafeFileName(const String& name) {
    const int32_t length = name.GetLength();
    if (length == 0) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        const char16_t unit = name.GetCharAt(i);
        if (unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == u'/' || unit == u'\\') {
            return false;
        }
        // Any two adjacent dots fail, so "a..b" is refused while ".hidden" and "a.b" pass.
        if (unit == u'.' && i + 1 < length && name.GetCharAt(i + 1) == u'.') {
            return false;
        }
    }
    return true;
}
