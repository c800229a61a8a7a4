/*
 * Keeps the library's list of named textures, the white fallback texture and the loader for
 * texture pack files. Core_AddTexturePack reads the pack's header, and
 * Core_TexturePackLoadedCallback checks it and reads the whole file into a buffer. PackBodyLoaded
 * hands that buffer to Core_LoadTexturePackBytes, which validates every entry and then binds each
 * one that fits the memory budget; FinishPack reports the result to the caller's completion.
 * Records are created by Core_CreateTexture, given GL storage by Core_BindTexture and owned by the
 * list once Core_AddTexture or Core_AddOrReleaseTexture accepts them, and a name is unique within
 * its group. Core_OpenGL_Setup fills the format records that bindings read, so it runs before
 * them.
 */
#include "crosspromo/OpenGLSupport/CoreTextures.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "crosspromo/Core/CoreBytes.h"
#include "crosspromo/Core/CoreCompression.h"
#include "crosspromo/Core/CoreFatal.h"
#include "crosspromo/Core/CoreMemory.h"

namespace moregames {

// One upload description per pack format, in format order 0 to 4; all zero until Core_OpenGL_Setup
// fills them.
Core_TexMeta gsCore_TexMeta8888;
Core_TexMeta gsCore_TexMeta5551;
Core_TexMeta gsCore_TexMeta4444;
Core_TexMeta gsCore_TexMetaL8A8;
Core_TexMeta gsCore_TexMeta565;

namespace {

// The list grows in blocks of kGrowth pointers and is freed when its last texture is released.
_Core_Texture** gspCore_TextureList = nullptr;
int32_t giCore_TextureCount = 0;
// Kept outside the list, so Core_ReleaseAllTextures leaves it alone; only Core_OpenGL_Cleanup
// frees it.
_Core_Texture* gspCore_TexWhite = nullptr;

// The pack being loaded: its name, completion, header and the file buffer kept until
// clean-up.
char gPackName[1024];
Core_FileIOCallback gPackCompletion = nullptr;
uint8_t gPackHeader[kCoreTexturePackHeaderSize];
// Kept after a good load and freed on a failed one, by the next pack's load or by
// Core_Textures_Cleanup. One pack loads at a time, since the name, completion, header and buffer
// are shared.
uint8_t* gPackBuffer = nullptr;
uint32_t gPackBufferSize = 0;

constexpr int32_t kGrowth = 16;

// Names compare without case, and anyGroup ignores the group. The first match in list order wins,
// and -1 means no match or a null name.
int FindTexture(const char* name, uint16_t group, bool anyGroup) {
    if (name == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < giCore_TextureCount; ++i) {
        _Core_Texture* t = gspCore_TextureList[i];
        if ((anyGroup || t->group == group) && strcasecmp(t->name, name) == 0) {
            return i;
        }
    }
    return -1;
}

// Frees the record, and its GL texture only when the record owns one; it never touches the list,
// so a caller holding the record in the list must remove it too.
void FreeRecord(_Core_Texture* texture) {
    if ((texture->flags & kCoreTexOwnsGL) != 0 && texture->glName != 0) {
        GLuint name = texture->glName;
        glDeleteTextures(1, &name);
    }
    Core_MemFree(texture);
}

// A failure drops the pack buffer; a success keeps it.
void FinishPack(Core_FileIOResult result) {
    if (result != Core_FileIO_Success && gPackBuffer != nullptr) {
        Core_MemFree(gPackBuffer);
        gPackBuffer = nullptr;
        gPackBufferSize = 0;
    }
    if (gPackCompletion != nullptr) {
        gPackCompletion(result);
    }
}

void Core_TexturePackLoadedCallback(Core_FileIOResult result);

// The whole file is now in gPackBuffer, and its parse result becomes the pack's result.
void PackBodyLoaded(Core_FileIOResult result) {
    if (result != Core_FileIO_Success) {
        FinishPack(Core_FileIO_Failure);
        return;
    }
    FinishPack(Core_LoadTexturePackBytes(gPackBuffer, gPackBufferSize) ? Core_FileIO_Success
                                                                       : Core_FileIO_Failure);
}

void Core_TexturePackLoadedCallback(Core_FileIOResult result) {
    if (result != Core_FileIO_Success) {
        FinishPack(Core_FileIO_Failure);
        return;
    }
    // The header holds the entry count at offset 0 and the data length at offset 4; total is
    // summed in 64 bits, so a large count cannot wrap it below the budget.
    const uint32_t count = ReadU32(gPackHeader);
    const uint32_t dataLength = ReadU32(gPackHeader + 4);
    // An empty pack, or one whose size cannot be held, is a bad file: refused.
    const uint64_t total = uint64_t{dataLength} + uint64_t{kCoreTexturePackEntrySize} * count +
                           kCoreTexturePackHeaderSize;
    if (count == 0 || dataLength == 0 || total > kCoreMemoryBudget) {
        std::printf("Core_TexturePackLoadedCallback:ERROR\n");
        FinishPack(Core_FileIO_Failure);
        return;
    }
    // A file shorter than its header says fails its load: no buffer is taken for it.
    if (!Core_FileIO_Holds(gPackName, static_cast<uint32_t>(total), 0)) {
        FinishPack(Core_FileIO_Failure);
        return;
    }
    // A buffer still held from an earlier pack is freed first.
    if (gPackBuffer != nullptr) {
        Core_MemFree(gPackBuffer);
    }
    gPackBuffer = static_cast<uint8_t*>(Core_MemTryAlloc(static_cast<uint32_t>(total)));
    gPackBufferSize = gPackBuffer != nullptr ? static_cast<uint32_t>(total) : 0;
    if (gPackBuffer == nullptr) {
        FinishPack(Core_FileIO_Failure);
        return;
    }
    std::memset(gPackBuffer, 0, gPackBufferSize);
    // The body read fills the whole buffer, header included, and continues in PackBodyLoaded.
    Core_FileIO_LoadFile(gPackName, gPackBuffer, gPackBufferSize, &PackBodyLoaded, 0);
}

// Reads and checks every entry of the pack; false on the first bad one.
bool ReadEntries(const uint8_t* bytes, uint32_t size, _Core_TexturePackEntry* entries,
                 uint32_t count, uint32_t dataLength) {
    // The data region starts after the header and the entry table and must end inside the buffer;
    // each entry's bytes follow the previous entry's in table order.
    const uint8_t* table = bytes + kCoreTexturePackHeaderSize;
    uint64_t offset = kCoreTexturePackHeaderSize + uint64_t{kCoreTexturePackEntrySize} * count;
    const uint64_t end = offset + dataLength;
    if (end > size) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* raw = table + i * kCoreTexturePackEntrySize;
        _Core_TexturePackEntry& e = entries[i];
        // Each table row holds the name first, then from byte 32 the stored size, at 36 the
        // format, 38 the flags, 40 the width and 42 the height.
        std::memcpy(e.name, raw, sizeof e.name);
        e.storedSize = ReadU32(raw + 32);
        e.format = ReadU16(raw + 36);
        e.flags = ReadU16(raw + 38);
        e.width = ReadU16(raw + 40);
        e.height = ReadU16(raw + 42);
        // The name must be non-empty and end inside its field.
        const bool named = std::memchr(e.name, 0, sizeof e.name) != nullptr && e.name[0] != 0;
        const uint32_t bpp = Core_TexBytesPerPixel(e.format);
        if (!named || bpp == 0 || e.width == 0 || e.height == 0 || offset + e.storedSize > end) {
            std::printf("Core_TexturePackLoadedCallback: bad entry %u\n", i);
            return false;
        }
        e.data = bytes + offset;
        e.dataSize = e.storedSize;
        offset += e.storedSize;
        // Worked: a 64 by 32 entry of format 0 needs 64 x 32 x 4 = 8192 bytes. An uncompressed
        // size of zero falls back to the stored size.
        const uint64_t needed = uint64_t{e.width} * e.height * bpp;
        const uint32_t decoded = Core_GetUncompressedSize(e.data, e.dataSize);
        if ((decoded != 0 ? decoded : e.dataSize) < needed) {
            std::printf("Core_TexturePackLoadedCallback: entry %u is too short\n", i);
            return false;
        }
    }
    return true;
}

} // namespace

uint32_t Core_TexBytesPerPixel(uint16_t format) {
    // Format 0 takes four bytes per pixel and formats 1 to 4 take two; any other value is unknown
    // (0), which ReadEntries refuses.
    static constexpr uint32_t kBytes[] = {4, 2, 2, 2, 2};
    return format < 5 ? kBytes[format] : 0;
}

const Core_TexMeta* Core_TexMetaOf(uint16_t format) {
    const Core_TexMeta* records[] = {&gsCore_TexMeta8888, &gsCore_TexMeta5551, &gsCore_TexMeta4444,
                                     &gsCore_TexMetaL8A8, &gsCore_TexMeta565};
    return format < 5 ? records[format] : nullptr;
}

void Core_OpenGL_Setup() {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    // Rows are read byte-packed, so widths whose rows are not a multiple of four bytes upload
    // correctly.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Each record gives the upload format, type and internal format of one pack format, which
    // Core_BindTexture reads.
    gsCore_TexMeta8888 = {GL_RGBA, GL_UNSIGNED_BYTE, {0, 0}, GL_RGBA};
    gsCore_TexMeta5551 = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, {0, 0}, GL_RGBA};
    gsCore_TexMeta4444 = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, {0, 0}, GL_RGBA};
    gsCore_TexMetaL8A8 = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, {0, 0}, GL_LUMINANCE_ALPHA};
    gsCore_TexMeta565 = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {0, 0}, GL_RGB};
    // The white texture is made once: 16 x 16 pixels of 4444 at two bytes each are 512 bytes of
    // 0xFF, opaque white.
    if (gspCore_TexWhite == nullptr) {
        gspCore_TexWhite = Core_CreateTexture("white_4444", 16, 16, 0);
        if (gspCore_TexWhite != nullptr) {
            gspCore_TexWhite->format = &gsCore_TexMeta4444;
            gspCore_TexWhite->flags = kCoreTexOwnsGL;
            uint8_t white[512];
            std::memset(white, 0xFF, sizeof white);
            Core_BindTexture(gspCore_TexWhite, white);
        }
    }
}

void Core_OpenGL_Cleanup() {
    if (gspCore_TexWhite != nullptr) {
        FreeRecord(gspCore_TexWhite);
        gspCore_TexWhite = nullptr;
    }
}

void Core_Rendering_Setup() {
    Core_OpenGL_Setup();
}

void Core_Textures_Cleanup() {
    Core_ReleaseAllTextures();
    if (gPackBuffer != nullptr) {
        Core_MemFree(gPackBuffer);
        gPackBuffer = nullptr;
        gPackBufferSize = 0;
    }
}

void Core_Rendering_Cleanup() {
    // Listed textures go first and the white texture last.
    Core_Textures_Cleanup();
    Core_OpenGL_Cleanup();
}

_Core_Texture* Core_GetWhiteTexture() {
    return gspCore_TexWhite;
}

_Core_Texture* Core_CreateTexture(const char* name, uint16_t width, uint16_t height,
                                  uint16_t group) {
    auto* texture = static_cast<_Core_Texture*>(Core_MemAlloc(sizeof(_Core_Texture)));
    if (texture == nullptr) {
        return nullptr;
    }
    // The record starts zeroed, with no GL name, format or flags, and is not in the list yet;
    // copying one byte less than the field keeps the name terminated.
    std::memset(texture, 0, sizeof *texture);
    if (name != nullptr) {
        std::strncpy(texture->name, name, sizeof texture->name - 1);
    }
    texture->width = width;
    texture->height = height;
    texture->group = group;
    return texture;
}

int32_t Core_AddTexture(_Core_Texture* texture) {
    // The return is the count after the call. An unchanged count means nothing was added: a null
    // record, a name already in the group, or a failed grow.
    if (texture == nullptr || FindTexture(texture->name, texture->group, false) >= 0) {
        return giCore_TextureCount;
    }
    // The list grows when it is full: at 0 the first 16 slots are made, and at 16 it becomes 32,
    // with the old pointers copied before the old block is freed.
    if (giCore_TextureCount % kGrowth == 0) {
        auto** grown = static_cast<_Core_Texture**>(
            Core_MemAlloc(sizeof(_Core_Texture*) * (giCore_TextureCount + kGrowth)));
        if (grown == nullptr) {
            return giCore_TextureCount;
        }
        if (gspCore_TextureList != nullptr) {
            std::memcpy(grown, gspCore_TextureList, sizeof(_Core_Texture*) * giCore_TextureCount);
            Core_MemFree(gspCore_TextureList);
        }
        gspCore_TextureList = grown;
    }
    gspCore_TextureList[giCore_TextureCount++] = texture;
    return giCore_TextureCount;
}

// Takes ownership of the record either way. A duplicate is freed and the existing texture
// returned; a record that cannot be added is freed and null returned.
_Core_Texture* Core_AddOrReleaseTexture(_Core_Texture* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    const int existing = FindTexture(texture->name, texture->group, false);
    if (existing >= 0) {
        FreeRecord(texture);
        return gspCore_TextureList[existing];
    }
    const int32_t before = giCore_TextureCount;
    if (Core_AddTexture(texture) == before) {
        FreeRecord(texture);
        return nullptr;
    }
    return texture;
}

_Core_Texture* Core_GetTexture(const char* name) {
    // Looks in every group, so with the same name in two groups the one earlier in the list is
    // found.
    const int i = FindTexture(name, 0, true);
    return i >= 0 ? gspCore_TextureList[i] : nullptr;
}

int32_t Core_GetTextureCount() {
    return giCore_TextureCount;
}

int32_t Core_GetTextureCapacity() {
    // Capacity is the count rounded up to kGrowth, which matches the list's size: 17 textures give
    // 32.
    return gspCore_TextureList == nullptr ? 0
                                          : (giCore_TextureCount + kGrowth - 1) / kGrowth * kGrowth;
}

int Core_ReleaseTexture(const char* name) {
    // Frees the first texture of that name in any group and shifts the later ones down, keeping
    // their order; returns 1 when one was released and 0 when none was found.
    const int i = FindTexture(name, 0, true);
    if (i < 0) {
        return 0;
    }
    FreeRecord(gspCore_TextureList[i]);
    for (int32_t j = i; j + 1 < giCore_TextureCount; ++j) {
        gspCore_TextureList[j] = gspCore_TextureList[j + 1];
    }
    --giCore_TextureCount;
    if (giCore_TextureCount == 0) {
        Core_MemFree(gspCore_TextureList);
        gspCore_TextureList = nullptr;
    }
    return 1;
}

void Core_ReleaseAllTextures() {
    // The first entry's name always finds index 0 itself, so each pass releases exactly one
    // texture until the list is empty.
    while (giCore_TextureCount > 0) {
        Core_ReleaseTexture(gspCore_TextureList[0]->name);
    }
}

void Core_BindTexture(_Core_Texture* texture, const void* pixels) {
    // Without a format there is nothing to upload, so the record keeps no GL name.
    if (texture == nullptr || texture->format == nullptr) {
        return;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Nearest filtering and edge clamping come from the record's flags; otherwise filtering is
    // linear and wrapping repeats.
    const GLfloat filter = (texture->flags & kCoreTexNearest) != 0 ? GL_NEAREST : GL_LINEAR;
    const GLfloat wrap = (texture->flags & kCoreTexClamp) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texture->format->internalFormat),
                 texture->width, texture->height, 0, texture->format->format, texture->format->type,
                 pixels);
    // A new GL texture is made on each call and is left unbound afterwards.
    glBindTexture(GL_TEXTURE_2D, 0);
    texture->glName = name;
}

_Core_Texture* Core_BindTexturePackEntry(const _Core_TexturePackEntry& entry, uint16_t group) {
    // The extra zero byte keeps the copied name terminated, whatever the field holds.
    char name[sizeof entry.name + 1] = {};
    std::memcpy(name, entry.name, sizeof entry.name);
    _Core_Texture* texture = Core_CreateTexture(name, entry.width, entry.height, group);
    if (texture == nullptr) {
        return nullptr;
    }
    texture->flags = kCoreTexOwnsGL;
    texture->format = Core_TexMetaOf(entry.format);
    // Only one of nearest, clamp and from-pack is carried over, in that order, so an entry with
    // both nearest and clamp keeps nearest only; decompressed is added on its own.
    if ((entry.flags & kCoreTexNearest) != 0) {
        texture->flags |= kCoreTexNearest;
    } else if ((entry.flags & kCoreTexClamp) != 0) {
        texture->flags |= kCoreTexClamp;
    } else if ((entry.flags & kCoreTexFromPack) != 0) {
        texture->flags |= kCoreTexFromPack;
    }
    if ((entry.flags & kCoreTexDecompressed) != 0) {
        texture->flags |= kCoreTexDecompressed;
    }
    Core_BindTexture(texture, entry.data);
    // A texture of the same name already in group 0 wins, and the new one is freed together with
    // its GL texture.
    return Core_AddOrReleaseTexture(texture);
}

namespace {

// What binding one more texture allocates: its record and, when the list is full, the grown
// list (allocated before the old one is freed); each with its block header.
uint64_t NextTextureCost() {
    // Worked: at 16 textures the list is full, so the cost adds a new list of 32 pointers besides
    // the record, each with its header.
    uint64_t cost = sizeof(_Core_Texture) + Core_MemoryMgr::kHeaderSize;
    if (giCore_TextureCount % kGrowth == 0) {
        cost += sizeof(_Core_Texture*) *
                    (uint64_t{static_cast<uint32_t>(giCore_TextureCount)} + kGrowth) +
                Core_MemoryMgr::kHeaderSize;
    }
    return cost;
}

} // namespace

bool Core_LoadTexturePackBytes(const uint8_t* bytes, uint32_t size) {
    // The header must be present and the entry table must fit within size before any entry is
    // read.
    if (bytes == nullptr || size < kCoreTexturePackHeaderSize) {
        return false;
    }
    const uint32_t count = ReadU32(bytes);
    const uint32_t dataLength = ReadU32(bytes + 4);
    if (count == 0 || dataLength == 0 ||
        uint64_t{count} * kCoreTexturePackEntrySize + kCoreTexturePackHeaderSize > size) {
        return false;
    }
    auto* entries = static_cast<_Core_TexturePackEntry*>(
        Core_MemTryAlloc(static_cast<uint32_t>(sizeof(_Core_TexturePackEntry) * count)));
    if (entries == nullptr) {
        return false;
    }
    // Every entry is checked before any is bound, so a bad entry leaves the texture list
    // untouched.
    const bool ok = ReadEntries(bytes, size, entries, count, dataLength);
    if (ok) {
        for (uint32_t i = 0; i < count; ++i) {
            _Core_TexturePackEntry entry = entries[i];
            uint8_t* decoded = nullptr;
            const bool compressed = Core_IsDataCompressed(entry.data, entry.dataSize);
            // The entry is bound only when everything it takes fits the budget at once: its
            // decoded pixels and the texture's own record and place in the list, which are
            // allocated while the pixels are still held (a record over the budget is fatal).
            uint64_t needed = NextTextureCost();
            if (compressed) {
                needed += uint64_t{Core_GetUncompressedSize(entry.data, entry.dataSize)} +
                          Core_MemoryMgr::kHeaderSize;
            }
            // An entry over the budget is skipped with a message; the others still load and the
            // result stays true.
            if (needed > UINT32_MAX ||
                !Core_MemFits(static_cast<uint32_t>(needed) - Core_MemoryMgr::kHeaderSize)) {
                std::printf("Core_TexturePackLoadedCallback: entry %u does not fit\n", i);
                continue;
            }
            if (compressed) {
                uint32_t decodedSize = 0;
                decoded = Core_UncompressData(entry.data, entry.dataSize, &decodedSize);
                // A failed decode skips the entry as well.
                if (decoded == nullptr) {
                    std::printf("Core_TexturePackLoadedCallback: entry %u does not fit\n", i);
                    continue;
                }
                entry.data = decoded;
                entry.dataSize = decodedSize;
                entry.flags |= kCoreTexDecompressed;
            }
            Core_BindTexturePackEntry(entry, 0);
            // The decoded pixels are needed only for the upload, so they are freed right after it.
            if (decoded != nullptr) {
                Core_MemFree(decoded);
            }
        }
    }
    Core_MemFree(entries);
    return ok;
}

void Core_AddTexturePack(const char* fileName, Core_FileIOCallback completion) {
    // A missing or empty name is fatal.
    if (fileName == nullptr || fileName[0] == 0) {
        Core_FatalAlert("Core_AddTexturePack: error");
    }
    // The name is copied, at most 1023 characters, because the later steps read the file by it
    // again.
    std::snprintf(gPackName, sizeof gPackName, "%s", fileName);
    gPackCompletion = completion;
    std::memset(gPackHeader, 0, sizeof gPackHeader);
    // Only the header is read here; the chain continues in Core_TexturePackLoadedCallback.
    Core_FileIO_LoadFile(gPackName, gPackHeader, sizeof gPackHeader,
                         &Core_TexturePackLoadedCallback, 0);
}

} // namespace moregames
