#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the more-games screen's data files byte by byte (the loader's inverse): the
// catalogue, string banks, texture packs and picture files, raw or run-length compressed.
// Used by the build's data generator and by the tests, which also write deliberately broken
// files through the override fields.
namespace moregames_data {

using Bytes = std::vector<uint8_t>;

struct GameRecord {
    std::u16string title;
    std::u16string description;
    std::u16string caption;
    uint32_t languageMask = 1;
    uint32_t flags = 0;
    uint32_t frontId = 0;
    uint32_t backId = 0;
    uint32_t buttonId = 0;
    std::string storeURL;
    std::string extraText;
    std::string movieLink;
    std::string productText;
};

struct CatalogueOptions {
    uint16_t flags = 0;
    int32_t countOverride = -1;      // the stored game count instead of the real one
    int32_t bodyLengthOverride = -1; // the stored body length instead of the real one
};

struct TextureSpec {
    std::string name;    // at most 31 characters unless the test wants a bad name
    uint16_t format = 0; // 0 8888, 1 5551, 2 4444, 3 L8A8, 4 565
    uint16_t flags = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    Bytes pixels; // width x height in the format, rows bottom first
    bool compress = false;
    int64_t storedSizeOverride = -1;
    bool unterminatedName = false;
};

// Little-endian appenders.
void PutU16(Bytes& out, uint16_t value);
void PutU32(Bytes& out, uint32_t value);
void PutF32(Bytes& out, float value);

// The run-length form (signature, output size, pairs).
Bytes Compress(const Bytes& raw);
// Decoding, for checks.
Bytes Decompress(const Bytes& packed);

Bytes WriteCatalogue(const std::vector<GameRecord>& games, const CatalogueOptions& options = {});
Bytes WriteStringBank(const std::vector<std::u16string>& strings);
Bytes WriteTexturePack(const std::vector<TextureSpec>& textures);
Bytes WritePicture(uint32_t width, uint32_t height, float u, float v, const Bytes& pixels,
                   bool compress);

// The picture file name of an id: "mgimage" + base-26 name + ".dat".
std::string PictureFileName(uint32_t id);

// Pixels made by program, rows bottom first.
// An RGB 565 picture: a vertical gradient between two colours with a light frame and a
// diagonal band.
Bytes MakeCardPicture(uint32_t width, uint32_t height, uint32_t top, uint32_t bottom);
// An RGB 565 block of one colour (0xRRGGBB).
Bytes MakeSolid565(uint32_t width, uint32_t height, uint32_t colour);
// RGBA 8888 icons: a disc with a glyph ("play", "info", "exit", "arrow") or the soft glow.
Bytes MakeIcon(const std::string& kind, uint32_t size, uint32_t colour);
Bytes MakeGlow(uint32_t size);

bool WriteFile(const std::string& path, const Bytes& bytes);

} // namespace moregames_data
