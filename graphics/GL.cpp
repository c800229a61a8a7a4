/*
 * Builds the name table from the header's X-macro lists, then resolves the extension entry points
 * once through eglGetProcAddress into a static table read by ExtensionEntry and
 * HasExtensionEntries.
 */
#include "graphics/GL.h"

#include <EGL/egl.h>

namespace gl {

namespace {

const char* const kNames[kFunctionCount] = {
#define TARNWICK_GL_NAME(kind, name, ret, params, args) #name,
    TARNWICK_GL_CORE_FUNCTIONS(TARNWICK_GL_NAME) TARNWICK_GL_EXTENSION_FUNCTIONS(TARNWICK_GL_NAME)
#undef TARNWICK_GL_NAME
};

// Counts the core rows, which is the first extension index, because the Function enum lists core
// rows before extension rows.
constexpr int kFirstExtension = [] {
    int n = 0;
#define TARNWICK_GL_ONE(kind, name, ret, params, args) ++n;
    TARNWICK_GL_CORE_FUNCTIONS(TARNWICK_GL_ONE)
#undef TARNWICK_GL_ONE
    return n;
}();

struct ExtensionTable {
    void* entries[kFunctionCount - kFirstExtension] = {};
    bool resolved = false;

    void Resolve() {
        for (int i = kFirstExtension; i < kFunctionCount; ++i) {
            // Adds the gl prefix, e.g. BindFramebufferOES becomes glBindFramebufferOES; copying
            // stops so the terminator still fits in 96 bytes.
            char full[96] = "gl";
            int n = 2;
            for (const char* s = kNames[i]; *s != '\0' && n + 1 < int(sizeof full); ++s) {
                full[n++] = *s;
            }
            full[n] = '\0';
            entries[i - kFirstExtension] = reinterpret_cast<void*>(eglGetProcAddress(full));
        }
        resolved = true;
    }
};

ExtensionTable& Table() {
    static ExtensionTable table;
    if (!table.resolved) {
        table.Resolve();
    }
    return table;
}

} // namespace

void* detail::ExtensionEntry(Function f) {
    const int i = static_cast<int>(f);
    // Core functions have no table slot, so they also yield null.
    if (i < kFirstExtension || i >= kFunctionCount) {
        return nullptr;
    }
    return Table().entries[i - kFirstExtension];
}

const char* FunctionName(Function f) {
    const int i = static_cast<int>(f);
    return i >= 0 && i < kFunctionCount ? kNames[i] : "";
}

bool HasExtensionEntries() {
    for (void* e : Table().entries) {
        if (e == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace gl
