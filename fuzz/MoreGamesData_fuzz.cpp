// Reads arbitrary bytes as the more-games screen's data files (catalogue, string bank,
// texture pack and one picture, each led by its 16-bit length, the picture taking the rest),
// loads them as a session would, asks for every game's pictures, and unloads: every outcome
// must be a loaded screen or a clean data error, with every block back in the budget.
//
// What a session makes the same for every input is made once per process: the GL context,
// the rendering state with its white texture, and the picture slots (about 1 MB of budget
// blocks and six 256 x 256 textures), made by a first load with no data files and kept from
// one run to the next, each run's load taking them afresh as its new slots. The budget stays
// open for the whole process with the slots' blocks on top of a session's budget, so a run
// has a session's room; after each unload it must hold exactly what it held before the run.
#include "fuzz/FuzzScratch.h"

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

using namespace moregames;

// What the kept slots take from the budget: the six picture slots in one block and the
// button-picture slot in another.
constexpr uint32_t kSlotBudgetBytes = (kFrontSlots + 1) * sizeof(MoreGames_ImageSlot) +
                                      sizeof(MoreGames_ImageSlot) + 2 * Core_MemoryMgr::kHeaderSize;

struct Setup {
    FuzzScratchFolder folder{"moregames_fuzz"};
    const std::string catalogue = folder.Path() + "/mgtoc.dat";
    const std::string bank = folder.Path() + "/mgstrbnken.dat";
    const std::string pack = folder.Path() + "/mgtexture.dat";
    const std::string picture = folder.Path() + "/mgimagez.dat";
    EglPlatform platform;
    uint32_t keptBytes = 0; // the budget's use between runs

    Setup() {
        platform.SetBundleFolder(folder.Path());
        SetPlatform(&platform);
        // One context for the whole run: the textures and picture slots are made in it.
        if (platform.CreateContext().IsNull()) {
            std::fprintf(stderr, "no GL context\n");
            std::abort();
        }
        Core_InitHandler();
        Core_MemoryInit(kCoreMemoryBudget + kSlotBudgetBytes);
        MoreGames_Resources_KeepSlots(true);
        Core_Rendering_Setup();
        // The folder is still empty: the catalogue becomes one empty game, no texture pack
        // loads, and the slots are made.
        const bool loaded = MoreGames_LoadResources("", "en", 28);
        MoreGames_UnloadResources();
        Core_Textures_Cleanup();
        keptBytes = Core_GetMemoryMgr()->GetUsed();
        if (!loaded || MoreGames_GetButtonSlot() == nullptr ||
            MoreGames_GetImageInfo(0, 0) == nullptr || keptBytes < kSlotBudgetBytes) {
            std::fprintf(stderr, "the picture slots could not be made\n");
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
    FuzzWriteFile(path, data, n);
    data += n;
    size -= n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    Setup& setup = TheSetup();
    WritePart(setup.catalogue, data, size, false);
    WritePart(setup.bank, data, size, false);
    WritePart(setup.pack, data, size, false);
    WritePart(setup.picture, data, size, true);

    if (MoreGames_LoadResources("", "en", 28)) {
        const uint32_t count = MoreGames_GetEntryCount();
        for (uint32_t i = 0; i < count && i < 8; ++i) {
            for (uint16_t kind = 0; kind < 3; ++kind) {
                MoreGames_LoadImageData(i, kind);
            }
        }
    }
    MoreGames_UnloadResources();
    Core_Textures_Cleanup();
    if (Core_GetMemoryMgr()->GetUsed() != setup.keptBytes) {
        std::abort(); // a block of the session was not given back
    }
    return 0;
}
