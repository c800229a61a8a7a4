#pragma once

// The library's door to OpenGL ES 1.1. The core entry points come from the ES 1.1 library;
// the framebuffer-object entry points (GL_OES_framebuffer_object), which that library does not
// export, are looked up through EGL once and reached through CoreGLExt().
#include <GLES/gl.h>
#include <GLES/glext.h>

namespace moregames {

struct CoreGLExtensions {
    PFNGLGENFRAMEBUFFERSOESPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEROESPROC FramebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSOESPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSOESPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSOESPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFEROESPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEOESPROC RenderbufferStorage = nullptr;
    bool complete = false;
};

const CoreGLExtensions& CoreGLExt();

// Prints "OpenGL error 0x%04X in %s\n" when the GL error state is set.
void Core_PrintGLError(const char* where);

} // namespace moregames
