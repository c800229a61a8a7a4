// Feeds arbitrary bytes to the readers of the catalogue's files: the song record and the
// pack record, each given exactly the bytes there are (the record copied into a buffer of
// its size). An even first byte reads a song record, an odd one a pack record, whose
// accepted form is then written back and read again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/MemoryStream.h"
#include "songs/SongPack.h"
#include "songs/SongRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    std::vector<signed char> bytes(data + 1, data + size);
    const auto count = static_cast<int32_t>(bytes.size());
    if (data[0] % 2 == 0) {
        SongRecord record;
        SongRecord::Parse(bytes.empty() ? nullptr : bytes.data(), count, record);
        return 0;
    }
    MemoryStream in(bytes.data(), count);
    SongPack pack(1);
    pack.ReadRecord(in);
    for (int32_t i = 0; i < pack.GetSongCount(); ++i) {
        SongPack::IsSafeFileName(*pack.GetSong(i));
    }
    std::vector<signed char> out(static_cast<size_t>(pack.GetRecordSize()));
    MemoryStream write(out.data(), static_cast<int32_t>(out.size()));
    if (pack.WriteRecord(write)) {
        MemoryStream again(out.data(), static_cast<int32_t>(out.size()));
        SongPack back(2);
        back.ReadRecord(again);
    }
    return 0;
}
