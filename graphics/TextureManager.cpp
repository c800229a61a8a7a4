/*
 * Uploads bitmaps' prepared pixel buffers into OpenGL textures and deletes them, through one
 * lazily made instance. LoadTexture checks its inputs, works out how many bytes OpenGL will read
 * and refuses a bitmap upload buffer shorter than that. It then makes a name, clears old errors,
 * binds, uploads compressed for paletted data or plain otherwise, and records the error with an
 * optional listener call. GetGLPixelFormats supplies the GL format values for each pixel format.
 */
#include "graphics/TextureManager.h"

#include "graphics/Bitmap.h"
#include "graphics/GL.h"
#include "graphics/Palette.h"

namespace {

GLTextureManager* gInstance = nullptr;

// Bytes OpenGL reads for a width x height image of `bytesPerPixel` at an unpack alignment.
int64_t UploadBytes(int width, int height, int bytesPerPixel, int alignment) {
    // The last row is not padded to the alignment. Example: width 3, 3 bytes per pixel, height 2,
    // alignment 4 gives a row of 9, padded to 12, so 12 + 9 = 21.
    const int64_t row = int64_t{width} * bytesPerPixel;
    const int64_t padded = (row + alignment - 1) / alignment * alignment;
    return height <= 0 ? 0 : padded * (height - 1) + row;
}

} // namespace

GLTextureManager* GLTextureManager::Get() {
    if (gInstance == nullptr) {
        gInstance = new GLTextureManager;
    }
    return gInstance;
}

void GLTextureManager::Destroy() {
    // Nulling the pointer lets the next Get() build a fresh instance.
    delete gInstance;
    gInstance = nullptr;
}

void GetGLPixelFormats(PixelFormat::Type code, int& internalFormat, int& format, int& type) {
    switch (code) {
    case PixelFormat::RGB565:
        internalFormat = GL_RGB, format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case PixelFormat::RGB888:
        internalFormat = GL_RGB, format = GL_RGB, type = GL_UNSIGNED_BYTE;
        break;
    case PixelFormat::RGBA5551:
        internalFormat = GL_RGBA, format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
        break;
    case PixelFormat::RGBA4444:
        internalFormat = GL_RGBA, format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
        break;
    case PixelFormat::RGBA8888:
        internalFormat = GL_RGBA, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
        break;
    case PixelFormat::A8:
        internalFormat = GL_ALPHA, format = GL_ALPHA, type = GL_UNSIGNED_BYTE;
        break;
    case PixelFormat::I8_RGB565:
        internalFormat = GL_PALETTE8_R5_G6_B5_OES, type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case PixelFormat::I8_RGBA8888:
        internalFormat = GL_PALETTE8_RGBA8_OES, type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case PixelFormat::I8_RGBA5551:
        internalFormat = GL_PALETTE8_RGB5_A1_OES, type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    default:
        // Unknown codes fall back to RGB with a format of 0.
        internalFormat = GL_RGB, format = 0, type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    }
}

int32_t GLTextureManager::LoadTexture(BitmapImplementor* bitmap, signed char* pixels, int width,
                                      int height, PixelFormat::Type format) {
    if (pixels == nullptr || bitmap == nullptr) {
        return -1;
    }
    // Whether the data is indexed follows the bitmap's upload format, not the format argument.
    const bool indexed = PixelFormat::IsIndexed(bitmap->GetUploadFormat());
    const Palette* palette = bitmap->GetPalette();
    int64_t size = 0;
    if (indexed) {
        // The palette area in front of the indices is sized by the palette.
        if (palette == nullptr) {
            return -1;
        }
        // The indices follow the palette, one byte per texel: a palette of 512 bytes and 64 x 64
        // texels gives 4608.
        size = int64_t{palette->NumBytesInFilledPalette()} + int64_t{width} * height;
    } else {
        // Alignment 4 matches the unpack alignment set before the upload.
        size = UploadBytes(width, height, PixelFormat::GetBytesPerPixel(format), 4);
    }
    // OpenGL would read past the end of a buffer shorter than the texture.
    if (pixels == bitmap->GetUploadBuffer() && size > bitmap->GetUploadBufferSize()) {
        return -1;
    }

    GLuint name = 0;
    gl::GenTextures(1, &name);
    // OpenGL never hands out 0 as a texture name, so 0 means none was made.
    if (name == 0) {
        return -1;
    }
    // Errors left over from earlier calls are not this upload's.
    while (gl::GetError() != GL_NO_ERROR) {
    }
    gl::BindTexture(GL_TEXTURE_2D, name);
    int internalFormat = 0, glFormat = 0, type = 0;
    GetGLPixelFormats(format, internalFormat, glFormat, type);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The bitmap keeps the formats even when the upload below fails.
    bitmap->SetGLFormats(internalFormat, glFormat, type);
    if (indexed) {
        gl::CompressedTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLenum>(internalFormat), width,
                                 height, 0, static_cast<GLsizei>(size), pixels);
    } else {
        gl::TexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0,
                       static_cast<GLenum>(glFormat), static_cast<GLenum>(type), pixels);
    }
    // Only one error is read after the upload; the name is kept and returned even when OpenGL
    // refused the data.
    mLastUploadError = gl::GetError();
    if (mLastUploadError != GL_NO_ERROR && mListener != nullptr) {
        mListener(static_cast<int32_t>(name), mLastUploadError, mListenerUser);
    }
    return static_cast<int32_t>(name);
}

void GLTextureManager::UnloadTexture(unsigned int texture) {
    const GLuint name = texture;
    gl::DeleteTextures(1, &name);
}
