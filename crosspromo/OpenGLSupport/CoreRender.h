#pragma once

#include <cstdint>

#include "crosspromo/OpenGLSupport/CoreGL.h"
#include "crosspromo/OpenGLSupport/CoreTextures.h"

// The screen's immediate-mode drawing over OpenGL ES 1.1: vertices, colours and texture
// coordinates are buffered between crBegin and crEnd (at most 128 vertices; more are dropped)
// and drawn with vertex arrays. Quads (kCrQuads) are drawn as two triangles each. Also the
// matrix helpers, the perspective projection, the scissor rectangle and the nested 2D
// projection in which positions are the screen's landscape points (480 by 320, y down) on the
// portrait surface. An unknown primitive type is fatal ("Unsupported primitive type.").
namespace moregames {

constexpr uint32_t kCrQuads = 0x80000;
constexpr uint32_t kCrTexturing = 0x10000;
constexpr uint32_t kCrTexCoords = 0x20000;
constexpr uint32_t kCrFlatColour = 0x40000;
constexpr int kCrMaxVertices = 128;

struct RectFloat32 {
    float x0, y0, x1, y1;
};

// The buffered primitive, for inspection.
struct CrImmediateState {
    uint32_t type = 0;
    float vertices[kCrMaxVertices * 3 + 6] = {};
    float colours[520] = {};
    float texCoords[260] = {};
    int vertexFloats = 0;
    int colourFloats = 0;
    int texCoordFloats = 0;
    int quadVertices = 0;
    float colour[4] = {1, 1, 1, 1};
    float texCoord[2] = {0, 0};
    uint32_t flags = 0;
    _Core_Texture* texture = nullptr;
    uint32_t nesting2D = 0;
    // What the last crEnd drew: its GL mode and vertex count.
    GLenum lastMode = 0;
    int lastVertexCount = 0;
};

const CrImmediateState& crGetState();
void crResetState();

void crBegin(uint32_t type);
void crColor4f(float r, float g, float b, float a);
void crTexCoord2f(float u, float v);
void crVertex3f(float x, float y, float z);
void crVertex2f(float x, float y);
void crEnd();
void crEnable(uint32_t what);
void crDisable(uint32_t what);
void crSetTexture(_Core_Texture* texture);
void crMatrixMode(GLenum mode);
void crLoadIdentity();
void crScalef(float x, float y, float z);
void crRotatef(float angle, float x, float y, float z);
void crTranslatef(float x, float y, float z);
void crPushMatrix();
void crPopMatrix();
void crOrtho2D(float left, float right, float bottom, float top);
void crPerspective(float fovy, float aspect, float zNear, float zFar);
void crSetClipRect(const RectFloat32* rect);
void Core_Set2DFrustum(bool enter);

} // namespace moregames
