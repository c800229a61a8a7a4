#pragma once

#include <cstdint>

#include "graphics/RenderState.h"

// Appearances whose opacity (0 to 255) follows an animation on the opacity channel (6) and
// which program the OpenGL ES 1.1 texture combiners themselves instead of the framework's
// default texture set-up. Each is made as a copy of a package appearance (sharing its
// material, modes, fog and textures) and put on a mesh in its place; the copy never owns
// what it shares, so destroying it releases nothing of the package appearance. The
// environment colour of every unit used is (1, 1, 1, opacity / 255).
//
//   AnimatedOpacityAppearance            colour T1*(a1*o) + T0*(1 - a1*o), alpha of the vertex
//   AnimatedOpacityAppearanceAlphaTGA    the same colour, alpha a0
//   ...WithTransparency                  colour T1*o + T0*(1 - o), alpha (a1*o + a0*(1 - o))
//                                        times the vertex alpha (needs the crossbar source)
//   AnimatedOpacitySingleTextureAppearance               colour T0, alpha a0*o
//   AnimatedOpacitySingleTextureWithVertexColorAppearance colour T0, alpha vertex alpha*o
//
// Main thread, with the GL context current while drawing.
class AnimatedOpacityAppearanceBase : public Appearance {
public:
    static constexpr int kOpacityChannel = 6;

    explicit AnimatedOpacityAppearanceBase(Appearance const& source) : Appearance(source) {}
    ~AnimatedOpacityAppearanceBase() override;

    // Channel 6 only: set takes the controller's value (cut to 16 bits), otherwise the
    // controller is told the present opacity. Other channels are ignored.
    void ControlValue(int channel, bool set, Controller* controller) override;

    int16_t GetOpacity() const { return mOpacity; }

protected:
    void SetEnvironmentColour() const;

    int16_t mOpacity = 0;
};

class AnimatedOpacityAppearance : public AnimatedOpacityAppearanceBase {
public:
    using AnimatedOpacityAppearanceBase::AnimatedOpacityAppearanceBase;
    bool SetupTextureUnits(RenderState* state) const override;
};

class AnimatedOpacityAppearanceAlphaTGA : public AnimatedOpacityAppearanceBase {
public:
    using AnimatedOpacityAppearanceBase::AnimatedOpacityAppearanceBase;
    bool SetupTextureUnits(RenderState* state) const override;
};

class AnimatedOpacityAppearanceWithTransparency : public AnimatedOpacityAppearanceBase {
public:
    using AnimatedOpacityAppearanceBase::AnimatedOpacityAppearanceBase;
    bool SetupTextureUnits(RenderState* state) const override;
};

class AnimatedOpacitySingleTextureAppearance : public AnimatedOpacityAppearanceBase {
public:
    using AnimatedOpacityAppearanceBase::AnimatedOpacityAppearanceBase;
    void SetOpacity(int16_t opacity) { mOpacity = opacity; }
    bool SetupTextureUnits(RenderState* state) const override;
};

class AnimatedOpacitySingleTextureWithVertexColorAppearance : public AnimatedOpacityAppearanceBase {
public:
    using AnimatedOpacityAppearanceBase::AnimatedOpacityAppearanceBase;
    bool SetupTextureUnits(RenderState* state) const override;
};
