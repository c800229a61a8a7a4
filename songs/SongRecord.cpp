/*
 * Parses a song record from a byte buffer through a bounded memory stream, filling the caller's
 * record only when the whole record checks out.
 */
#include "songs/SongRecord.h"

#include "framework/MemoryStream.h"

bool SongRecord::Parse(const signed char* data, int32_t size, SongRecord& out) {
    if (data == nullptr || size <= 0) {
        return false;
    }
    // A bounded stream: reads stop at the end and mark it not valid.
    MemoryStream stream(const_cast<signed char*>(data), size);
    // The header is checked before any string is read, so a foreign file stops after twelve bytes.
    const int32_t magic = stream.ReadLong();
    const int32_t version = stream.ReadLong();
    const int32_t id = stream.ReadLong();
    if (!stream.IsValid() || magic != kMagic || version != kVersion || !TWTypes::IsValidSong(id)) {
        return false;
    }
    // Fields go into a local record, so out stays unchanged on any failure.
    SongRecord record;
    record.id = id;
    record.title = stream.ReadString();
    record.bandName = stream.ReadString();
    for (String& credit : record.credits) {
        credit = stream.ReadString();
    }
    record.difficultyLevel = stream.ReadLong();
    // Size 300 with the position at 200 leaves 100 bytes, fewer than the 144 reserved, so the
    // record is refused.
    if (!stream.IsValid() || size - stream.GetPosition() < kReservedBytes) {
        return false;
    }
    out.id = record.id;
    out.title = record.title;
    out.bandName = record.bandName;
    for (int32_t i = 0; i < Song::kCreditCount; ++i) {
        out.credits[i] = record.credits[i];
    }
    out.difficultyLevel = record.difficultyLevel;
    return true;
}
