/*
 * Resolves the OpenGL ES framebuffer-object extension entry points once through EGL into one
 * shared table, and prints the GL error state on request.
 */
#include "crosspromo/OpenGLSupport/CoreGL.h"

#include <EGL/egl.h>

#include <cstdio>

namespace moregames {

namespace {

// complete is only ever cleared, so after a run of calls it tells whether every name resolved.
template <typename T> void Resolve(T& entry, const char* name, bool& complete) {
    entry = reinterpret_cast<T>(eglGetProcAddress(name));
    complete = complete && entry != nullptr;
}

} // namespace

const CoreGLExtensions& CoreGLExt() {
    // The lambda runs on the first call only and later calls return the same table; its complete
    // flag is false when any of the ten lookups came back null.
    static const CoreGLExtensions sTable = [] {
        CoreGLExtensions t;
        bool complete = true;
        Resolve(t.GenFramebuffers, "glGenFramebuffersOES", complete);
        Resolve(t.DeleteFramebuffers, "glDeleteFramebuffersOES", complete);
        Resolve(t.BindFramebuffer, "glBindFramebufferOES", complete);
        Resolve(t.FramebufferRenderbuffer, "glFramebufferRenderbufferOES", complete);
        Resolve(t.FramebufferTexture2D, "glFramebufferTexture2DOES", complete);
        Resolve(t.CheckFramebufferStatus, "glCheckFramebufferStatusOES", complete);
        Resolve(t.GenRenderbuffers, "glGenRenderbuffersOES", complete);
        Resolve(t.DeleteRenderbuffers, "glDeleteRenderbuffersOES", complete);
        Resolve(t.BindRenderbuffer, "glBindRenderbufferOES", complete);
        Resolve(t.RenderbufferStorage, "glRenderbufferStorageOES", complete);
        t.complete = complete;
        return t;
    }();
    return sTable;
}

void Core_PrintGLError(const char* where) {
    // glGetError returns and clears one error flag per call, so a single call reports at most one
    // error.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::printf("OpenGL error 0x%04X in %s\n", error, where);
    }
}

} // namespace moregames
