#pragma once

#include <cstdint>

#include "crosspromo/Core/CoreFileIO.h"
#include "crosspromo/OpenGLSupport/CoreGL.h"

// Textures of the screen: the five pixel-format records, the texture records and their
// registry (names compared ignoring case; the first of a name wins), the white texture, and
// the texture pack loader. The pack is outside bytes: its header, every entry's name, format,
// size and stored bytes are checked before anything is bound, and a pack with any bad entry
// is refused as a whole (its completion gets 1) without binding anything. A duplicate name
// releases the texture made for it.
namespace moregames {

struct Core_TexMeta {
    GLenum internalFormat;
    GLenum type;
    uint32_t unused[2];
    GLenum format;
};

extern Core_TexMeta gsCore_TexMeta8888;
extern Core_TexMeta gsCore_TexMeta5551;
extern Core_TexMeta gsCore_TexMeta4444;
extern Core_TexMeta gsCore_TexMetaL8A8;
extern Core_TexMeta gsCore_TexMeta565;

enum : uint16_t {
    kCoreTexOwnsGL = 0x2,
    kCoreTexNearest = 0x4,
    kCoreTexClamp = 0x8,
    kCoreTexFromPack = 0x10,
    kCoreTexDecompressed = 0x20,
};

struct _Core_Texture {
    char name[32];
    uint16_t group;
    uint16_t flags;
    uint16_t width;
    uint16_t height;
    uint32_t glName;
    const Core_TexMeta* format;
};

// One entry of a texture pack as read from its 48 bytes.
struct _Core_TexturePackEntry {
    char name[32];
    uint32_t storedSize;
    uint16_t format; // 0 8888, 1 5551, 2 4444, 3 L8A8, 4 565
    uint16_t flags;
    uint16_t width;
    uint16_t height;
    const uint8_t* data;
    uint32_t dataSize;
};

constexpr uint32_t kCoreTexturePackHeaderSize = 8;
constexpr uint32_t kCoreTexturePackEntrySize = 48;

// GL state, format records and the white texture; clean-up releases every texture.
void Core_Rendering_Setup();
void Core_Rendering_Cleanup();
void Core_OpenGL_Setup();
void Core_OpenGL_Cleanup();
void Core_Textures_Cleanup();
_Core_Texture* Core_GetWhiteTexture();

// Bytes per pixel of a pack format (0 for an unknown format) and its record (null).
uint32_t Core_TexBytesPerPixel(uint16_t format);
const Core_TexMeta* Core_TexMetaOf(uint16_t format);

_Core_Texture* Core_CreateTexture(const char* name, uint16_t width, uint16_t height,
                                  uint16_t group);
// Registers the record unless one of the same group and name exists; returns the count.
int32_t Core_AddTexture(_Core_Texture* texture);
// Registers the record, or releases it (GL texture and record) when its name is taken;
// returns the registered record of that name.
_Core_Texture* Core_AddOrReleaseTexture(_Core_Texture* texture);
_Core_Texture* Core_GetTexture(const char* name);
int32_t Core_GetTextureCount();
// The registry's capacity (it grows 16 entries at a time).
int32_t Core_GetTextureCapacity();
int Core_ReleaseTexture(const char* name);
void Core_ReleaseAllTextures();
// Creates, fills and registers nothing: makes the GL texture of the record from the pixels.
void Core_BindTexture(_Core_Texture* texture, const void* pixels);
_Core_Texture* Core_BindTexturePackEntry(const _Core_TexturePackEntry& entry, uint16_t group);

// Loads a texture pack file of the bundle and binds every texture; the completion gets 0 or 1.
void Core_AddTexturePack(const char* fileName, Core_FileIOCallback completion);
// Parses a whole pack held in memory (header, entries, data) and binds it; false when the pack
// is refused. The buffer must stay alive until Core_Textures_Cleanup when kept is true.
bool Core_LoadTexturePackBytes(const uint8_t* bytes, uint32_t size);

} // namespace moregames
