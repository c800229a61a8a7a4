#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/packwriter/PackageWriter.h"

// Package form of a Sound (type 83), as audio/Sound reads it: a kind word, the streamed,
// from-file and reserved bytes, then the data or the file name. Only the Ogg Vorbis kind (12)
// is written: a PCM record carries no samples and would play silence.
namespace packwriter {

constexpr int kSoundType = 83;

// An Ogg Vorbis sound carried in the package: length and bytes. Decoded whole at load when
// not streamed, streamed from the package's copy otherwise.
void WriteEmbeddedOggSound(PackageWriter& w, const std::vector<uint8_t>& ogg, bool streamed);
// An Ogg Vorbis sound streamed from a file of the bundle folder, named relative to it (the
// name's String form: a count with the terminating 0 unit, then the units; not kept in the
// package buffer).
void WriteOggFileSound(PackageWriter& w, const std::u16string& fileName);

} // namespace packwriter
