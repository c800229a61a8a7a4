// Feeds arbitrary bytes to the game server's reply readers as the request engine delivers
// them (one unit per byte, the text ending at its first 0 byte): classifies the reply, reads
// its header fields and walks its typed values, decoding list elements and strings again
// as objects and songs.
#include "framework/StringUtils.h"
#include "game/DRXDecoder.h"
#include "online/DRXDataResponse.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void ReadElement(const String& element) {
    DRXDecoder object;
    object.Decode(element, DRXDecoder::kObject);
    for (int i = 0; i < 4; ++i) {
        DRXDecoder song;
        song.Decode(object.ReadString(), DRXDecoder::kSongTitleBand);
        song.ReadString();
        song.ReadString();
        object.ReadInt();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t count = static_cast<int32_t>(std::min<size_t>(size, 1 << 20));
    const String reply =
        StringUtils::CreateFromANSIString(reinterpret_cast<const signed char*>(data), count, 0);
    const DRXDataResponse response(reply);
    response.IsVoid();
    response.IsError();
    response.IsErrorExternal();
    response.GetMsgId();
    response.GetMethodName();
    response.GetErrorId();
    response.GetErrorMsg();

    DRXDecoder decoder;
    decoder.Decode(response.GetParams(), DRXDecoder::kPrimitive);
    // No text holds more values than it has bytes.
    for (size_t step = 0; step <= std::min<size_t>(size, 2048); ++step) {
        switch (decoder.GetNextType()) {
        case DRX::kString:
            ReadElement(decoder.ReadString());
            break;
        case DRX::kByte:
            decoder.ReadByte();
            break;
        case DRX::kInteger:
            decoder.ReadInt();
            break;
        case DRX::kBoolean:
            decoder.ReadBool();
            break;
        case DRX::kArray: {
            decoder.GetNextType();
            const int32_t elements = decoder.ReadInt();
            for (int32_t i = 0; i < std::min(elements, 256); ++i) {
                ReadElement(decoder.ReadObject());
            }
            break;
        }
        default:
            decoder.ReadString();
            break;
        }
    }
    return 0;
}
