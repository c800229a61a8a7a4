// Feeds arbitrary bytes to the leaderboard reply decoders as the game-server client hands a
// reply on (one UTF-16 unit per received byte). The first byte chooses the board and the
// reply kind; the rest is the reply. Every item is also read as an object.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/String.h"
#include "game/DRXDecoder.h"
#include "game/LeaderboardResult.h"
#include "game/TWUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool friends = (data[0] & 1) != 0;
    const bool song = (data[0] & 2) != 0;
    std::vector<char16_t> units(data + 1, data + size);
    units.push_back(0);
    const String reply(units.data());

    LeaderboardResult store;
    store.playerScore = (data[0] & 4) != 0 ? 500 : 0;
    DRXDecoder decoder;
    decoder.Decode(reply, DRXDecoder::kPrimitive);
    const String me(u"me");
    if (song) {
        TWUtils::DecodeSongScoreLeaderResponse(decoder, friends, store, me);
    } else {
        TWUtils::DecodeOnlineFansLeaderResponse(decoder, friends, store, me);
    }
    // The same text read value by value, each token also as an object of "~" fields.
    DRXDecoder tokens;
    tokens.Decode(reply, DRXDecoder::kPrimitive);
    while (tokens.HasMoreTokens()) {
        DRXDecoder object;
        object.Decode(tokens.ReadObject(), DRXDecoder::kObject);
        while (object.HasMoreTokens()) {
            object.ReadByte();
            object.ReadBool();
        }
    }
    return 0;
}
