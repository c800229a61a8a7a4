/*
 * Serialization and a new data blob both end in Lock, which prepares the sound. The format word's
 * bit fields give the rate, channel count and sample size.
 */
#include "audio/PCMSound.h"

#include "framework/Package.h"

bool PCMSoundImp::ReadFlags(Package& package) {
    signed char flags[3] = {};
    package.SerializeBytes(flags, 3);
    if (package.IsReadFailing()) {
        package.FailLoad();
        return false;
    }
    mStreamed = flags[0] != 0;
    mFromFile = flags[1] != 0;
    mReserved = flags[2];
    return true;
}

void PCMSoundImp::OnSerialize(Package& package) {
    if (!ReadFlags(package) || !ReadFileName(package)) {
        return;
    }
    Lock();
}

void PCMSoundImp::SetDataBlob(OggBlob* blob) {
    BaseSoundImp::SetDataBlob(blob);
    Lock();
}

uint32_t PCMSoundImp::GetSampleRate() const {
    // Bits 0-1 index the rate table, bits 2-3 mean stereo when they hold 1, and bits 4-5 mean
    // 16-bit when they hold 1. For example, format 0x16 gives 44100 Hz, stereo, 16-bit.
    static constexpr uint32_t kRates[4] = {11025, 22050, 44100, 8000};
    return kRates[mFormat & 3];
}

int PCMSoundImp::GetChannelCount() const {
    return ((mFormat >> 2) & 3) == 1 ? 2 : 1;
}

int PCMSoundImp::GetBitsPerSample() const {
    return ((mFormat >> 4) & 3) == 1 ? 16 : 8;
}

uint32_t PCMSoundImp::GetSize() const {
    // Multiplies in 64 bits: 1000 stereo 16-bit frames give 16 x 1000 x 2 / 8 = 4000 bytes.
    uint64_t const bits = static_cast<uint64_t>(GetBitsPerSample()) * mSampleFrames *
                          static_cast<uint64_t>(GetChannelCount());
    return static_cast<uint32_t>(bits / 8);
}
