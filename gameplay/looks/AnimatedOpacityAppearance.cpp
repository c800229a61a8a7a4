/*
 * Programs the OpenGL ES 1.1 texture combiners for each opacity-animated appearance and feeds the
 * opacity into them as the texture environment colour's alpha. ControlValue receives the animated
 * opacity from a controller. At draw time each SetupTextureUnits binds textures to units,
 * describes each unit as a Combiner, writes it with Program, and then adds the constant colour. A
 * two-texture cross-fade also calls UseAlphaAsWeight after Program.
 */
#include "gameplay/looks/AnimatedOpacityAppearance.h"

#include "framework/Controller.h"
#include "graphics/GL.h"

namespace {

// One texture unit's combiner: mode, colour function with its sources and alpha function
// with its sources (0 where a source is not set).
struct Combiner {
    GLenum rgb;
    GLenum rgbSources[3];
    GLenum alpha;
    GLenum alphaSources[3];
};

// Slot i of a Combiner maps to the SRCi and OPERANDi enums. A 0 source writes neither, so that
// slot keeps whatever state the unit already had. Colour operands are written as SRC_COLOR and
// alpha operands as SRC_ALPHA.
void Program(Combiner const& c) {
    static const GLenum kRgbSource[3] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB};
    static const GLenum kRgbOperand[3] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB};
    static const GLenum kAlphaSource[3] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA};
    static const GLenum kAlphaOperand[3] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA,
                                            GL_OPERAND2_ALPHA};
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, static_cast<GLint>(c.rgb));
    gl::TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, static_cast<GLint>(c.alpha));
    for (int i = 0; i < 3; ++i) {
        if (c.rgbSources[i] != 0) {
            gl::TexEnvi(GL_TEXTURE_ENV, kRgbSource[i], static_cast<GLint>(c.rgbSources[i]));
            gl::TexEnvi(GL_TEXTURE_ENV, kRgbOperand[i], GL_SRC_COLOR);
        }
        if (c.alphaSources[i] != 0) {
            gl::TexEnvi(GL_TEXTURE_ENV, kAlphaSource[i], static_cast<GLint>(c.alphaSources[i]));
            gl::TexEnvi(GL_TEXTURE_ENV, kAlphaOperand[i], GL_SRC_ALPHA);
        }
    }
}

// The interpolation weight of the two-texture cross-fades reads the previous unit's alpha
// (its colour operand is the alpha): set after Program.
void UseAlphaAsWeight(GLenum operand) {
    gl::TexEnvi(GL_TEXTURE_ENV, operand, GL_SRC_ALPHA);
}

// Unit 0 of the two-texture cross-fades: texture 1's colour, its alpha times the opacity.
constexpr Combiner kFadeUnit0 = {
    GL_REPLACE, {GL_TEXTURE, 0, 0}, GL_MODULATE, {GL_TEXTURE, GL_CONSTANT, 0}};

} // namespace

// This body runs before the Appearance base destructor, so every shared slot is already null by
// then.
AnimatedOpacityAppearanceBase::~AnimatedOpacityAppearanceBase() {
    // The shared sub-objects belong to the package appearance this copy was made from.
    SetTexture(0, nullptr);
    SetTexture(1, nullptr);
    SetMaterial(nullptr);
    SetGeometryMode(nullptr);
    SetFog(nullptr);
    SetCompositingMode(nullptr);
}

void AnimatedOpacityAppearanceBase::ControlValue(int channel, bool set, Controller* controller) {
    if (channel != kOpacityChannel || controller == nullptr) {
        return;
    }
    if (set) {
        // For example, a controller value of 128 stores opacity 128.
        mOpacity = static_cast<int16_t>(controller->GetLongValue());
    } else {
        controller->SetValue(static_cast<int32_t>(mOpacity));
    }
}

void AnimatedOpacityAppearanceBase::SetEnvironmentColour() const {
    // The colour is white, so only the alpha matters to the combiners: opacity 255 gives 1.0, 128
    // gives about 0.50. The environment colour belongs to the active unit.
    const GLfloat colour[4] = {1.0f, 1.0f, 1.0f, static_cast<GLfloat>(mOpacity) / 255.0f};
    gl::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
}

// GL_INTERPOLATE gives Arg0*Arg2 + Arg1*(1 - Arg2). On unit 1 that is previous (T1) times previous
// alpha (a1*o), plus T0 times the rest. With a1 = 1 and o = 128, the result is about half of each
// texture.
bool AnimatedOpacityAppearance::SetupTextureUnits(RenderState* state) const {
    ActivateTextureUnitAndBindTexture(0, GetTexture(1), state);
    Program(kFadeUnit0);
    SetEnvironmentColour();
    ActivateTextureUnitAndBindTexture(1, GetTexture(0), state);
    Program({GL_INTERPOLATE,
             {GL_PREVIOUS, GL_TEXTURE, GL_PREVIOUS},
             GL_REPLACE,
             {GL_PRIMARY_COLOR, 0, 0}});
    // Program writes OPERAND2_RGB as SRC_COLOR, so the switch to alpha must come after it or it
    // would be overwritten.
    UseAlphaAsWeight(GL_OPERAND2_RGB);
    return true;
}

// Unit 1 differs from AnimatedOpacityAppearance only in its alpha: REPLACE uses just Arg0, which
// here is texture 0's alpha.
bool AnimatedOpacityAppearanceAlphaTGA::SetupTextureUnits(RenderState* state) const {
    ActivateTextureUnitAndBindTexture(0, GetTexture(1), state);
    Program(kFadeUnit0);
    SetEnvironmentColour();
    ActivateTextureUnitAndBindTexture(1, GetTexture(0), state);
    Program({GL_INTERPOLATE,
             {GL_PREVIOUS, GL_TEXTURE, GL_PREVIOUS},
             GL_REPLACE,
             {GL_TEXTURE, GL_CONSTANT, 0}});
    UseAlphaAsWeight(GL_OPERAND2_RGB);
    return true;
}

bool AnimatedOpacityAppearanceWithTransparency::SetupTextureUnits(RenderState* state) const {
    // Texture 0 goes on unit 1 first so that unit 0 can read it through the crossbar.
    ActivateTextureUnitAndBindTexture(1, GetTexture(0), state);
    ActivateTextureUnitAndBindTexture(0, GetTexture(1), state);
    // Unit 0's alpha interpolates T1's alpha and unit 1's texture alpha by the constant alpha,
    // giving a1*o + a0*(1 - o).
    Program(
        {GL_REPLACE, {GL_TEXTURE, 0, 0}, GL_INTERPOLATE, {GL_TEXTURE, GL_TEXTURE1, GL_CONSTANT}});
    SetEnvironmentColour();
    // Unit 1 already has texture 0 bound, so it is only made active here to be programmed.
    gl::ActiveTexture(GL_TEXTURE1);
    Program({GL_INTERPOLATE,
             {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT},
             GL_MODULATE,
             {GL_PREVIOUS, GL_PRIMARY_COLOR, 0}});
    UseAlphaAsWeight(GL_OPERAND2_RGB);
    // Unit 1 needs its own constant colour, because its colour weight reads that constant's alpha.
    SetEnvironmentColour();
    return true;
}

bool AnimatedOpacitySingleTextureAppearance::SetupTextureUnits(RenderState* state) const {
    ActivateTextureUnitAndBindTexture(0, GetTexture(0), state);
    Program({GL_REPLACE, {GL_TEXTURE, 0, 0}, GL_MODULATE, {GL_TEXTURE, GL_CONSTANT, 0}});
    SetEnvironmentColour();
    return true;
}

bool AnimatedOpacitySingleTextureWithVertexColorAppearance::SetupTextureUnits(
    RenderState* state) const {
    ActivateTextureUnitAndBindTexture(0, GetTexture(0), state);
    // With o = 128 and a vertex alpha of 1, the alpha is about 0.50.
    Program({GL_REPLACE, {GL_TEXTURE, 0, 0}, GL_MODULATE, {GL_PRIMARY_COLOR, GL_CONSTANT, 0}});
    SetEnvironmentColour();
    return true;
}
