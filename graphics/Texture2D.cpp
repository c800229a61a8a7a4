/*
 * Reads textures from packages, packs their settings into one flag byte and applies that byte to
 * the active OpenGL texture unit. OnSerialize fills mFlags with the environment in bits 0-2,
 * linear filtering in bit 3, the mipmap mode in bits 4-5 and repeat S and T in bits 6 and 7.
 * GetTextureObject fetches the bitmap's GL name on first use, binds it and sets filters and wrap.
 * Activate compares the flags of the previous and next texture to set only what changed, then
 * loads GetTextureTransformation as the texture matrix, which AnimatedTexture rebuilds from three
 * nodes on every call.
 */
#include "graphics/Texture2D.h"

#include "framework/ObjectManager.h"
#include "framework/Package.h"
#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/Node.h"

namespace {

uint8_t ReadByte(Package& package) {
    uint8_t b = 0;
    package.SerializeBytes(&b, 1);
    return b;
}

constexpr int kBitmapTypeId = 21;

// The bitmap side of a texture: its GL name, colour key and mipmap levels.
GLuint TextureImageName(Bitmap* image) {
    const int32_t name = image->GetTextureObject();
    // A zero or negative name becomes 0, which GetTextureObject treats as not yet fetched, so the
    // bitmap is asked again on the next call.
    return name > 0 ? static_cast<GLuint>(name) : 0;
}
bool TextureImageIsColorKeyed(Bitmap const* image) {
    return image->HasFlag(Bitmap::ColorKeyFlag);
}
bool TextureImageBuildMipmaps(Bitmap* image, int8_t levels) {
    return image->GetMipmapLevels(levels);
}
void ReleaseTextureImage(Bitmap*& image) {
    SafeRelease(image);
}

} // namespace

Texture::~Texture() {
    ReleaseTextureImage(mImage);
}

ClassRecord const* Texture::AsClass() {
    return LinkClass(kTypeId, TimeControlled::AsClass());
}

ClassRecord const* Texture::GetClass() const {
    return AsClass();
}

void Texture::OnSerialize(Package& package) {
    mImage = static_cast<Bitmap*>(package.SerializePointer(kBitmapTypeId, true, false));
    for (uint8_t& c : mBlendColour) {
        c = ReadByte(package);
    }
    // Each mask keeps its field inside its bits; an environment byte of 9 becomes 1 (modulate).
    const uint8_t environment = ReadByte(package) & 7;
    const uint8_t filtering = ReadByte(package) & 1;
    const uint8_t mipmap = ReadByte(package) & 3;
    const uint8_t repeatS = ReadByte(package) & 1;
    const uint8_t repeatT = ReadByte(package) & 1;
    // Example: environment 1, filtering 1, mipmap 2, repeat S 1, repeat T 0 gives 1|8|32|64 =
    // 0x69.
    mFlags = static_cast<uint8_t>(environment | (filtering << 3) | (mipmap << 4) | (repeatS << 6) |
                                  (repeatT << 7));
    // Forgets any earlier name so the next GetTextureObject fetches it from the newly read bitmap.
    mTextureObject = 0;
}

bool Texture::IsColorKeyed() const {
    return mImage != nullptr && TextureImageIsColorKeyed(mImage);
}

GLuint Texture::GetTextureObject() const {
    if (mImage == nullptr) {
        return 0;
    }
    // TexParameter calls act on the bound texture, so the name is bound before filters and wrap
    // are set.
    if (mTextureObject == 0) {
        mTextureObject = TextureImageName(mImage);
        gl::BindTexture(GL_TEXTURE_2D, mTextureObject);
        SetFilteringParameters();
        SetWrap();
    }
    return mTextureObject;
}

void Texture::SetWrap() const {
    gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                      (mFlags & 0x40) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                      (mFlags & 0x80) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

void Texture::SetEnvironmentMode() const {
    static const GLenum kModes[4] = {GL_REPLACE, GL_MODULATE, GL_DECAL, GL_BLEND};
    const int environment = mFlags & 7;
    // The 3-bit field also allows 4 to 7; those leave the current mode as it is.
    if (environment < 4) {
        gl::TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(kModes[environment]));
    }
}

void Texture::SetFilteringParameters() const {
    const bool linear = (mFlags & 0x08) != 0;
    const GLfloat mag = linear ? GL_LINEAR : GL_NEAREST;
    gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    int mode = GetMipmapMode();
    // When the bitmap cannot build its mipmaps, the mipmap bits are cleared in the mutable flags,
    // so later activations use the plain filter.
    if (mode != 0 && mImage != nullptr && !TextureImageBuildMipmaps(mImage, mMipmapLevels)) {
        mFlags = static_cast<uint8_t>(mFlags & ~0x30);
        mode = 0;
    }
    switch (mode) {
    case 0:
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mag);
        break;
    case 1:
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        break;
    case 2:
        if (mImage != nullptr) {
            TextureImageBuildMipmaps(mImage, mMipmapLevels);
        }
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                          linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        gl::TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        break;
    default:
        break;
    }
}

void Texture::Activate(Texture const* previous, Texture const* next, bool) {
    // The same texture keeps even its texture matrix, which the reset below would otherwise clear.
    if (previous == next) {
        return;
    }
    // The texture matrix goes back to identity first, and the mode returns to modelview for
    // callers.
    gl::MatrixMode(GL_TEXTURE);
    gl::LoadIdentity();
    gl::MatrixMode(GL_MODELVIEW);
    if (next == nullptr) {
        return;
    }
    if (next->mImage == nullptr) {
        gl::BindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    if (next->mTextureObject == 0) {
        // Creating the name binds and sets it up; the environment and texture matrix
        // follow from the next activation.
        next->GetTextureObject();
        return;
    }
    // Textures sharing one bitmap share its GL name, so no rebind is needed between them.
    if (previous == nullptr || previous->mImage != next->mImage) {
        gl::BindTexture(GL_TEXTURE_2D, next->mTextureObject);
    }
    if (previous == nullptr) {
        next->SetFilteringParameters();
        next->SetWrap();
        next->SetEnvironmentMode();
    } else {
        // 0x38 covers filtering and mipmap, 0xC0 wrap, 0x07 environment; previous 0xC1 and next
        // 0xC9 differ only by 0x08, so only the filters are set.
        const uint8_t diff = static_cast<uint8_t>(previous->mFlags ^ next->mFlags);
        if (diff & 0x38) {
            next->SetFilteringParameters();
        }
        if (diff & 0xC0) {
            next->SetWrap();
        }
        if (diff & 0x07) {
            next->SetEnvironmentMode();
        }
    }
    if (FMat44 const* matrix = next->GetTextureTransformation()) {
        GLfloat m[16];
        for (int i = 0; i < 16; ++i) {
            // LoadMatrixf takes floats, so each fixed-point entry is converted in the stored
            // order.
            m[i] = matrix->m[i].ToFloat();
        }
        gl::MatrixMode(GL_TEXTURE);
        gl::LoadMatrixf(m);
        gl::MatrixMode(GL_MODELVIEW);
    }
}

// ---------------------------------------------------------------------------------------------

ClassRecord const* AnimatedTexture::AsClass() {
    return LinkClass(kTypeId, Texture::AsClass());
}

ClassRecord const* AnimatedTexture::GetClass() const {
    return AsClass();
}

void AnimatedTexture::OnSerialize(Package& package) {
    Texture::OnSerialize(package);
    mTranslation = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
    mRotation = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
    mScaling = static_cast<Node*>(package.SerializePointer(Node::kTypeId, true, false));
}

FMat44 const* AnimatedTexture::GetTextureTransformation() const {
    // Missing nodes, or nodes not of the expected kind, leave these identity defaults.
    FVec3 t(VnFixed(0), VnFixed(0), VnFixed(0));
    FQuaternion q(VnFixed(1), VnFixed(0), VnFixed(0), VnFixed(0));
    FVec3 s(VnFixed(1), VnFixed(1), VnFixed(1));
    if (auto* node = AsKind<TranslationNode>(mTranslation)) {
        t = node->GetPosition();
    }
    if (auto* node = AsKind<RotationNode>(mRotation)) {
        q = node->GetOrientation();
    }
    if (auto* node = AsKind<ScalingNode>(mScaling)) {
        s = node->GetScaling();
    }
    mMatrix = RotationMatrix(q);
    // Scaling column 0 by x, 1 by y and 2 by z in this column-major layout gives R x S; m[12..14]
    // then add T.
    for (int row = 0; row < 3; ++row) {
        mMatrix.m[row] *= s.x;
        mMatrix.m[4 + row] *= s.y;
        mMatrix.m[8 + row] *= s.z;
    }
    mMatrix.m[12] = t.x;
    mMatrix.m[13] = t.y;
    mMatrix.m[14] = t.z;
    return &mMatrix;
}
