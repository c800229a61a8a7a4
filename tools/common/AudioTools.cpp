/*
 * Turns sox synthesis recipes into mono 16-bit PCM and Ogg Vorbis bytes by running sox and oggenc
 * as child processes, and keeps encoded results in the cache folder under digests of their inputs.
 * SynthesiseOgg first looks in a cache keyed by the recipe, then calls Synthesise and EncodeOgg,
 * and EncodeOgg has its own cache keyed by the samples. Temporary files are named from the process
 * id and a counter shared by every caller, so calls running at the same time write to different
 * files. Each temporary file is removed once its run ends, whether or not the run succeeded.
 */
#include "tools/common/AudioTools.h"

#include <atomic>
#include <cstdio>
#include <sstream>
#include <unistd.h>

#include "tools/common/Subprocess.h"

namespace tools {

namespace {

// Shared by every AudioTools object in the process; fetch_add hands each call a different number.
std::atomic<int> gTemporaryCounter{0};

} // namespace

// Splits on any whitespace through stream extraction; blank text gives an empty vector.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// A program that is not found leaves its path empty; Synthesise and EncodeOgg check this on each
// call instead of failing here.
AudioTools::AudioTools(std::string cacheFolder)
    : mCache(std::move(cacheFolder)), mSox(FindProgram("sox")), mOggenc(FindProgram("oggenc")) {
    MakeFolders(mCache);
}

std::string AudioTools::TemporaryPath(const std::string& extension) const {
    return mCache + "/tmp-" + std::to_string(getpid()) + "-" +
           std::to_string(gTemporaryCounter.fetch_add(1)) + extension;
}

bool AudioTools::Synthesise(const std::string& recipe, int voices, std::vector<int16_t>& pcm,
                            std::string& error) const {
    if (mSox.empty()) {
        error = "sox is not installed (scripts/deps.sh installs it)";
        return false;
    }
    const std::string raw = TemporaryPath(".raw");
    // The first rate and channel pair describes the null input (one channel per voice); the second
    // describes the raw output: mono, 16-bit signed.
    const std::string rate = std::to_string(kSampleRate);
    // -R: the same noise and dither on every run; -D: no dither at all.
    std::vector<std::string> argv = {
        mSox, "-R", "-D", "-r", rate, "-c", std::to_string(voices), "-n", "-r",
        rate, "-c", "1",  "-b", "16", "-e", "signed-integer",       "-t", "raw",
        raw};
    for (const std::string& word : SplitWords(recipe)) {
        argv.push_back(word);
    }
    // "remix -" mixes every input channel into one, which the output's "-c 1" needs.
    if (voices > 1) {
        argv.push_back("remix");
        argv.push_back("-");
    }
    const RunResult run = RunProgram(argv);
    Bytes bytes;
    // The file is read only after a successful run, and it is removed in both cases.
    const bool read = run.ok && ReadFile(raw, bytes);
    std::remove(raw.c_str());
    if (!read) {
        error = "sox " + recipe + ": " + (run.ok ? "no output" : run.error);
        return false;
    }
    pcm = PcmSamples(bytes);
    return true;
}

bool AudioTools::EncodeOgg(const std::vector<int16_t>& pcm, int channels, int quality, Bytes& ogg,
                           std::string& error) const {
    if (mOggenc.empty()) {
        error = "oggenc is not installed (scripts/deps.sh installs vorbis-tools)";
        return false;
    }
    const Bytes raw = PcmBytes(pcm);
    // Channels and quality are part of the key, so the same samples at another quality get their
    // own entry.
    const std::string key =
        Digest(Digest(raw) + " ch" + std::to_string(channels) + " q" + std::to_string(quality));
    const std::string cached = mCache + "/" + key + ".ogg";
    // An empty cached file counts as a miss and is encoded again.
    if (ReadFile(cached, ogg) && !ogg.empty()) {
        return true;
    }
    const std::string input = TemporaryPath(".raw");
    const std::string output = TemporaryPath(".ogg");
    if (!WriteFile(input, raw)) {
        error = "cannot write " + input;
        return false;
    }
    // The stream's serial number comes from the samples' digest, not from the clock.
    const unsigned long serial = std::stoul(key.substr(0, 7), nullptr, 16);
    const RunResult run =
        RunProgram({mOggenc, "-Q", "-r", "-B", "16", "-C", std::to_string(channels), "-R",
                    std::to_string(kSampleRate), "-q", std::to_string(quality), "-s",
                    std::to_string(serial), "-o", output, input});
    std::remove(input.c_str());
    const bool read = run.ok && ReadFile(output, ogg) && !ogg.empty();
    std::remove(output.c_str());
    if (!read) {
        error = "oggenc: " + (run.ok ? std::string("no output") : run.error);
        return false;
    }
    // Failing to write the cache is ignored; the encoded bytes are still returned.
    WriteFile(cached, ogg);
    return true;
}

bool AudioTools::SynthesiseOgg(const std::string& recipe, int voices, Bytes& ogg,
                               std::string& error) const {
    const std::string cached =
        mCache + "/" + Digest("sox " + std::to_string(voices) + " " + recipe) + ".ogg";
    if (ReadFile(cached, ogg) && !ogg.empty()) {
        return true;
    }
    std::vector<int16_t> pcm;
    // Mono at oggenc quality 3; an error from either step is passed back in `error`.
    if (!Synthesise(recipe, voices, pcm, error) || !EncodeOgg(pcm, 1, 3, ogg, error)) {
        return false;
    }
    WriteFile(cached, ogg);
    return true;
}

} // namespace tools
