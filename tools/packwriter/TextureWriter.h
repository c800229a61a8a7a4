#pragma once

#include <array>
#include <cstdint>

#include "tools/packwriter/ObjectRef.h"

// Package forms of textures and of appearances that wear them, field by field as
// graphics/Texture2D and the appearance of graphics/RenderState read them. Each function
// writes one object's body; the reference in front of it is the caller's.
namespace packwriter {

enum TextureObjectType : int { kTextureType = 48 };

// How a texture combines with the vertex colours (the texture environment).
enum class TextureEnvironment : uint8_t { kReplace = 0, kModulate = 1, kDecal = 2, kBlend = 3 };

struct TextureForm {
    // The bitmap (written with its type byte); null draws untextured.
    ObjectRef image = NullRef();
    // The constant colour of the blend environment.
    std::array<uint8_t, 3> blendColour{255, 255, 255};
    TextureEnvironment environment = TextureEnvironment::kModulate;
    // Linear filtering (else nearest).
    bool linear = true;
    // 0 the base level only, 1 the nearest mipmap level, 2 between levels.
    uint8_t mipmap = 0;
    // Repeat along s and t (else clamp to the edge).
    bool repeatS = true;
    bool repeatT = true;
};

// Texture: the bitmap (type byte), the blend colour (three bytes), then one byte each for the
// environment, filtering, mipmap mode, repeat along s and repeat along t.
void WriteTexture(PackageWriter& w, const TextureForm& t);

// Appearance on `layer` with no material, geometry mode, fog or compositing mode, wearing up
// to two textures (type byte each; null: none).
void WriteTexturedAppearance(PackageWriter& w, int8_t layer, const ObjectRef& texture0,
                             const ObjectRef& texture1 = NullRef());

} // namespace packwriter
