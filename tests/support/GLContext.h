#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test {

// A real OpenGL ES 1.1 (common profile) context without a display: Mesa's software
// renderer on EGL's surfaceless platform, drawing into a pbuffer of the given size.
// The context is current on the calling thread from construction to destruction.
class GLContext {
public:
    struct Rgba {
        uint8_t r, g, b, a;
        bool operator==(const Rgba&) const = default;
    };

    explicit GLContext(int width = 320, int height = 480);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // False when no context could be made; Error() then says why.
    bool IsValid() const { return mContext != nullptr; }
    const std::string& Error() const { return mError; }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void MakeCurrent();

    // Whether the context lists the GL extension (e.g. "GL_OES_framebuffer_object").
    bool HasExtension(const char* name) const;

    // The framebuffer as RGBA, top row first (screen coordinates, y down).
    std::vector<Rgba> ReadPixels() const;
    // The same into `pixels`, reusing its storage: a test that reads every frame back allocates
    // the frame once.
    void ReadPixels(std::vector<Rgba>& pixels) const;
    // One pixel at (x, y), y counted from the top.
    Rgba PixelAt(int x, int y) const;

private:
    int mWidth;
    int mHeight;
    void* mDisplay = nullptr;
    void* mContext = nullptr;
    void* mSurface = nullptr;
    std::string mError;
};

// A test with a fresh GL context of the default size and the GL call counters reset.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    GLContext& Context() { return *mContext; }

private:
    std::unique_ptr<GLContext> mContext;
};

} // namespace test
