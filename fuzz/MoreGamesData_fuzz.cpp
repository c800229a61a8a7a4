// Reads arbitrary bytes as the more-games screen's data files (catalogue, string bank,
// texture pack and one picture, each led by its 16-bit length, the picture taking the rest),
// loads them as a session would, asks for every game's pictures, and unloads: every outcome
// must be a loaded screen or a clean data error, with every block back in the budget.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "crosspromo/App/EglPlatform.h"
#include "crosspromo/App/MoreGamesResources.h"
#include "crosspromo/Core/CoreEvents.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/OpenGLSupport/CoreTextures.h"

namespace {

struct Setup {
    moregames::EglPlatform platform;
    std::string folder;
    Setup() {
        char pattern[] = "/tmp/moregames_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made != nullptr ? made : "/tmp";
        platform.SetBundleFolder(folder);
        moregames::SetPlatform(&platform);
        // One context for the whole run: the textures and picture slots are made in it.
        if (platform.CreateContext().IsNull()) {
            std::fprintf(stderr, "no GL context\n");
            std::abort();
        }
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

void WritePart(const std::string& path, const uint8_t*& data, size_t& size, bool rest) {
    size_t n = size;
    if (!rest) {
        n = size >= 2 ? static_cast<size_t>(data[0] | (data[1] << 8)) : 0;
        const size_t taken = size >= 2 ? 2 : size;
        data += taken;
        size -= taken;
        n = n < size ? n : size;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, n, file);
        std::fclose(file);
    }
    data += n;
    size -= n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    Setup& setup = TheSetup();
    WritePart(setup.folder + "/mgtoc.dat", data, size, false);
    WritePart(setup.folder + "/mgstrbnken.dat", data, size, false);
    WritePart(setup.folder + "/mgtexture.dat", data, size, false);
    WritePart(setup.folder + "/mgimagez.dat", data, size, true);

    moregames::Core_InitHandler();
    moregames::Core_Rendering_Setup();
    if (moregames::MoreGames_LoadResources("", "en", 28)) {
        const uint32_t count = moregames::MoreGames_GetEntryCount();
        for (uint32_t i = 0; i < count && i < 8; ++i) {
            for (uint16_t kind = 0; kind < 3; ++kind) {
                moregames::MoreGames_LoadImageData(i, kind);
            }
        }
    }
    moregames::MoreGames_UnloadResources();
    moregames::Core_Rendering_Cleanup();
    moregames::Core_MemoryClose();
    if (moregames::Core_GetMemoryUsedAtClose() != 0) {
        std::abort(); // a block of the session was not given back
    }
    return 0;
}
