/*
 * Loads the screen's catalogue and pictures through a chain of asynchronous file loads, driven by
 * one state variable and one completion callback, CompleteCB. A full load reads the 6-byte header
 * of mgtoc.dat, then the whole file. ParseCatalogue keeps the games matching the language, and
 * then the string bank of the first game's language and the texture pack are loaded before
 * gInitialised is set. A picture load claims a slot, reads the file's 4-byte size, then the whole
 * file, and StorePicture writes the pixels into the slot's GL texture. Data errors fall through to
 * the next stage or a fallback; running out of memory aborts the load.
 */
#include "crosspromo/App/MoreGamesResources.h"

#include <cstdio>
#include <cstring>

#include "crosspromo/App/MoreGames.h"
#include "crosspromo/App/MoreGamesWindowModule.h"
#include "crosspromo/Core/CoreBytes.h"
#include "crosspromo/Core/CoreCompression.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreFileIO.h"
#include "crosspromo/Core/CoreMemory.h"
#include "crosspromo/Core/CoreString.h"
#include "crosspromo/Core/CoreStringBank.h"

namespace moregames {

namespace {

// A data error lets HandleError go on with a fallback for the failed stage; an out-of-memory error
// stops the whole load in kResAborted.
enum ErrorKind { kDataError, kOutOfMemory };

constexpr uint32_t kHeaderBytes = 6;
// Picture file header: a 32-bit size of the data that follows, then width and height (low 16 bits
// used) and the floats u and v, at offsets 0, 4, 8, 12 and 16.
constexpr uint32_t kPictureHeaderBytes = 20;
// The least bytes a catalogue record takes: three empty UTF-16 texts, the five numbers and
// four empty narrow texts.
constexpr uint32_t kLeastRecordBytes = 3 * 2 + 20 + 4;

struct CatalogueHeader {
    // Three 16-bit numbers read in this order from the file's first 6 bytes. After parsing, count
    // holds the number of accepted games, not the file's count.
    uint16_t count = 0;
    uint16_t bodyLength = 0;
    uint16_t flags = 0;
};

// Offsets of one record's fields inside the catalogue body.
struct ParsedRecord {
    // Every field is a byte offset into the catalogue body, except the unit counts and the five
    // numbers, which hold the record's values themselves.
    uint32_t title, titleUnits;
    uint32_t description, descriptionUnits;
    uint32_t caption, captionUnits;
    uint32_t mask, flags, front, back, button;
    uint32_t storeURL, extraText, movieLink, productText;
};

uint8_t geMoreGames_ResourcesState = kResIdle;
// Set only when the texture-pack stage ends, whether or not its load succeeded.
bool gInitialised = false;
// True once a nonzero game count has been read or the empty catalogue has been built; the entry
// accessors return nothing until then.
bool gHasHeader = false;
CatalogueHeader gHeader;
uint8_t gHeaderBytes[kHeaderBytes];
// Header and body of mgtoc.dat in one block. The entries' narrow texts point into it, so it has to
// live exactly as long as gEntries, which is why FreeCatalogue frees them together.
uint8_t* gCatalogue = nullptr;
// The entries' UTF-16 texts, each copied with its own terminator.
char16_t* gTexts = nullptr;
MoreGames_Entry* gEntries = nullptr;
// Seven characters and a terminator; snprintf cuts longer codes.
char gLanguage[8];
bool gHasLanguage = false;
// OR-ed into the header's flags once the header is read.
uint16_t gOptions = 0;

// The data folder with its trailing '/'. Each file name is appended in place after
// gDataPathLength, so every returned path overwrites the previous one.
char gDataPath[1024];
uint16_t gDataPathLength = 0;
bool gDataPathSet = false;

// The front picture slots shared by all games, plus the one back slot, allocated together.
MoreGames_ImageSlot* gSlots = nullptr;
MoreGames_ImageSlot* gButtonSlot = nullptr;
// When set, unloading keeps the slots and their GL textures for the next load.
bool gKeepSlots = false;

// The picture being loaded.
uint8_t gPictureSize[4];
// Buffer for the whole picture file, header included; gPictureFileSize is its length.
uint8_t* gPictureFile = nullptr;
uint32_t gPictureFileSize = 0;
uint32_t gPictureGame = 0;
uint16_t gPictureKind = 0;
MoreGames_ImageSlot* gPictureSlot = nullptr;

const char16_t kEmptyText[1] = {0};
const char kEmptyNarrow[1] = {0};

void CompleteCB(Core_FileIOResult result);
void HandleError(ErrorKind kind, uint8_t state);

// Leaves the header and gHasHeader alone; callers reset them as needed.
void FreeCatalogue() {
    if (gCatalogue != nullptr) {
        Core_MemFree(gCatalogue);
        gCatalogue = nullptr;
    }
    if (gTexts != nullptr) {
        Core_MemFree(gTexts);
        gTexts = nullptr;
    }
    if (gEntries != nullptr) {
        Core_MemFree(gEntries);
        gEntries = nullptr;
    }
}

void DeleteSlotTexture(MoreGames_ImageSlot& slot) {
    // A GL name of 0 marks a slot without a texture.
    if (slot.texture.glName != 0) {
        GLuint name = slot.texture.glName;
        glDeleteTextures(1, &name);
        slot.texture.glName = 0;
    }
}

// owner -1 marks the slot free. The GL name is zeroed too, so BindSlotTexture then makes a fresh
// 256 x 256 texture, and u and v start at the full texture.
void PrepareSlot(MoreGames_ImageSlot& slot, const Core_TexMeta* format) {
    std::memset(&slot.texture, 0, sizeof slot.texture);
    slot.texture.width = 256;
    slot.texture.height = 256;
    slot.texture.format = format;
    slot.texture.flags = kCoreTexClamp;
    slot.owner = -1;
    slot.u = 1.0f;
    slot.v = 1.0f;
}

// A kept picture slot as a load makes it: its texture record afresh, its GL texture (made
// at 256 x 256 in the slot's format and only ever written into) kept.
void ResetSlot(MoreGames_ImageSlot& slot, const Core_TexMeta* format) {
    // PrepareSlot zeroes the name, so it is saved and put back.
    const uint32_t glName = slot.texture.glName;
    PrepareSlot(slot, format);
    slot.texture.glName = glName;
}

void BindSlotTexture(MoreGames_ImageSlot& slot) {
    // The window's context must be current for the texture to be made in it. A GL error here is
    // only printed, and the slot is used as it is.
    MoreGames_Window_MakeCurrent();
    Core_BindTexture(&slot.texture, nullptr);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGL error 0x%04X in %s\n", error, "MoreGames_Resources_BindTexture");
    }
}

// Returns false only when the picture slots cannot be allocated; a missing button slot is printed
// and tolerated. Slots that already exist, for example kept over an unload, are not made again.
bool AllocateSlots() {
    if (gSlots == nullptr) {
        gSlots = static_cast<MoreGames_ImageSlot*>(
            Core_MemAlloc(sizeof(MoreGames_ImageSlot) * (kFrontSlots + 1)));
        if (gSlots == nullptr) {
            return false;
        }
        for (int i = 0; i <= kBackSlot; ++i) {
            PrepareSlot(gSlots[i], &gsCore_TexMeta565);
            BindSlotTexture(gSlots[i]);
        }
    }
    if (gButtonSlot == nullptr) {
        // Without it no button picture loads and the info button keeps its own texture.
        gButtonSlot = static_cast<MoreGames_ImageSlot*>(Core_MemAlloc(sizeof(MoreGames_ImageSlot)));
        if (gButtonSlot != nullptr) {
            PrepareSlot(*gButtonSlot, &gsCore_TexMeta8888);
        } else {
            std::printf("MoreGames_LoadResources: no button-picture slot\n");
        }
    }
    return true;
}

// The first zero unit at or after offset inside the body; false when there is none.
bool ReadText16(const uint8_t* body, uint32_t length, uint32_t& offset, uint32_t& start,
                uint32_t& units) {
    // Reads 16-bit units until a zero unit. For a body holding two nonzero units and then a zero
    // unit, units becomes 2 and offset moves 6 bytes, past the terminator. A lone odd byte at the
    // end counts as no terminator.
    start = offset;
    units = 0;
    while (offset + 2 <= length) {
        const uint16_t unit = ReadU16(body + offset);
        offset += 2;
        if (unit == 0) {
            return true;
        }
        ++units;
    }
    return false;
}

bool ReadText8(const uint8_t* body, uint32_t length, uint32_t& offset, uint32_t& start) {
    start = offset;
    // An offset past the end would make the memchr length wrap; an offset equal to the length
    // searches no bytes and fails.
    if (offset > length) {
        return false;
    }
    const void* zero = std::memchr(body + offset, 0, length - offset);
    if (zero == nullptr) {
        return false;
    }
    // offset steps past the zero, and start stays at the text, which is then used in place as a C
    // string.
    offset = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - body) + 1;
    return true;
}

bool ParseRecord(const uint8_t* body, uint32_t length, uint32_t& offset, ParsedRecord& r) {
    // Record layout: three zero-ended UTF-16 texts, five 32-bit numbers (language mask, flags,
    // front, back and button ids), then four zero-ended narrow texts. On failure r and offset are
    // left partly written.
    if (!ReadText16(body, length, offset, r.title, r.titleUnits) ||
        !ReadText16(body, length, offset, r.description, r.descriptionUnits) ||
        !ReadText16(body, length, offset, r.caption, r.captionUnits) || offset + 20 > length) {
        return false;
    }
    r.mask = ReadU32(body + offset);
    r.flags = ReadU32(body + offset + 4);
    r.front = ReadU32(body + offset + 8);
    r.back = ReadU32(body + offset + 12);
    r.button = ReadU32(body + offset + 16);
    offset += 20;
    return ReadText8(body, length, offset, r.storeURL) &&
           ReadText8(body, length, offset, r.extraText) &&
           ReadText8(body, length, offset, r.movieLink) &&
           ReadText8(body, length, offset, r.productText);
}

// Copies a UTF-16 text of the body into the aligned text block.
const char16_t* CopyText(const uint8_t* body, uint32_t start, uint32_t units, char16_t*& cursor) {
    const char16_t* text = cursor;
    // Units are read through ReadU16, so the body need not be aligned. Each text takes units + 1
    // places, which matches the +3 per record in ParseCatalogue's count.
    for (uint32_t i = 0; i < units; ++i) {
        *cursor++ = static_cast<char16_t>(ReadU16(body + start + 2 * i));
    }
    *cursor++ = 0;
    return text;
}

void LoadTexturePack() {
    // The last stage: its completion, or its failure, sets gInitialised.
    geMoreGames_ResourcesState = kResTexturePack;
    Core_AddTexturePack(MoreGames_Resources_DataPath("mgtexture.dat"), &CompleteCB);
}

void LoadStringBank() {
    geMoreGames_ResourcesState = kResStringBank;
    // The code comes from the first accepted game's mask, so a game with mask 4 gives
    // "mgstrbnkde.dat".
    char name[32];
    std::snprintf(name, sizeof name, "mgstrbnk%s.dat", MoreGames_GetLanguageCode());
    Core_AddStringBank(MoreGames_Resources_DataPath(name), &CompleteCB);
}

// State 2 done: the games of the user's language, or a data error.
void ParseCatalogue() {
    const uint8_t* body = gCatalogue + kHeaderBytes;
    const uint32_t length = gHeader.bodyLength;
    // Room for the records the body can hold, and for the one that does not parse.
    const uint32_t room = length / kLeastRecordBytes + 1;
    const uint32_t slots = gHeader.count < room ? gHeader.count : room;
    auto* parsed = static_cast<ParsedRecord*>(
        Core_MemTryAlloc(static_cast<uint32_t>(sizeof(ParsedRecord) * slots)));
    if (parsed == nullptr) {
        HandleError(kOutOfMemory, kResCatalogue);
        return;
    }
    std::memset(parsed, 0, sizeof(ParsedRecord) * slots);
    uint32_t language = MoreGames_GetAppLanguage();
    uint32_t accepted = 0;
    // The first pass uses the user's language mask. If no record matches and bit 1 was not in the
    // mask, the pass is repeated with bit 1 added, the mask the empty catalogue uses.
    for (;;) {
        uint32_t offset = 0;
        accepted = 0;
        for (uint32_t i = 0; i < gHeader.count; ++i) {
            // Only the records that lie wholly inside the body are the catalogue.
            if (!ParseRecord(body, length, offset, parsed[accepted])) {
                // The first record that does not parse ends the catalogue, whatever count says.
                break;
            }
            // A record whose mask misses the language stays at the same index and is overwritten
            // by the next parse.
            if ((parsed[accepted].mask & language) != 0) {
                ++accepted;
            }
        }
        if (accepted > 0 || (language & 1) != 0) {
            break;
        }
        language |= 1;
    }
    // Without any accepted game this becomes a data error, so HandleError falls back to the empty
    // catalogue.
    if (accepted == 0) {
        Core_MemFree(parsed);
        HandleError(kDataError, kResCatalogue);
        return;
    }
    uint64_t textUnits = 0;
    for (uint32_t i = 0; i < accepted; ++i) {
        // Plus 3 for the terminators. A title of 5 units, a description of 10 and an empty caption
        // need 18 units.
        textUnits += parsed[i].titleUnits + parsed[i].descriptionUnits + parsed[i].captionUnits + 3;
    }
    gTexts = static_cast<char16_t*>(
        Core_MemTryAlloc(static_cast<uint32_t>(textUnits * sizeof(char16_t))));
    gEntries = static_cast<MoreGames_Entry*>(
        Core_MemTryAlloc(static_cast<uint32_t>(sizeof(MoreGames_Entry) * accepted)));
    if (gTexts == nullptr || gEntries == nullptr) {
        Core_MemFree(parsed);
        HandleError(kOutOfMemory, kResCatalogue);
        return;
    }
    char16_t* cursor = gTexts;
    // The narrow texts are not copied; they point into gCatalogue.
    const char* narrow = reinterpret_cast<const char*>(body);
    for (uint32_t i = 0; i < accepted; ++i) {
        const ParsedRecord& r = parsed[i];
        MoreGames_Entry& e = gEntries[i];
        e.title = CopyText(body, r.title, r.titleUnits, cursor);
        e.description = CopyText(body, r.description, r.descriptionUnits, cursor);
        e.infoCaption = CopyText(body, r.caption, r.captionUnits, cursor);
        e.storeURL = narrow + r.storeURL;
        e.extraText = narrow + r.extraText;
        e.movieLink = narrow + r.movieLink;
        e.productText = narrow + r.productText;
        e.languageMask = r.mask;
        e.flags = r.flags;
        e.frontId = r.front;
        e.backId = r.back;
        e.buttonId = r.button;
        e.frontTexture = nullptr;
        e.backTexture = nullptr;
        e.buttonTexture = nullptr;
    }
    Core_MemFree(parsed);
    // From here on the entry count and index checks see only the accepted games.
    gHeader.count = static_cast<uint16_t>(accepted);
    LoadStringBank();
}

// The catalogue of a failed catalogue load: one empty game.
void UseEmptyCatalogue() {
    // The entry is zeroed, so it has no picture flags or ids, and its caption and product text
    // stay zeroed. The string bank stage is skipped and loading goes on with the texture pack.
    FreeCatalogue();
    gHeader.count = 1;
    gHeader.bodyLength = 0;
    gHasHeader = true;
    gEntries = static_cast<MoreGames_Entry*>(Core_MemTryAlloc(sizeof(MoreGames_Entry)));
    if (gEntries == nullptr) {
        // Without entries there is no catalogue to show, so the entry accessors return nothing
        // again.
        gHasHeader = false;
        HandleError(kOutOfMemory, kResCatalogue);
        return;
    }
    std::memset(gEntries, 0, sizeof(MoreGames_Entry));
    MoreGames_Entry& e = gEntries[0];
    e.title = kEmptyText;
    e.description = kEmptyText;
    e.storeURL = kEmptyNarrow;
    e.extraText = kEmptyNarrow;
    e.movieLink = kEmptyNarrow;
    e.languageMask = 1;
    LoadTexturePack();
}

_Core_Texture** TargetOf(MoreGames_Entry& entry, uint16_t kind) {
    // Any kind other than front or back selects the button picture.
    return kind == kImageFront  ? &entry.frontTexture
           : kind == kImageBack ? &entry.backTexture
                                : &entry.buttonTexture;
}

// "mgimage" + the picture name of the game's id of that kind + ".dat" (32 bytes hold it).
void PictureFileName(const MoreGames_Entry& entry, uint16_t kind, char* name) {
    const uint32_t id = kind == kImageFront  ? entry.frontId
                        : kind == kImageBack ? entry.backId
                                             : entry.buttonId;
    char idName[8];
    MoreGames_GetIDName(id, idName);
    std::snprintf(name, 32, "mgimage%s.dat", idName);
}

void FreePictureFile() {
    if (gPictureFile != nullptr) {
        Core_MemFree(gPictureFile);
        gPictureFile = nullptr;
        gPictureFileSize = 0;
    }
}

void HandleError(ErrorKind kind, uint8_t state) {
    // The error event is sent for every error, including those that a fallback then covers.
    MoreGames_Events_Send(MoreGames_Event_Error, nullptr);
    if (kind == kOutOfMemory) {
        // On running out of memory, only the picture buffer is freed here. Any catalogue buffers
        // stay until the next unload, and the state stays kResAborted until then.
        FreePictureFile();
        geMoreGames_ResourcesState = kResAborted;
        return;
    }
    switch (state) {
    case kResCatalogueHeader:
    case kResCatalogue:
        UseEmptyCatalogue();
        break;
    case kResStringBank:
        LoadTexturePack();
        break;
    case kResTexturePack:
        // A missing texture pack still finishes the load.
        geMoreGames_ResourcesState = kResIdle;
        gInitialised = true;
        break;
    case kResPictureHeader:
    case kResPicture: {
        FreePictureFile();
        if (MoreGames_Entry* entry = MoreGames_GetMutableEntry(gPictureGame)) {
            // An unreadable or refused picture file always gets the "default" texture. A failure
            // at the size stage gets it only when the option flag asks for it, and leaves the game
            // without that picture otherwise. Either way the slot stays owned by the game.
            const bool useDefault =
                state == kResPicture || (MoreGames_GetOptionFlags() & kOptionDefaultPicture) != 0;
            *TargetOf(*entry, gPictureKind) = useDefault ? Core_GetTexture("default") : nullptr;
        }
        geMoreGames_ResourcesState = kResIdle;
        break;
    }
    default:
        geMoreGames_ResourcesState = kResIdle;
        break;
    }
}

// State 6 done: the picture goes into its slot, or is refused when it does not fit.
void StorePicture() {
    const uint32_t dataSize = gPictureFileSize - kPictureHeaderBytes;
    // Only the low 16 bits of width and height count.
    const uint32_t width = ReadU32(gPictureFile + 4) & 0xFFFF;
    const uint32_t height = ReadU32(gPictureFile + 8) & 0xFFFF;
    const float u = ReadF32(gPictureFile + 12);
    const float v = ReadF32(gPictureFile + 16);
    const uint8_t* data = gPictureFile + kPictureHeaderBytes;
    MoreGames_ImageSlot& slot = *gPictureSlot;
    const bool button = gPictureKind == kImageButton;
    const uint32_t bpp = button ? 4 : 2;
    // A 256 x 256 front picture at 2 bytes per pixel needs 131072 bytes. Button pictures are 4
    // bytes per pixel and are bound only by kSlotPixelBytes, not by the 256 limit.
    const uint64_t needed = uint64_t{width} * height * bpp;
    const uint32_t decoded = Core_GetUncompressedSize(data, dataSize);
    // A nonzero uncompressed size means the data is compressed; zero means the bytes are the
    // pixels themselves.
    const uint32_t available = decoded != 0 ? decoded : dataSize;
    const bool fits = width > 0 && height > 0 && needed <= kSlotPixelBytes &&
                      (button || (width <= 256 && height <= 256)) && available >= needed;
    if (!fits) {
        std::printf("MoreGames_LoadImageData: picture %ux%u refused\n", width, height);
        HandleError(kDataError, kResPicture);
        return;
    }
    slot.texture.width = static_cast<uint16_t>(width);
    slot.texture.height = static_cast<uint16_t>(height);
    slot.u = u;
    slot.v = v;
    if (button) {
        // The button texture is remade at the picture's size, whereas front and back pictures are
        // written into a corner of their kept 256 x 256 texture.
        DeleteSlotTexture(slot);
        BindSlotTexture(slot);
    }
    if (decoded != 0) {
        Core_UncompressInto(data, dataSize, slot.pixels, kSlotPixelBytes);
    } else {
        std::memcpy(slot.pixels, data, dataSize < kSlotPixelBytes ? dataSize : kSlotPixelBytes);
    }
    MoreGames_Window_MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, slot.texture.glName);
    // Rows are tightly packed. A width of 255 at 2 bytes per pixel gives rows of 510 bytes, which
    // the default alignment of 4 would misread.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), slot.texture.format->format,
                    slot.texture.format->type, slot.pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    FreePictureFile();
    geMoreGames_ResourcesState = kResIdle;
}

void CompleteCB(Core_FileIOResult result) {
    // The single completion of every load; what the result means depends on the state at the
    // moment it arrives.
    const uint8_t state = geMoreGames_ResourcesState;
    if (result != Core_FileIO_Success) {
        if (state == kResCatalogueHeader) {
            gHeader = CatalogueHeader{}; // a short read leaves no header
        }
        HandleError(kDataError, state);
        return;
    }
    switch (state) {
    case kResCatalogueHeader: {
        gHeader.count = ReadU16(gHeaderBytes);
        gHeader.bodyLength = ReadU16(gHeaderBytes + 2);
        gHeader.flags = ReadU16(gHeaderBytes + 4);
        // A catalogue of no games is a data error, and leads to the empty catalogue.
        if (gHeader.count == 0) {
            gHeader = CatalogueHeader{};
            HandleError(kDataError, state);
            return;
        }
        gHasHeader = true;
        gHeader.flags |= gOptions;
        // The second read loads the file again from its start, so the body begins kHeaderBytes
        // into the buffer.
        const uint32_t size = uint32_t{gHeader.bodyLength} + kHeaderBytes;
        gCatalogue = static_cast<uint8_t*>(Core_MemTryAlloc(size));
        if (gCatalogue == nullptr) {
            HandleError(kOutOfMemory, state);
            return;
        }
        geMoreGames_ResourcesState = kResCatalogue;
        Core_FileIO_LoadFile(MoreGames_Resources_DataPath("mgtoc.dat"), gCatalogue, size,
                             &CompleteCB, 0);
        break;
    }
    case kResCatalogue:
        ParseCatalogue();
        break;
    case kResStringBank:
        LoadTexturePack();
        break;
    case kResTexturePack:
        geMoreGames_ResourcesState = kResIdle;
        gInitialised = true;
        break;
    case kResPictureHeader: {
        // Computed in 64 bits so that a size near the 32-bit limit is refused instead of wrapping
        // to a small buffer.
        const uint64_t size = uint64_t{ReadU32(gPictureSize)} + kPictureHeaderBytes;
        if (size > UINT32_MAX || !Core_MemFits(static_cast<uint32_t>(size))) {
            HandleError(kDataError, state);
            return;
        }
        char name[32];
        PictureFileName(*MoreGames_GetMutableEntry(gPictureGame), gPictureKind, name);
        const char* path = MoreGames_Resources_DataPath(name);
        // A file shorter than its header says fails as its load would, without a buffer.
        if (!Core_FileIO_Holds(path, static_cast<uint32_t>(size), 0)) {
            HandleError(kDataError, kResPicture);
            return;
        }
        gPictureFile = static_cast<uint8_t*>(Core_MemTryAlloc(static_cast<uint32_t>(size)));
        if (gPictureFile == nullptr) {
            // This allocation failure is handled as a data error, so the game falls back to a
            // picture instead of aborting the whole load.
            HandleError(kDataError, state);
            return;
        }
        gPictureFileSize = static_cast<uint32_t>(size);
        geMoreGames_ResourcesState = kResPicture;
        Core_FileIO_LoadFile(path, gPictureFile, gPictureFileSize, &CompleteCB, 0);
        break;
    }
    case kResPicture:
        StorePicture();
        break;
    default:
        break;
    }
}

MoreGames_ImageSlot* GetImageSlot(uint32_t index) {
    // A free slot is taken first. Otherwise the slot whose game is farthest from index is evicted,
    // and a tie goes to the later slot. With owners 3, 5 and 9 and index 6, the distances are 3, 1
    // and 3, and the slot of game 9 is evicted.
    for (int i = 0; i < kFrontSlots; ++i) {
        if (gSlots[i].owner < 0) {
            return &gSlots[i];
        }
    }
    int best = 0;
    int64_t bestDistance = -1;
    for (int i = 0; i < kFrontSlots; ++i) {
        int64_t d = int64_t{gSlots[i].owner} - int64_t{index};
        d = d < 0 ? -d : d;
        if (d >= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return &gSlots[best];
}

} // namespace

const char* MoreGames_Resources_DataPath(const char* fileName) {
    if (!gDataPathSet) {
        Core_FatalAlert("MoreGames_Resources_DataPath: no data path has been specified");
    }
    // Cuts the buffer back to the folder before the name is appended.
    gDataPath[gDataPathLength] = 0;
    const size_t length = std::strlen(fileName);
    // After a name that does not fit, the path is cleared and marked unset, so every later call
    // ends in the fatal alert until a load sets a path again.
    if (gDataPathLength + length + 1 > sizeof gDataPath) {
        // A name that does not fit names no file.
        gDataPath[0] = 0;
        gDataPathLength = 0;
        gDataPathSet = false;
        return "";
    }
    std::memcpy(gDataPath + gDataPathLength, fileName, length + 1);
    return gDataPath;
}

const char* MoreGames_Resources_MoviePath() {
    // Returns the folder path itself, with "Movies/" added, in the shared buffer.
    return MoreGames_Resources_DataPath("Movies/");
}

uint32_t MoreGames_GetAppLanguage() {
    return gHasLanguage ? Core_LanguageMaskOf(gLanguage) : Core_GetSystemLanguage();
}

const char* MoreGames_GetLanguageCode() {
    // Only a mask with exactly one of these bits gives a code other than "en". A mask of 6, for
    // example, gives "en", as does a catalogue without entries.
    const uint32_t mask = gEntries != nullptr ? gEntries[0].languageMask : 1;
    switch (mask) {
    case 2:
        return "ja";
    case 4:
        return "de";
    case 8:
        return "fr";
    case 16:
        return "it";
    case 32:
        return "es";
    default:
        return "en";
    }
}

void MoreGames_GetIDName(uint32_t id, char* dst) {
    // Writes the low 16 bits in base 26, least significant digit first, with 'z' for 0 down to 'a'
    // for 25. Id 27 gives "yy". A 16-bit value needs at most 4 letters, and dst needs room for the
    // terminator.
    uint32_t value = id & 0xFFFF;
    int n = 0;
    do {
        dst[n++] = static_cast<char>('z' - value % 26);
        value /= 26;
    } while (value != 0 && n < 7);
    dst[n] = 0;
}

bool MoreGames_LoadResources(const char* dataPath, const char* language, uint16_t options) {
    // A finished load is unloaded first. While a header is held, a new call starts no reads and
    // only makes sure the slots exist.
    if (gInitialised) {
        MoreGames_UnloadResources();
    }
    if (!gHasHeader) {
        gHeader = CatalogueHeader{};
        gHasLanguage = language != nullptr;
        std::snprintf(gLanguage, sizeof gLanguage, "%s", language != nullptr ? language : "");
        gOptions = options;
        const int n =
            std::snprintf(gDataPath, sizeof gDataPath, "%s/", dataPath != nullptr ? dataPath : "");
        // A folder that does not fit leaves the path at its full length with no text, so every
        // nonempty file name fails to fit.
        gDataPathSet = n > 0 && static_cast<size_t>(n) < sizeof gDataPath;
        gDataPathLength = gDataPathSet ? static_cast<uint16_t>(n) : 0;
        if (!gDataPathSet) {
            gDataPath[0] = 0;
            gDataPathSet = true; // every file name then fails to fit and names no file
            gDataPathLength = sizeof gDataPath - 1;
        }
        geMoreGames_ResourcesState = kResCatalogueHeader;
        std::memset(gHeaderBytes, 0, sizeof gHeaderBytes);
        Core_FileIO_LoadFile(MoreGames_Resources_DataPath("mgtoc.dat"), gHeaderBytes,
                             sizeof gHeaderBytes, &CompleteCB, 0);
    }
    // Slots are made at once, while the catalogue reads run. The return value is false only when
    // this or an earlier step ended in kResAborted.
    if (geMoreGames_ResourcesState != kResAborted && !AllocateSlots()) {
        geMoreGames_ResourcesState = kResAborted;
    }
    return geMoreGames_ResourcesState != kResAborted;
}

void MoreGames_UnloadResources() {
    // Frees the catalogue, the picture buffer and the string bank. When slots are kept, each slot
    // becomes free again with its 256 x 256 texture kept; otherwise the textures and the slot
    // block are freed.
    FreeCatalogue();
    FreePictureFile();
    Core_ReleaseStringBank();
    if (gSlots != nullptr) {
        MoreGames_Window_MakeCurrent();
        for (int i = 0; i <= kBackSlot; ++i) {
            if (gKeepSlots) {
                ResetSlot(gSlots[i], &gsCore_TexMeta565);
            } else {
                DeleteSlotTexture(gSlots[i]);
            }
        }
        if (!gKeepSlots) {
            Core_MemFree(gSlots);
            gSlots = nullptr;
        }
    }
    if (gButtonSlot != nullptr) {
        // The button texture is made per picture, at the picture's size.
        DeleteSlotTexture(*gButtonSlot);
        if (gKeepSlots) {
            PrepareSlot(*gButtonSlot, &gsCore_TexMeta8888);
        } else {
            Core_MemFree(gButtonSlot);
            gButtonSlot = nullptr;
        }
    }
    gHeader = CatalogueHeader{};
    gHasHeader = false;
    gInitialised = false;
    geMoreGames_ResourcesState = kResIdle;
}

void MoreGames_Resources_KeepSlots(bool keep) {
    gKeepSlots = keep;
}

bool MoreGames_Resources_IsReady() {
    return gInitialised;
}

bool MoreGames_Resources_IsLoading() {
    // An aborted load also counts as loading.
    return geMoreGames_ResourcesState != kResIdle;
}

uint8_t MoreGames_Resources_GetState() {
    return geMoreGames_ResourcesState;
}

const MoreGames_Entry* MoreGames_GetEntry(uint32_t index) {
    return MoreGames_GetMutableEntry(index);
}

MoreGames_Entry* MoreGames_GetMutableEntry(uint32_t index) {
    // The index is checked against the accepted count, not the file's count.
    if (!gHasHeader || gEntries == nullptr || index >= gHeader.count) {
        return nullptr;
    }
    return &gEntries[index];
}

uint32_t MoreGames_GetEntryCount() {
    return gHasHeader ? gHeader.count : 0;
}

uint16_t MoreGames_GetOptionFlags() {
    return gHasHeader ? gHeader.flags : 0;
}

MoreGames_ImageSlot* MoreGames_GetImageInfo(uint16_t index, uint8_t kind) {
    if (gSlots == nullptr) {
        return nullptr;
    }
    // Kind 0 always returns the one back slot, whichever game it holds.
    if (kind == 0) {
        return &gSlots[kBackSlot];
    }
    for (int i = 0; i < kFrontSlots; ++i) {
        if (gSlots[i].owner == static_cast<int32_t>(index)) {
            return &gSlots[i];
        }
    }
    return nullptr;
}

MoreGames_ImageSlot* MoreGames_GetButtonSlot() {
    return gButtonSlot;
}

// Returns 1 when a picture load has started, and 0 when there is nothing to load: the game already
// has that picture, lacks the flag for it, or no slot is available. Calling it without a catalogue
// is fatal.
int MoreGames_LoadImageData(uint32_t index, uint16_t kind) {
    if (!gHasHeader || gEntries == nullptr) {
        Core_FatalAlert("MoreGames_LoadImageData: ERROR");
    }
    MoreGames_Entry* entry = MoreGames_GetMutableEntry(index);
    if (entry == nullptr || gSlots == nullptr) {
        return 0;
    }
    MoreGames_ImageSlot* slot = nullptr;
    if (kind == kImageFront) {
        slot = entry->frontTexture == nullptr ? GetImageSlot(index) : nullptr;
    } else if (kind == kImageBack) {
        const bool wanted = (entry->flags & kGameHasBack) != 0 && entry->backTexture == nullptr;
        // There is one back slot, so loading one game's back picture takes it from the game that
        // had it.
        slot = wanted ? &gSlots[kBackSlot] : nullptr;
    } else {
        const bool wanted = (entry->flags & kGameHasButton) != 0 && entry->buttonTexture == nullptr;
        slot = wanted ? gButtonSlot : nullptr;
    }
    if (slot == nullptr) {
        return 0;
    }
    // The slot's previous owner loses its picture of that kind.
    if (slot->owner >= 0) {
        if (MoreGames_Entry* previous =
                MoreGames_GetMutableEntry(static_cast<uint32_t>(slot->owner))) {
            *TargetOf(*previous, kind) = nullptr;
        }
    }
    // The entry points at the slot's texture at once, before the slot's old pixels and size are
    // replaced by the new picture.
    slot->owner = static_cast<int32_t>(index);
    *TargetOf(*entry, kind) = &slot->texture;
    gPictureGame = index;
    gPictureKind = kind;
    gPictureSlot = slot;
    geMoreGames_ResourcesState = kResPictureHeader;
    char name[32];
    PictureFileName(*entry, kind, name);
    std::memset(gPictureSize, 0, sizeof gPictureSize);
    // The first read takes only the file's 4-byte size field.
    Core_FileIO_LoadFile(MoreGames_Resources_DataPath(name), gPictureSize, sizeof gPictureSize,
                         &CompleteCB, 0);
    return 1;
}

} // namespace moregames
