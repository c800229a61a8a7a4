#pragma once

#include "graphics/PixelFormat.h"

#include <cstdint>

class BitmapImplementor;

// Creates and deletes the OpenGL ES texture objects of bitmaps. One instance, made on the
// first Get(); nothing else in the program creates textures.
class GLTextureManager {
public:
    // Called after an upload that OpenGL refused: the texture name (kept and returned all the
    // same) and the first error glGetError reported.
    using UploadErrorListener = void (*)(int32_t texture, uint32_t glError, void* user);

    static GLTextureManager* Get();
    // Deletes the instance (exit-time teardown); the next Get() makes a new one.
    static void Destroy();

    virtual ~GLTextureManager() = default;
    GLTextureManager(const GLTextureManager&) = delete;
    GLTextureManager& operator=(const GLTextureManager&) = delete;

    // Makes a texture of width x height (the padded power-of-two size) from the prepared
    // upload buffer of `bitmap` and stores the three GL format values in the bitmap. For the
    // indexed formats the buffer holds a complete 256-entry palette, then one index per texel.
    // Returns the texture name, or -1 when pixels is null, when an indexed upload has no
    // palette to size it, or when no texture name could be made. A name is returned even when
    // OpenGL refuses the data; the refusal is kept in GetLastUploadError() and reported to the
    // listener.
    int32_t LoadTexture(BitmapImplementor* bitmap, signed char* pixels, int width, int height,
                        PixelFormat::Type format);
    // Deletes one texture.
    void UnloadTexture(unsigned int texture);

    // GL_NO_ERROR when the last LoadTexture was accepted.
    uint32_t GetLastUploadError() const { return mLastUploadError; }
    void SetUploadErrorListener(UploadErrorListener listener, void* user) {
        mListener = listener;
        mListenerUser = user;
    }

private:
    GLTextureManager() = default;

    uint32_t mLastUploadError = 0;
    UploadErrorListener mListener = nullptr;
    void* mListenerUser = nullptr;
};

// The OpenGL internal format, format and type of a pixel format. For the paletted formats
// the format output is left as it is (they are uploaded compressed).
void GetGLPixelFormats(PixelFormat::Type code, int& internalFormat, int& format, int& type);
