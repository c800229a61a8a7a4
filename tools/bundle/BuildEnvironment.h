#pragma once

#include <string>

#include "tools/common/AudioTools.h"

// What the objects of the content need from the machine while they are written: the folder
// of the TrueType faces and the audio tools with their cache. Set once by the builder (or a
// test) before packages are written.
namespace bundle {

struct BuildEnvironment {
    std::string fontFolder = "/usr/share/fonts/truetype/dejavu";
    const tools::AudioTools* audio = nullptr;
};

BuildEnvironment& Environment();

} // namespace bundle
