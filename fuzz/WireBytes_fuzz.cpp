// Feeds arbitrary bytes to every reader of the game's wire forms: the score record, the
// song bit set and a chain of typed reads driven by the input itself. The readers are given
// the exact end of the data, so any read past it is caught.
#include <cstddef>
#include <cstdint>

#include "framework/String.h"
#include "game/BitArray.h"
#include "songs/TWScore.h"
#include "songs/wire/WireBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto* bytes = reinterpret_cast<const int8_t*>(data);
    const int end = static_cast<int>(size);

    TWScore score;
    score.Read(bytes, 0, end);
    score.Read(bytes, 1, end);
    BitArray songs(256);
    songs.Read(bytes, 0, end);
    BitArray odd(13);
    odd.Read(bytes, 2, end);

    // Each step reads a kind byte, then a value of that kind, until a read fails.
    int pos = 0;
    while (pos >= 0 && pos < end) {
        int8_t kind = 0;
        pos = WireBytes::ReadByte(bytes, pos, end, kind);
        switch (static_cast<uint8_t>(kind) % 6) {
        case 0: {
            int16_t value = 0;
            pos = WireBytes::ReadShort(bytes, pos, end, value);
            break;
        }
        case 1: {
            int32_t value = 0;
            pos = WireBytes::ReadLong(bytes, pos, end, value);
            break;
        }
        case 2: {
            bool value = false;
            pos = WireBytes::ReadBool(bytes, pos, end, value);
            break;
        }
        case 3: {
            String text;
            pos = WireBytes::ReadString(bytes, pos, end, text);
            // What was read writes back to at most its own field size.
            int8_t out[2 * 255 + 3];
            WireBytes::WriteString(out, 0, text);
            break;
        }
        case 4: {
            int8_t block[64];
            pos = WireBytes::ReadData(bytes, pos, end, block, static_cast<uint8_t>(kind) % 65);
            break;
        }
        default:
            pos = score.Read(bytes, pos, end);
            break;
        }
    }
    return 0;
}
