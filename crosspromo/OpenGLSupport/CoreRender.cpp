/*
 * Keeps one global buffer for the primitive between crBegin and crEnd. crColor4f and crTexCoord2f
 * set the current attributes, each crVertex3f copies them along with the position, and crEnd binds
 * a texture, draws the buffer as vertex arrays and records what it drew. Quads are expanded as
 * their vertices arrive, so crEnd draws them as plain triangles. Texturing is read as each vertex
 * and texture coordinate is added and again at crEnd, flat colour only at crEnd. The matrix calls
 * pass straight to GL; the scissor and the 2D projection map the screen's landscape points onto
 * the portrait surface.
 */
#include "crosspromo/OpenGLSupport/CoreRender.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "crosspromo/Core/CoreFatal.h"

namespace moregames {

namespace {

// The single immediate-mode state shared by every cr call; crResetState puts it back to its
// defaults.
CrImmediateState gState;
// The landscape screen size; the surface itself is 320 wide and 480 high.
constexpr float kWindWidth = 480.0f;
constexpr float kWindHeight = 320.0f;

void AppendVertex(const float* position, const float* colour, const float* texCoord) {
    std::memcpy(gState.vertices + gState.vertexFloats, position, 3 * sizeof(float));
    gState.vertexFloats += 3;
    std::memcpy(gState.colours + gState.colourFloats, colour, 4 * sizeof(float));
    gState.colourFloats += 4;
    // Texture coordinates are stored only while texturing is on, so texCoordFloats can fall behind
    // vertexFloats when texturing changes inside a primitive.
    if ((gState.flags & kCrTexturing) != 0) {
        std::memcpy(gState.texCoords + gState.texCoordFloats, texCoord, 2 * sizeof(float));
        gState.texCoordFloats += 2;
    }
}

} // namespace

const CrImmediateState& crGetState() {
    return gState;
}

void crResetState() {
    gState = CrImmediateState{};
}

void crBegin(uint32_t type) {
    // Accepted are kCrQuads and the GL modes from GL_LINES to GL_TRIANGLE_FAN, which leaves out
    // GL_POINTS.
    if (type != kCrQuads && (type < GL_LINES || type > GL_TRIANGLE_FAN)) {
        Core_FatalAlert("Unsupported primitive type.");
    }
    gState.type = type;
    // The counts restart, but the current colour, texture coordinate, flags and texture carry over
    // from earlier primitives.
    gState.vertexFloats = 0;
    gState.colourFloats = 0;
    gState.texCoordFloats = 0;
    gState.quadVertices = 0;
}

void crColor4f(float r, float g, float b, float a) {
    gState.colour[0] = r;
    gState.colour[1] = g;
    gState.colour[2] = b;
    gState.colour[3] = a;
}

void crTexCoord2f(float u, float v) {
    gState.texCoord[0] = u;
    // With texturing on and a texture set, v is flipped at the time of the call: 0.25 is stored as
    // 0.75.
    gState.texCoord[1] =
        ((gState.flags & kCrTexturing) != 0 && gState.texture != nullptr) ? 1.0f - v : v;
}

void crVertex3f(float x, float y, float z) {
    // The limit is checked before the vertex and any quad copies are added. If the 128th vertex is
    // a quad's third, its two copies bring the buffer to 130, which the six spare floats of
    // vertices hold.
    if (gState.vertexFloats >= kCrMaxVertices * 3) {
        return;
    }
    const float position[3] = {x, y, z};
    AppendVertex(position, gState.colour, gState.texCoord);
    // quadVertices counts submitted vertices only, so the third vertex of each quad (3, 7, 11,
    // ...) triggers the copies. The quad's first vertex lies two before it because each earlier
    // quad left six.
    if (gState.type == kCrQuads && ++gState.quadVertices % 4 == 3) {
        // v1, v2, v3 then v1 and v3 again: the fourth vertex completes v1, v3, v4.
        const int v3 = gState.vertexFloats / 3 - 1;
        const int v1 = v3 - 2;
        const int t3 = gState.texCoordFloats / 2 - 1;
        const int t1 = t3 - 2;
        const bool texturing = (gState.flags & kCrTexturing) != 0;
        for (int v : {v1, v3}) {
            float p[3];
            float c[4];
            float t[2] = {0, 0};
            std::memcpy(p, gState.vertices + v * 3, sizeof p);
            std::memcpy(c, gState.colours + v * 4, sizeof c);
            if (texturing) {
                // The copied texture coordinates are located from texCoordFloats, not from the
                // vertex index.
                std::memcpy(t, gState.texCoords + (v == v1 ? t1 : t3) * 2, sizeof t);
            }
            AppendVertex(p, c, t);
        }
    }
}

void crVertex2f(float x, float y) {
    crVertex3f(x, y, 0.0f);
}

void crEnd() {
    const bool texturing = (gState.flags & kCrTexturing) != 0;
    _Core_Texture* texture =
        texturing && gState.texture != nullptr ? gState.texture : Core_GetWhiteTexture();
    glBindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->glName : 0);
    const bool flat = (gState.flags & kCrFlatColour) != 0;
    // Flat colour draws every vertex with the current colour and leaves the colour array off,
    // ignoring the per-vertex colours.
    if (flat) {
        glColor4f(gState.colour[0], gState.colour[1], gState.colour[2], gState.colour[3]);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, gState.vertices);
    if (!flat) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, gState.colours);
    }
    const bool coords = texturing || (gState.flags & kCrTexCoords) != 0;
    if (coords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, gState.texCoords);
    }
    // Quads were already split by crVertex3f, so each quad's six buffered vertices make two
    // triangles.
    const GLenum mode = gState.type == kCrQuads ? GL_TRIANGLES : gState.type;
    // The buffer is not cleared here; it stays until the next crBegin.
    const int count = gState.vertexFloats / 3;
    glDrawArrays(mode, 0, count);
    gState.lastMode = mode;
    gState.lastVertexCount = count;
    // All three arrays are switched off after the draw, so later draws do not read this buffer.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void crEnable(uint32_t what) {
    // GL_TEXTURE_2D and kCrFlatColour change only the buffer's flags, not GL's own state.
    // Lighting, depth test and light 0 go to GL; any other value is ignored.
    switch (what) {
    case GL_TEXTURE_2D:
        gState.flags |= kCrTexturing;
        break;
    case kCrFlatColour:
        gState.flags |= kCrFlatColour;
        break;
    case GL_LIGHTING:
    case GL_DEPTH_TEST:
    case GL_LIGHT0:
        glEnable(what);
        break;
    default:
        break;
    }
}

void crDisable(uint32_t what) {
    switch (what) {
    case GL_TEXTURE_2D:
        gState.flags &= ~kCrTexturing;
        break;
    case kCrFlatColour:
        gState.flags &= ~kCrFlatColour;
        break;
    case GL_LIGHTING:
    case GL_DEPTH_TEST:
    case GL_LIGHT0:
        glDisable(what);
        break;
    default:
        break;
    }
}

void crSetTexture(_Core_Texture* texture) {
    gState.texture = texture;
}

void crMatrixMode(GLenum mode) {
    glMatrixMode(mode);
}

void crLoadIdentity() {
    glLoadIdentity();
}

void crScalef(float x, float y, float z) {
    glScalef(x, y, z);
}

void crRotatef(float angle, float x, float y, float z) {
    glRotatef(angle, x, y, z);
}

void crTranslatef(float x, float y, float z) {
    glTranslatef(x, y, z);
}

void crPushMatrix() {
    glPushMatrix();
}

void crPopMatrix() {
    glPopMatrix();
}

void crOrtho2D(float left, float right, float bottom, float top) {
    glOrthof(left, right, bottom, top, -1.0f, 1.0f);
}

void crPerspective(float fovy, float aspect, float zNear, float zFar) {
    const float radians = fovy / 2.0f * static_cast<float>(M_PI) / 180.0f;
    const float depth = zFar - zNear;
    const float sine = std::sin(radians);
    // A zero depth range, a half-angle whose sine is zero, or a zero aspect would divide by zero,
    // so the call then leaves the matrix as it is.
    if (depth == 0.0f || sine == 0.0f || aspect == 0.0f) {
        return;
    }
    // Worked: fovy 90 gives a 45 degree half-angle and a cotangent of 1, so with aspect 1.5, m[0]
    // = 0.667 and m[5] = 1. The matrix is column-major, with -1 in m[11] for the perspective
    // divide.
    const float cotangent = std::cos(radians) / sine;
    GLfloat m[16] = {};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / depth;
    m[11] = -1.0f;
    m[14] = -2.0f * zNear * zFar / depth;
    glMultMatrixf(m);
}

void crSetClipRect(const RectFloat32* rect) {
    if (rect == nullptr) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // The landscape rectangle is turned onto the portrait surface, whose GL origin is bottom-left:
    // x0 10, y0 20, x1 110, y1 70 becomes x 250, y 370, width 50, height 100.
    glScissor(static_cast<GLint>(kWindHeight - rect->y1), static_cast<GLint>(kWindWidth - rect->x1),
              static_cast<GLsizei>(rect->y1 - rect->y0), static_cast<GLsizei>(rect->x1 - rect->x0));
    glEnable(GL_SCISSOR_TEST);
}

void Core_Set2DFrustum(bool enter) {
    if (enter) {
        // Only the outermost enter sets the projection, and only the matching outermost leave
        // restores it; nested calls just count, and a leave at depth zero does nothing.
        if (++gState.nesting2D == 1) {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            glLoadIdentity();
            // The surface is portrait, 320 by 480 with y down. The rotation and translation,
            // applied to vertices in reverse call order, send a landscape point (x, y) to (320 -
            // y, x), e.g. (100, 50) to (270, 100).
            glOrthof(0.0f, kWindHeight, kWindWidth, 0.0f, -1.0f, 1.0f);
            glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
            glTranslatef(0.0f, -kWindHeight, 0.0f);
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
        }
    } else if (gState.nesting2D > 0 && --gState.nesting2D == 0) {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

} // namespace moregames
