// The bundle builder: writes the game library "gamelib.rlb" of the game's bundle from the
// package descriptions linked into it (content/packages).
//
//   bundlebuilder --out <bundle folder> --cache <cache folder> [--fonts <folder>]
//                 [--manifest <file>]

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bundle/BuildEnvironment.h"
#include "tools/bundle/BundleWriter.h"
#include "tools/common/AudioTools.h"
#include "tools/common/Files.h"
#include "tools/common/Parallel.h"

namespace {

// Formats an id in lowercase hex with a 0x prefix, for example 255 gives "0xff"; the longest
// 32-bit value, "0xffffffff", needs 11 bytes, so 16 is enough.
std::string Hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", id);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string cache;
    std::string manifest;
    // Reads options in pairs; a last option with no value is skipped, and an unknown option is
    // skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        } else if (std::strcmp(argv[i], "--cache") == 0) {
            cache = argv[i + 1];
        } else if (std::strcmp(argv[i], "--fonts") == 0) {
            // Goes straight into the shared build environment, before any package is built.
            bundle::Environment().fontFolder = argv[i + 1];
        } else if (std::strcmp(argv[i], "--manifest") == 0) {
            manifest = argv[i + 1];
        }
    }
    // Exit code 2 means a usage error; build and write failures return 1.
    if (out.empty() || cache.empty()) {
        std::fprintf(stderr, "usage: bundlebuilder --out DIR --cache DIR [--fonts DIR] "
                             "[--manifest FILE]\n");
        return 2;
    }
    if (!tools::MakeFolders(out)) {
        std::fprintf(stderr, "bundlebuilder: cannot create %s\n", out.c_str());
        return 1;
    }
    // The environment keeps only a pointer, so `audio` must stay alive until WriteLibrary returns.
    const tools::AudioTools audio(cache);
    bundle::Environment().audio = &audio;

    const bundle::LibraryResult result =
        bundle::WriteLibrary(bundle::AllPackages(), tools::BuildThreads());
    // Every error is printed, so one run reports them all, and no library is written when there
    // are any.
    for (const std::string& e : result.errors) {
        std::fprintf(stderr, "bundlebuilder: %s\n", e.c_str());
    }
    if (!result.errors.empty()) {
        return 1;
    }
    if (!tools::WriteFile(out + "/gamelib.rlb", result.library)) {
        std::fprintf(stderr, "bundlebuilder: cannot write %s/gamelib.rlb\n", out.c_str());
        return 1;
    }
    // One line per written package; the language column is "-" for a package without a language
    // variant. A failed write of the manifest is not reported.
    if (!manifest.empty()) {
        std::string text = "# library entry, package, id, language, bytes\n";
        for (const bundle::WrittenPackage& p : result.packages) {
            text += std::to_string(p.libraryEntry) + " " + p.name + " " + Hex(p.id) + " " +
                    (p.languageVariant ? bundle::LanguageCode(p.language) : "-") + " " +
                    std::to_string(p.bytes.size()) + "\n";
        }
        tools::WriteFile(manifest, text);
    }
    std::printf("bundlebuilder: gamelib.rlb, %zu packages described, %zu bytes\n",
                result.packages.size(), result.library.size());
    return 0;
}
