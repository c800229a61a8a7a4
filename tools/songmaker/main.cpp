// The song maker: composes the built-in songs (content/songs) and writes their song records,
// charts and audio streams into the bundle folder.
//
//   songmaker --out <bundle folder> --cache <cache folder>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/Files.h"
#include "tools/common/Parallel.h"
#include "tools/songmaker/SongBuilder.h"

int main(int argc, char** argv) {
    std::string out;
    std::string cache;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        } else if (std::strcmp(argv[i], "--cache") == 0) {
            cache = argv[i + 1];
        }
    }
    if (out.empty() || cache.empty()) {
        std::fprintf(stderr, "usage: songmaker --out DIR --cache DIR\n");
        return 2;
    }
    if (!tools::MakeFolders(out)) {
        std::fprintf(stderr, "songmaker: cannot create %s\n", out.c_str());
        return 1;
    }
    const songs::SongBuildResult result =
        songs::BuildSongs(songs::AllSongPlans(), out, cache, tools::BuildThreads());
    for (const std::string& e : result.errors) {
        std::fprintf(stderr, "songmaker: %s\n", e.c_str());
    }
    if (!result.errors.empty()) {
        return 1;
    }
    std::printf("songmaker: %zu files, rendered with %s\n", result.files.size(),
                result.usedFluidsynth ? "fluidsynth" : "the built-in synthesiser");
    return 0;
}
