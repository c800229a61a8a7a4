/*
 * Helpers for the audio tests. They find the Ogg fixtures beside the running test program, read
 * them as raw bytes, and decode them with the library's own file opener to get reference samples.
 * They also build mixer sounds, either streamed from the file or held whole in memory. Drain and
 * Slice turn ring contents and reference ranges into sample vectors that the tests can compare.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <tremor/ivorbisfile.h>

#include "audio/AudioConstants.h"
#include "audio/MixerOggSound.h"
#include "audio/OggBlob.h"
#include "audio/Sound.h"
#include "audio/SoundDataSource.h"
#include "framework/CircularBuffer.h"
#include "framework/String.h"

// The Ogg fixtures are generated at build time beside the test programs.
inline std::string FixturePath(char const* name) {
    char exe[4096] = {};
    // readlink writes no terminator, so one byte is kept spare and the returned length n is used;
    // on failure n is -1 and the path stays empty.
    ssize_t const n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string dir(exe, n > 0 ? static_cast<size_t>(n) : 0);
    // With no slash in the path, npos makes substr keep the whole string.
    dir = dir.substr(0, dir.find_last_of('/'));
    return dir + "/audio-fixtures/" + name;
}

inline String ToString(std::string const& s) {
    return String::DecodeUTF8(s.c_str());
}

inline std::vector<signed char> ReadAll(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<signed char>(std::istreambuf_iterator<char>(in), {});
}

// The whole file decoded straight with the library's own file opener.
inline std::vector<int16_t> ReferenceDecode(std::string const& path, int* channels = nullptr) {
    std::vector<int16_t> pcm;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return pcm;
    }
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) != 0) {
        std::fclose(f);
        return pcm;
    }
    if (channels != nullptr) {
        *channels = ov_info(&vf, -1)->channels;
    }
    char buf[4096];
    int section = 0;
    for (;;) {
        // ov_read returns a byte count of 16-bit samples, 0 at the end or negative on error;
        // either ends the loop, so a decode error cuts the reference short.
        long const got = ov_read(&vf, buf, sizeof(buf), &section);
        if (got <= 0) {
            break;
        }
        auto const* s = reinterpret_cast<int16_t const*>(buf);
        pcm.insert(pcm.end(), s, s + got / 2);
    }
    ov_clear(&vf); // closes the file
    return pcm;
}

// A sound streamed from a file, built as the song manager builds one.
inline MixerOGGSoundImp* NewStreamedFileSound(std::string const& path) {
    auto* imp = new MixerOGGSoundImp;
    imp->SetFileName(ToString(path));
    imp->SetIsStreamed(true);
    imp->SetIsFromFile(true);
    imp->SetDataSource(new VnSoundDataSource(ToString(path)));
    imp->StreamLock();
    return imp;
}

// A sound held in memory and decoded whole.
inline MixerOGGSoundImp* NewWholeSound(std::string const& path) {
    auto* imp = new MixerOGGSoundImp;
    std::vector<signed char> bytes = ReadAll(path);
    // The bytes are copied into a heap array because the local vector is destroyed on return.
    auto* data = new signed char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), data);
    imp->GetDataBlob()->SetData(static_cast<int32_t>(bytes.size()), data);
    imp->SetIsStreamed(false);
    imp->SetIsFromFile(false);
    imp->SetDataSource(new VnSoundDataSource(imp->GetDataBlob()));
    imp->Lock();
    return imp;
}

// Everything the ring holds, taken out as samples.
inline std::vector<int16_t> Drain(VnCircularBuffer* ring) {
    // GetAvailable counts bytes, so an odd trailing byte stays in the ring: 7 available gives 3
    // samples, and 6 bytes are taken.
    std::vector<int16_t> out(static_cast<size_t>(ring->GetAvailable() / 2));
    ring->Get(reinterpret_cast<signed char*>(out.data()), 0, static_cast<int>(out.size() * 2));
    return out;
}

inline std::vector<int16_t> Slice(std::vector<int16_t> const& v, size_t from, size_t count) {
    // Out-of-range requests shrink instead of failing: from 10, count 5 on 12 samples yields the
    // last 2.
    from = std::min(from, v.size());
    count = std::min(count, v.size() - from);
    return std::vector<int16_t>(v.begin() + static_cast<long>(from),
                                v.begin() + static_cast<long>(from + count));
}
