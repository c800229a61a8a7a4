// Feeds arbitrary bytes to a sound's Ogg stream as a package's streamed sound holds them (in
// memory, in a block of exactly their size): the walk over the pages that finds where the
// stream ends, the decoder's open over the source that ends there, a few fills, a seek into
// the middle and a rewind, as a song's stream is played. The same walk is also made in the
// smallest slices, as a song's loading makes it, and must come to the same end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/MixerOggSound.h"
#include "audio/OggBlob.h"
#include "audio/SoundDataSource.h"
#include "framework/CircularBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<signed char> bytes(data, data + size);
    OggBlob lent;
    lent.SetDataPtr(static_cast<int32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data());
    VnSoundDataSource sliced(&lent);
    int slices = 0;
    while (sliced.SearchStreamEnd(1) == VnSoundDataSource::EndSearch::kMore) {
        if (++slices > static_cast<int>(size / VnSoundDataSource::kWalkBlock) + 2) {
            std::abort(); // each slice reads a block: the walk must have ended by now
        }
    }
    auto* imp = new MixerOGGSoundImp;
    imp->SetIsStreamed(true);
    imp->SetIsFromFile(false);
    imp->GetDataBlob()->SetDataPtr(static_cast<int32_t>(bytes.size()),
                                   bytes.empty() ? nullptr : bytes.data());
    imp->SetDataSource(new VnSoundDataSource(imp->GetDataBlob()));
    imp->StreamLock();
    if (imp->GetDataSource()->GetStreamEnd() != sliced.GetStreamEnd()) {
        std::abort();
    }
    if (imp->GetRing() != nullptr) {
        signed char sink[4608];
        for (int i = 0; i < 4 && !imp->IsEndReached(); ++i) {
            imp->GetRing()->Get(sink, 0, imp->GetRing()->GetAvailable());
            imp->DecodeNextBuffer(false, false);
        }
        int64_t const rate = imp->GetSampleRate() > 0 ? imp->GetSampleRate() : 1;
        imp->SetPositionTo(static_cast<int>(int64_t{imp->GetSampleFrames()} / 2 * 1000 / rate));
        imp->RequestRestart();
        imp->DecodeNextBuffer(false, true);
        imp->GetPositionInMS();
    }
    delete imp;
    return 0;
}
