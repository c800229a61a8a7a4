#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/Files.h"

// The build's audio steps: sox synthesis and Ogg Vorbis encoding at 22050 Hz with oggenc.
// Every result is kept in a cache folder under the digest of its inputs, so a second build
// (and the next one after an unrelated change) takes it from there. Encoding uses a serial
// number derived from the samples, so the same samples always give the same bytes.
//
// Safe to call from several threads at once: each call works in its own temporary files.
namespace tools {

constexpr int kSampleRate = 22050;

class AudioTools {
public:
    explicit AudioTools(std::string cacheFolder);

    bool HasSox() const { return !mSox.empty(); }
    bool HasOggenc() const { return !mOggenc.empty(); }

    // Mono 16-bit PCM of a sox synthesis recipe: the effects after "sox -n <output>", e.g.
    // "synth 0.2 sine 880 fade 0 0.2 0.1". With several voices the synth effect makes one
    // channel per voice ("synth 1 sine 220 sine 330" with 2 voices), mixed down to one.
    bool Synthesise(const std::string& recipe, int voices, std::vector<int16_t>& pcm,
                    std::string& error) const;
    // Ogg Vorbis of 16-bit PCM at 22050 Hz, at an oggenc quality (-1 .. 10).
    bool EncodeOgg(const std::vector<int16_t>& pcm, int channels, int quality, Bytes& ogg,
                   std::string& error) const;
    // Synthesise and encode (mono), cached by the recipe.
    bool SynthesiseOgg(const std::string& recipe, int voices, Bytes& ogg, std::string& error) const;

    const std::string& CacheFolder() const { return mCache; }
    // A fresh temporary file name in the cache folder with the given extension.
    std::string TemporaryPath(const std::string& extension) const;

private:
    std::string mCache;
    std::string mSox;
    std::string mOggenc;
};

// Splits a recipe at spaces (no quoting).
std::vector<std::string> SplitWords(const std::string& text);

} // namespace tools
