/*
 * Turns one part of a song into mono 16-bit samples. FindRenderer picks fluidsynth and a sound
 * font once. RenderPart then builds the part's MIDI with PartMidi and looks for a cached render
 * keyed by that MIDI, the renderer and the length. Without one, it renders through fluidsynth or
 * through SynthesisePart, which mixes AddTone and AddDrum into a float buffer. Each fresh render
 * is written back to the cache folder.
 */
#include "tools/songmaker/StemRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "tools/common/Subprocess.h"
#include "tools/songmaker/MidiWriter.h"

namespace songs {

namespace {

// Channel 9 counting from zero is the General MIDI percussion channel, which plays drum keys
// rather than a program.
constexpr int kDrumChannel = 9;
constexpr double kPi = 3.14159265358979323846;

struct Voice {
    int channel;
    int program; // General MIDI program, 0-based
};

// Each playable part gets its own channel; any other part falls back to the electric piano on
// channel 4.
Voice VoiceOf(Part part) {
    switch (part) {
    case kGuitar:
        return {0, 29}; // overdriven guitar
    case kBass:
        return {1, 33}; // fingered electric bass
    case kDrums:
        return {kDrumChannel, 0};
    case kVocals:
        return {3, 53}; // voice oohs
    default:
        return {4, 4}; // electric piano
    }
}

// Returns the size in bytes, or -1 when stat fails, so callers can test "> 0" for a present,
// non-empty file.
int64_t FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// A deterministic noise source for the drums.
class Noise {
public:
    // Takes a linear congruential step modulo 2^32, relying on uint32 wraparound. The top 24 bits
    // divided by 2^23 lie in [0, 2), so the result is in [-1, 1). Each Noise starts from a fixed
    // state and gives the same sequence, which keeps renders repeatable.
    float Next() {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<float>(mState >> 8) / 8388608.0f - 1.0f;
    }

private:
    uint32_t mState = 22050;
};

// Equal temperament from MIDI pitch: 69 gives 440 Hz, 81 gives 880 Hz and 57 gives 220 Hz.
double Frequency(int pitch) {
    return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

void AddTone(std::vector<float>& out, size_t start, double seconds, double frequency, float level,
             Part part) {
    // The tone runs 0.15 s past the note's length for the release. The loop also stops at the end
    // of the buffer, so a late note is cut short rather than written out of range.
    const size_t length = static_cast<size_t>((seconds + 0.15) * tools::kSampleRate);
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / tools::kSampleRate;
        // The phase is the fraction of the current cycle, from 0 to 1, shared by the saw, square
        // and triangle shapes.
        const double phase = std::fmod(frequency * t, 1.0);
        double wave = 0.0;
        double envelope = 0.0;
        switch (part) {
        case kGuitar: // a bright saw, plucked
            wave = 2.0 * phase - 1.0;
            envelope = std::exp(-3.0 * t);
            break;
        case kBass: // a soft square, plucked
            wave = phase < 0.5 ? 0.8 : -0.8;
            envelope = std::exp(-4.0 * t);
            break;
        case kVocals: // a sine with its octave and a gentle vibrato
            wave = std::sin(2 * kPi * frequency * t + 0.3 * std::sin(2 * kPi * 5.5 * t)) +
                   0.3 * std::sin(4 * kPi * frequency * t);
            // Rises linearly over 20 ms, then holds full level until the release.
            envelope = std::min(1.0, t / 0.02);
            break;
        default: // keys: a triangle
            wave = 4.0 * std::fabs(phase - 0.5) - 1.0;
            envelope = std::exp(-1.5 * t);
            break;
        }
        // Notes end with a short release after their length.
        if (t > seconds) {
            // Fades linearly from the envelope's value to zero over the 0.15 s added to the
            // length.
            envelope *= std::max(0.0, 1.0 - (t - seconds) / 0.15);
        }
        // Adds into the mix so overlapping notes sum; clipping is handled once, in the integer
        // conversion.
        out[start + i] += static_cast<float>(level * envelope * wave);
    }
}

void AddDrum(std::vector<float>& out, size_t start, int key, float level, Noise& noise) {
    const bool kick = key == 36;
    const bool tom = key == 45 || key == 47 || key == 48 || key == 50;
    const bool cymbal = key == 42 || key == 46 || key == 49 || key == 51;
    // The decay rate sets the hit's length. The envelope exp(-decay*t) reaches e^-5, about 0.7%,
    // at 5/decay seconds, where the loop stops. A kick (18) therefore lasts about 0.28 s and key
    // 49 (3) about 1.7 s.
    const double decay = kick ? 18.0 : tom ? 12.0 : key == 49 ? 3.0 : key == 42 ? 40.0 : 20.0;
    const size_t length = static_cast<size_t>(5.0 / decay * tools::kSampleRate);
    double phase = 0.0;
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / tools::kSampleRate;
        const double envelope = std::exp(-decay * t);
        double wave = 0.0;
        if (kick || tom) {
            // The pitch starts at three times its base and falls toward it with exp(-30t). The
            // kick's base is 50 Hz and a tom's is 110 Hz plus 10 per key above 45, so key 50
            // starts at 480 Hz and settles at 160 Hz.
            const double f =
                (kick ? 50.0 : 110.0 + 10 * (key - 45)) * (1.0 + 2.0 * std::exp(-30 * t));
            // The phase is accumulated per sample rather than taken as f*t, because f changes over
            // time.
            phase += f / tools::kSampleRate;
            wave = std::sin(2 * kPi * phase);
        } else if (cymbal) {
            wave = 0.6 * noise.Next();
        } else { // snare, clap, side stick
            phase += 190.0 / tools::kSampleRate;
            wave = 0.6 * noise.Next() + 0.4 * std::sin(2 * kPi * phase);
        }
        out[start + i] += static_cast<float>(level * envelope * wave);
    }
}

} // namespace

RenderSettings FindRenderer(const tools::AudioTools& audio) {
    RenderSettings settings;
    settings.audio = &audio;
    settings.fluidsynth = tools::FindProgram("fluidsynth");
    for (const char* font :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
          "/usr/share/sounds/sf2/default-GM.sf2"}) {
        // Takes the first listed sound font that exists with a non-zero size. Without one,
        // fluidsynth is cleared so RenderPart uses the built-in synthesiser.
        if (FileSize(font) > 0) {
            settings.soundFont = font;
            break;
        }
    }
    if (settings.soundFont.empty()) {
        settings.fluidsynth.clear();
    }
    return settings;
}

std::vector<uint8_t> PartMidi(const Song& song, Part part) {
    MidiWriter midi(song.ticksPerQuarter);
    for (const TempoChange& t : song.tempos) {
        midi.Tempo(t.tick, t.bpm);
    }
    midi.TimeSignature(0, song.beatsPerBar, song.beatUnit);
    const Voice voice = VoiceOf(part);
    if (voice.channel != kDrumChannel) {
        midi.ProgramChange(0, voice.channel, voice.program);
    }
    for (const Note& n : song.parts[part]) {
        // Claps in any part go to the drum channel so they sound as percussion, with the note's
        // pitch as the drum key.
        const int channel = n.clap ? kDrumChannel : voice.channel;
        midi.Note(n.tick, n.length, channel, n.pitch, n.velocity);
    }
    return midi.Finish(song.endTick);
}

std::vector<int16_t> SynthesisePart(const Song& song, Part part, size_t samples) {
    std::vector<float> mix(samples, 0.0f);
    Noise noise;
    for (const Note& n : song.parts[part]) {
        // Seconds converts the tick through the song's tempos; the start is rounded to the nearest
        // sample.
        const auto start =
            static_cast<size_t>(std::lround(song.Seconds(n.tick) * tools::kSampleRate));
        // Velocity 127 gives 0.25 and 64 about 0.126; drum hits are 1.6 times louder, 0.4 at full
        // velocity.
        const float level = 0.25f * n.velocity / 127.0f;
        // Claps use the drum synthesis even outside the drum part, matching the routing in
        // PartMidi.
        if (part == kDrums || n.clap) {
            AddDrum(mix, start, n.pitch, 1.6f * level, noise);
        } else {
            // The length is the difference of two times, so a tempo change inside the note is
            // respected.
            const double seconds = song.Seconds(n.tick + n.length) - song.Seconds(n.tick);
            AddTone(mix, start, seconds, Frequency(n.pitch), level, part);
        }
    }
    std::vector<int16_t> pcm(samples);
    for (size_t i = 0; i < samples; ++i) {
        // Clamping before the cast keeps summed voices beyond full scale from overflowing int16; a
        // mix value of 1.2 becomes 32767.
        pcm[i] = static_cast<int16_t>(std::clamp(mix[i] * 32767.0f, -32768.0f, 32767.0f));
    }
    return pcm;
}

bool RenderPart(const Song& song, Part part, const RenderSettings& settings, size_t samples,
                std::vector<int16_t>& pcm, std::string& error) {
    const std::vector<uint8_t> midi = PartMidi(song, part);
    const tools::AudioTools& audio = *settings.audio;
    const bool fluid = !settings.fluidsynth.empty();
    // The key is a digest of the MIDI digest, the renderer (sound font path and byte size, or a
    // fixed label for the built-in synthesiser) and the sample count. A change to the notes, font
    // or length therefore makes a new entry.
    const std::string key = tools::Digest(
        tools::Digest(tools::Bytes(midi.begin(), midi.end())) + " " +
        (fluid ? settings.soundFont + " " + std::to_string(FileSize(settings.soundFont))
               : std::string("built-in synthesiser 1")) +
        " " + std::to_string(samples));
    const std::string cached = audio.CacheFolder() + "/" + key + ".pcm";
    tools::Bytes bytes;
    // A cached file is used only when it holds exactly two bytes per sample; a file of any other
    // size is rendered again.
    if (tools::ReadFile(cached, bytes) && bytes.size() == samples * 2) {
        pcm = tools::PcmSamples(bytes);
        return true;
    }
    if (!fluid) {
        pcm = SynthesisePart(song, part, samples);
    } else {
        const std::string midiPath = audio.TemporaryPath(".mid");
        const std::string rawPath = audio.TemporaryPath(".raw");
        tools::WriteFile(midiPath, tools::Bytes(midi.begin(), midi.end()));
        // One core, no chorus or reverb: the render depends only on the notes.
        const tools::RunResult run = tools::RunProgram({settings.fluidsynth,
                                                        "-n",
                                                        "-i",
                                                        "-q",
                                                        "-r",
                                                        std::to_string(tools::kSampleRate),
                                                        "-g",
                                                        "0.6",
                                                        "-o",
                                                        "synth.cpu-cores=1",
                                                        "-o",
                                                        "synth.reverb.active=0",
                                                        "-o",
                                                        "synth.chorus.active=0",
                                                        "-F",
                                                        rawPath,
                                                        "-T",
                                                        "raw",
                                                        "-O",
                                                        "s16",
                                                        "-E",
                                                        "little",
                                                        settings.soundFont,
                                                        midiPath});
        std::remove(midiPath.c_str());
        tools::Bytes stereo;
        // The output is read only when fluidsynth ran, and both temporary files are removed
        // whether it succeeded or not.
        const bool read = run.ok && tools::ReadFile(rawPath, stereo);
        std::remove(rawPath.c_str());
        if (!read) {
            // On failure pcm is left untouched and nothing is cached.
            error = std::string("fluidsynth: ") + (run.ok ? "no output" : run.error);
            return false;
        }
        // Stereo to mono, cut or padded with silence to the song's length.
        const std::vector<int16_t> frames = tools::PcmSamples(stereo);
        pcm.assign(samples, 0);
        for (size_t i = 0; i < samples && 2 * i + 1 < frames.size(); ++i) {
            // Frames interleave left and right. The two int16 values promote to int before the
            // sum, so averaging cannot overflow. Frames beyond `samples` are ignored.
            pcm[i] = static_cast<int16_t>((frames[2 * i] + frames[2 * i + 1]) / 2);
        }
    }
    // Both render paths reach here, so a later call with the same inputs reads the cache instead.
    tools::WriteFile(cached, tools::PcmBytes(pcm));
    return true;
}

} // namespace songs
