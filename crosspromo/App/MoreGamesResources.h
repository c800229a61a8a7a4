#pragma once

#include <cstdint>

#include "crosspromo/OpenGLSupport/CoreTextures.h"

// The data files of the screen and their loader: the catalogue "mgtoc.dat" (games in the
// user's language), the string bank "mgstrbnk<code>.dat", the texture pack "mgtexture.dat" and
// one picture file "mgimage<name>.dat" per picture, streamed into six picture slots (five
// fronts and one back, 256 x 256 RGB 565) and one button-picture slot.
//
// Every file is outside bytes. A missing, short or malformed file is a data error: event 11,
// then the recovery of its step (a catalogue becomes one empty game, a missing bank is
// skipped, a refused pack leaves no textures, a picture shows "default" or nothing); parsing
// never reads past a file's bytes. A picture whose size does not fit its slot is refused the
// same way. Sizes that the memory budget cannot hold fail like a failed allocation: the
// catalogue and its entries as out of memory (state 7, the start fails), a picture as a data
// error. Loading is synchronous: every step has run when the call that started it returns.
namespace moregames {

enum : uint8_t {
    kResIdle = 0,
    kResCatalogueHeader = 1,
    kResCatalogue = 2,
    kResStringBank = 3,
    kResTexturePack = 4,
    kResPictureHeader = 5,
    kResPicture = 6,
    kResAborted = 7,
};

enum : uint32_t {
    kGameHasBack = 0x1,
    kGameBackUpright = 0x2,
    kGameHasButton = 0x4,
};

enum : uint16_t {
    kOptionDefaultPicture = 0x0001,
    kOptionLargeButtons = 0x0004,
    kOptionBackOutline = 0x0008,
    kOptionRestoreContext = 0x0010,
};

enum : uint16_t { kImageFront = 0, kImageBack = 1, kImageButton = 2 };

struct MoreGames_Entry {
    const char16_t* title;
    const char16_t* description;
    const char* storeURL;
    const char* extraText;
    const char* movieLink;
    const char16_t* infoCaption;
    const char* productText;
    uint32_t languageMask;
    uint32_t flags;
    uint32_t frontId;
    uint32_t backId;
    uint32_t buttonId;
    _Core_Texture* frontTexture;
    _Core_Texture* backTexture;
    _Core_Texture* buttonTexture;
};

constexpr uint32_t kSlotPixelBytes = 256 * 256 * 2;
constexpr int kFrontSlots = 5;
constexpr int kBackSlot = 5;

struct MoreGames_ImageSlot {
    uint8_t pixels[kSlotPixelBytes];
    _Core_Texture texture;
    int32_t owner;
    float u;
    float v;
};

bool MoreGames_LoadResources(const char* dataPath, const char* language, uint16_t options);
void MoreGames_UnloadResources();
// Slot reuse, for a host that loads and unloads many times in one GL context and one memory
// budget: while on, an unload keeps the picture slots (their blocks stay in the budget, the
// six picture textures stay made) and sets them back to what a load makes (unowned, 256 x
// 256, no button texture), and the next load takes them as its new slots. Off, the default
// and what the screen does, every load makes the slots and every unload frees them; turning
// it off lets the next unload free kept slots. Kept slots belong to the budget they were made
// in: it must stay open while they are kept.
void MoreGames_Resources_KeepSlots(bool keep);
bool MoreGames_Resources_IsReady();
bool MoreGames_Resources_IsLoading();
uint8_t MoreGames_Resources_GetState();

const MoreGames_Entry* MoreGames_GetEntry(uint32_t index);
MoreGames_Entry* MoreGames_GetMutableEntry(uint32_t index);
uint32_t MoreGames_GetEntryCount();
int MoreGames_LoadImageData(uint32_t index, uint16_t kind);
MoreGames_ImageSlot* MoreGames_GetImageInfo(uint16_t index, uint8_t kind);
MoreGames_ImageSlot* MoreGames_GetButtonSlot();
uint16_t MoreGames_GetOptionFlags();

// The data folder + name, in the one path buffer (overwritten by the next use).
const char* MoreGames_Resources_DataPath(const char* fileName);
const char* MoreGames_Resources_MoviePath();
// The language mask of the start's code (or the system's), and the bank's code.
uint32_t MoreGames_GetAppLanguage();
const char* MoreGames_GetLanguageCode();
// The picture name of an id (base 26, least significant first, 'z' for 0); dst holds 8.
void MoreGames_GetIDName(uint32_t id, char* dst);

} // namespace moregames
