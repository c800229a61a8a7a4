#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/AudioTools.h"
#include "tools/songmaker/Song.h"

// Renders the audio of one part of a song, mono 16-bit at 22050 Hz: through fluidsynth with a
// General MIDI sound font when both are installed, otherwise with a small built-in synthesiser
// (plucked and bowed tones, drum hits of noise and falling sines). Renders are kept in the
// audio tools' cache folder under the digest of their inputs.
namespace songs {

struct RenderSettings {
    std::string fluidsynth; // program path; empty: the built-in synthesiser
    std::string soundFont;  // .sf2 path
    const tools::AudioTools* audio = nullptr;
};

// The fluidsynth program and a General MIDI sound font of the system, where installed.
RenderSettings FindRenderer(const tools::AudioTools& audio);

// The General MIDI file that sounds one part (guitar, bass, drums, vocals with its claps,
// keys), with the song's tempo map.
std::vector<uint8_t> PartMidi(const Song& song, Part part);

// `samples` frames of the part.
bool RenderPart(const Song& song, Part part, const RenderSettings& settings, size_t samples,
                std::vector<int16_t>& pcm, std::string& error);

// The built-in synthesiser's rendering of a part.
std::vector<int16_t> SynthesisePart(const Song& song, Part part, size_t samples);

} // namespace songs
