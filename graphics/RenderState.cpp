/*
 * Reads the render-state components of an appearance from packages and puts them into GL by
 * difference. Each component's Activate compares the previous component with the next: the same
 * pointer does nothing (unless both are null and the call is forced), a null next stands for the
 * component's default, and a null previous makes the helpers set every field. Appearance::Activate
 * runs them in order: geometry, material, fog, the pass's texture units, then compositing. It uses
 * the render state for the pass's texture range, the unit bindings and whether the last pass was
 * keyed.
 */
#include "graphics/RenderState.h"

#include "framework/ObjectManager.h"
#include "framework/ObjectReader.h"
#include "framework/Package.h"
#include "graphics/GL.h"
#include "graphics/IndexBuffer.h"
#include "graphics/RenderPass.h"
#include "graphics/Texture2D.h"
#include "graphics/VertexBuffer.h"

namespace {

uint8_t ReadByte(Package& package) {
    uint8_t b = 0;
    package.SerializeBytes(&b, 1);
    return b;
}

// Four bytes are read straight into a float, so the package holds the scalar in the host's float
// layout; the value is then converted to fixed point.
VnFixed ReadScalar(Package& package) {
    float f = 0.0f;
    package.SerializeBytes(&f, 4);
    return VnFixed::FromFloat(f);
}

// Process-wide switch: while false, compositing activation leaves GL_DEPTH_TEST as it is.
bool gZBufferActive = true;

GeometryMode const& DefaultGeometryMode() {
    // Built on first use; stands in for a null geometry mode, so a null next gets this default
    // state.
    static const GeometryMode mode;
    return mode;
}

CompositingMode const& DefaultCompositingMode() {
    // Stands in for a null compositing mode and is the base of a keyed copy when there is none.
    static const CompositingMode mode;
    return mode;
}

// Culling codes: 0 off, 1 back faces, 2 front faces. GL_CULL_FACE is enabled only when leaving 0,
// so code 3 enables it with the face left as it was, and changes nothing when it comes from 1 or
// 2.
void ApplyCulling(int previous, int next) {
    if (previous == 0 && next != 0) {
        gl::Enable(GL_CULL_FACE);
    }
    switch (next) {
    case 1:
        gl::CullFace(GL_BACK);
        break;
    case 2:
        gl::CullFace(GL_FRONT);
        break;
    case 0:
        gl::Disable(GL_CULL_FACE);
        break;
    default:
        break;
    }
}

// Sets the geometry state of next, everything against a null previous.
void ApplyGeometryMode(GeometryMode const* previous, GeometryMode const& next) {
    if (previous == nullptr || previous->GetCulling() != next.GetCulling()) {
        // A null previous counts as culling 0, so any non-zero culling gets GL_CULL_FACE enabled.
        ApplyCulling(previous == nullptr ? 0 : previous->GetCulling(), next.GetCulling());
    }
    if (previous == nullptr || previous->IsSmooth() != next.IsSmooth()) {
        gl::ShadeModel(next.IsSmooth() ? GL_SMOOTH : GL_FLAT);
    }
    if (previous == nullptr || previous->IsPerspectiveNicest() != next.IsPerspectiveNicest()) {
        gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT,
                 next.IsPerspectiveNicest() ? GL_NICEST : GL_FASTEST);
    }
}

// kModulate multiplies the destination by the source colour. kModulateX2 sums src*dst + dst*src,
// so it doubles that product.
void ApplyBlendFunction(int mode) {
    switch (mode) {
    case CompositingMode::kAlpha:
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case CompositingMode::kAlphaAdd:
        gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case CompositingMode::kModulate:
        gl::BlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    case CompositingMode::kModulateX2:
        gl::BlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        break;
    default:
        break; // codes 5-7 enable blending without a function of their own
    }
}

void ApplyCompositingMode(CompositingMode const* previous, CompositingMode const& next) {
    // Depth write, colour write and depth test are each set only when they differ from previous.
    // Colour write drives all four channels of the mask together.
    if (previous == nullptr || previous->GetDepthWrite() != next.GetDepthWrite()) {
        gl::DepthMask(next.GetDepthWrite() ? GL_TRUE : GL_FALSE);
    }
    if (previous == nullptr || previous->GetColorWrite() != next.GetColorWrite()) {
        const GLboolean on = next.GetColorWrite() ? GL_TRUE : GL_FALSE;
        gl::ColorMask(on, on, on, on);
    }
    if (CompositingMode::IsZBufferActive() &&
        (previous == nullptr || previous->GetDepthTest() != next.GetDepthTest())) {
        if (next.GetDepthTest()) {
            gl::Enable(GL_DEPTH_TEST);
        } else {
            gl::Disable(GL_DEPTH_TEST);
        }
    }
    const int blend = next.GetBlending();
    // Everything below runs only when the blending code changes or previous is null. A change of
    // alpha threshold alone between modes with the same blending issues no GL call.
    if (previous != nullptr && previous->GetBlending() == blend) {
        return;
    }
    if (blend == CompositingMode::kReplace) {
        gl::Disable(GL_BLEND);
        const VnFixed threshold = next.GetAlphaThreshold();
        // The alpha test is turned on for a changed threshold under 1: with 0.5, GL_GREATER keeps
        // fragments whose alpha is above 0.5.
        if ((previous == nullptr || !(previous->GetAlphaThreshold() == threshold)) &&
            threshold < VnFixed(1)) {
            gl::Enable(GL_ALPHA_TEST);
            gl::AlphaFunc(GL_GREATER, threshold.ToFloat());
        }
    } else {
        gl::Enable(GL_BLEND);
        ApplyBlendFunction(blend);
    }
}

// The texture environment mode a plain appearance draws a texture with: the texture's own
// (replace, modulate, decal, blend), GL's initial modulate for codes that name none and for
// units without a texture.
GLenum EnvironmentModeOf(Texture const* texture) {
    // Indexed by the texture's code, so 2 gives GL_DECAL. A missing texture takes code 4, which,
    // like any code from 4 up, gives GL_MODULATE.
    static const GLenum kModes[4] = {GL_REPLACE, GL_MODULATE, GL_DECAL, GL_BLEND};
    const int code = texture != nullptr ? texture->GetEnvironment() : 4;
    return code < 4 ? kModes[code] : GL_MODULATE;
}

// Puts the texture environment of units that an appearance's own set-up programmed back to
// what a plain appearance draws with: the mode of the texture the unit now holds and GL's
// initial environment colour (the colour a blend-mode texture mixes towards). Activation by
// difference would leave the combiners in place when the unit's texture or its flags did not
// change. `active` is the unit left active afterwards.
void RestoreTextureEnvironments(uint32_t units, Appearance const& appearance, RenderState* state,
                                int active) {
    static const GLfloat kInitialColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int first = state->GetPassFirstTexture();
    const int count = state->GetPassTextureCount();
    // Bounded by 32 because units are bits of a 32-bit mask. A unit at or beyond the pass's
    // texture count gets the mode for no texture.
    for (int unit = 0; unit < state->GetTextureUnitsCount() && unit < 32; ++unit) {
        if ((units & (1u << unit)) == 0) {
            continue;
        }
        gl::ActiveTexture(GL_TEXTURE0 + unit);
        Texture const* texture = unit < count ? appearance.GetTexture(first + unit) : nullptr;
        gl::TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                    static_cast<GLfloat>(EnvironmentModeOf(texture)));
        gl::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, kInitialColour);
    }
    // The caller picks this unit so that it matches what the binding loop left active.
    gl::ActiveTexture(GL_TEXTURE0 + active);
}

// A pass is keyed when every texture it holds is colour keyed. A pass with no textures, or with
// only null ones, counts as keyed too.
bool IsPassKeyed(Appearance const& appearance, RenderState const* state) {
    const int first = state->GetPassFirstTexture();
    const int count = state->GetPassTextureCount();
    for (int i = 0; i < count; ++i) {
        Texture const* texture = appearance.GetTexture(first + i);
        if (texture != nullptr && !texture->IsColorKeyed()) {
            return false;
        }
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------

void Material::Activate(Material const* previous, Material const* next, bool) {
    if (previous != next) {
        return;
    }
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl::Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    gl::Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    gl::Materialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

// Reads five bytes in this order: culling, smooth, flag3, flag4, perspective. They are packed into
// bits 0-5 of mFlags and the top two bits are kept. flag4 and perspective count only an exact 1,
// while the others take the low bit: bytes 2,1,0,3,1 give 2 + 4 + 32 = 38.
void GeometryMode::OnSerialize(Package& package) {
    const uint8_t culling = ReadByte(package) & 3;
    const uint8_t smooth = ReadByte(package) & 1;
    const uint8_t flag3 = ReadByte(package) & 1;
    const uint8_t flag4 = ReadByte(package) == 1;
    const uint8_t perspective = ReadByte(package) == 1;
    mFlags = static_cast<uint8_t>((mFlags & 0xC0) | culling | (smooth << 2) | (flag3 << 3) |
                                  (flag4 << 4) | (perspective << 5));
}

void GeometryMode::Activate(GeometryMode const* previous, GeometryMode const* next, bool force) {
    if (previous == next) {
        // Both null and forced: the defaults are set in full, since nothing tells what GL holds.
        if (next == nullptr && force) {
            ApplyGeometryMode(nullptr, DefaultGeometryMode());
        }
        return;
    }
    // A different next is set field by field against previous; a null previous sets every field.
    ApplyGeometryMode(previous, next != nullptr ? *next : DefaultGeometryMode());
}

void Fog::Activate(Fog const* previous, Fog const* next, bool force) {
    if (previous == next) {
        if (next == nullptr && force) {
            gl::Disable(GL_FOG);
        }
        return;
    }
    // Fog parameters are set in full whenever the fog object changes, with no field-by-field
    // comparison.
    if (next == nullptr) {
        gl::Disable(GL_FOG);
        return;
    }
    gl::Enable(GL_FOG);
    if (next->mode == kLinear) {
        gl::Fogf(GL_FOG_MODE, GL_LINEAR);
        gl::Fogf(GL_FOG_START, next->start.ToFloat());
        gl::Fogf(GL_FOG_END, next->end.ToFloat());
    } else if (next->mode == kExponential) {
        gl::Fogf(GL_FOG_MODE, GL_EXP);
        gl::Fogf(GL_FOG_DENSITY, next->density.ToFloat());
    }
    // Colour bytes are scaled by 1/256, so 128 gives 0.5; alpha is always 1.
    const GLfloat colour[4] = {next->colour[0] / 256.0f, next->colour[1] / 256.0f,
                               next->colour[2] / 256.0f, 1.0f};
    gl::Fogfv(GL_FOG_COLOR, colour);
}

// Reads the alpha threshold, then colour write, depth test and depth write, then two scalars kept
// in mUnused0 and mUnused1, then the blending code (low three bits). These are packed into mFlags
// as blending 0-2, colour write 3, depth test 4 and depth write 5, and the top two bits are kept.
void CompositingMode::OnSerialize(Package& package) {
    mAlphaThreshold = ReadScalar(package);
    const uint8_t colour = ReadByte(package) & 1;
    const uint8_t depthTest = ReadByte(package) & 1;
    const uint8_t depthWrite = ReadByte(package) & 1;
    mUnused0 = ReadScalar(package);
    mUnused1 = ReadScalar(package);
    const uint8_t blend = ReadByte(package) & 7;
    mFlags = static_cast<uint8_t>((mFlags & 0xC0) | blend | (colour << 3) | (depthTest << 4) |
                                  (depthWrite << 5));
}

void CompositingMode::SetZBufferActive(bool active) {
    // Changes only what later activations do; GL is not touched here.
    gZBufferActive = active;
}

bool CompositingMode::IsZBufferActive() {
    return gZBufferActive;
}

void CompositingMode::Activate(CompositingMode const* previous, CompositingMode const* next,
                               bool force, bool keyed) {
    // The keyed form replaces blending with the alpha test at kKeyedThreshold, on a copy so the
    // shared mode stays untouched. Since next then points at this local copy, a keyed call never
    // takes the same-pointer shortcut below.
    CompositingMode keyedMode;
    if (keyed) {
        keyedMode = next != nullptr ? *next : DefaultCompositingMode();
        keyedMode.SetBlending(kReplace);
        keyedMode.SetAlphaThreshold(VnFixed::FromFloat(kKeyedThreshold));
        next = &keyedMode;
    }
    if (previous == next) {
        if (next == nullptr && force) {
            ApplyCompositingMode(nullptr, DefaultCompositingMode());
        }
        return;
    }
    ApplyCompositingMode(previous, next != nullptr ? *next : DefaultCompositingMode());
}

// ---------------------------------------------------------------------------------------------
// Appearance

Appearance::Appearance(Appearance const& other)
    : TimeControlled(), mMaterial(other.mMaterial), mGeometryMode(other.mGeometryMode),
      mFog(other.mFog), mTextures{other.mTextures[0], other.mTextures[1]},
      mCompositingMode(other.mCompositingMode), mLayer(other.mLayer) {}

Appearance::~Appearance() {
    // Releases the references the appearance holds on its two textures and its four components.
    SafeRelease(mTextures[0]);
    SafeRelease(mTextures[1]);
    SafeRelease(mMaterial);
    SafeRelease(mGeometryMode);
    SafeRelease(mCompositingMode);
    SafeRelease(mFog);
}

ClassRecord const* Appearance::AsClass() {
    return LinkClass(kTypeId, TimeControlled::AsClass());
}

ClassRecord const* Appearance::GetClass() const {
    return AsClass();
}

void Appearance::OnSerialize(Package& package) {
    // Fields are read in package order: the layer as a signed byte, then material, geometry mode,
    // fog, compositing mode and the two textures.
    mLayer = static_cast<int8_t>(ReadByte(package));
    mMaterial = static_cast<Material*>(package.SerializePointer(Material::kTypeId, false, false));
    mGeometryMode =
        static_cast<GeometryMode*>(package.SerializePointer(GeometryMode::kTypeId, false, false));
    mFog = static_cast<Fog*>(package.SerializePointer(Fog::kTypeId, false, false));
    mCompositingMode = static_cast<CompositingMode*>(
        package.SerializePointer(CompositingMode::kTypeId, false, false));
    for (Texture*& texture : mTextures) {
        texture = static_cast<Texture*>(package.SerializePointer(Texture::kTypeId, true, false));
    }
}

Appearance const& Appearance::GetDefault() {
    // Default-constructed; used wherever an appearance is null.
    static const Appearance appearance;
    return appearance;
}

int Appearance::CompareTo(Appearance const& other) const {
    // Orders by layer, so layer -1 sorts before layer 0. Within a layer only the first texture
    // counts: no texture sorts first, and two different textures that neither LessThan the other
    // compare equal.
    if (mLayer != other.mLayer) {
        return mLayer < other.mLayer ? -1 : 1;
    }
    Texture const* mine = mTextures[0];
    Texture const* theirs = other.mTextures[0];
    if (mine == theirs) {
        return 0;
    }
    if (mine == nullptr) {
        return -1;
    }
    if (theirs == nullptr) {
        return 1;
    }
    if (mine->LessThan(*theirs)) {
        return -1;
    }
    return theirs->LessThan(*mine) ? 1 : 0;
}

void Appearance::ActivateTextureUnitAndBindTexture(int unit, Texture* texture,
                                                   RenderState* state) const {
    // This unit stays active afterwards, and it is noted as touched even when its binding does not
    // change.
    gl::ActiveTexture(GL_TEXTURE0 + unit);
    state->NoteUnitTouched(unit);
    Texture* bound = state->GetBoundTexture(unit);
    // Rebinds only when the recorded binding differs; GL_TEXTURE_2D is set on every call.
    if (bound != texture) {
        Texture::Activate(bound, texture, false);
        state->SetBoundTexture(unit, texture);
    }
    if (texture != nullptr) {
        gl::Enable(GL_TEXTURE_2D);
    } else {
        gl::Disable(GL_TEXTURE_2D);
    }
}

void Appearance::Activate(Appearance const* previous, Appearance const* next, RenderState* state,
                          bool force) {
    // Same appearance in the same pass: GL already holds it.
    if (previous == next && state->GetCurrentPass() == state->GetPreviousPass()) {
        return;
    }
    Appearance const& from = previous != nullptr ? *previous : GetDefault();
    Appearance const& to = next != nullptr ? *next : GetDefault();
    // Compositing comes last because whether the pass is keyed depends on the pass's textures.
    GeometryMode::Activate(from.mGeometryMode, to.mGeometryMode, force);
    Material::Activate(from.mMaterial, to.mMaterial, force);
    Fog::Activate(from.mFog, to.mFog, force);

    bool keyed = false;
    state->ClearTouchedUnits();
    // When the appearance sets its own units up, the units it touched are remembered for restoring
    // later, and such a pass is never keyed.
    if (to.SetupTextureUnits(state)) {
        state->AddCustomEnvironmentUnits(state->GetTouchedUnits());
    } else {
        const int first = state->GetPassFirstTexture();
        const int count = state->GetPassTextureCount();
        // A pass without textures clears only unit 0.
        if (count == 0) {
            gl::ActiveTexture(GL_TEXTURE0);
            Texture::Activate(state->GetBoundTexture(0), nullptr, force);
            state->SetBoundTexture(0, nullptr);
            gl::Disable(GL_TEXTURE_2D);
        } else {
            for (int i = 0; i < count; ++i) {
                to.ActivateTextureUnitAndBindTexture(i, to.GetTexture(first + i), state);
            }
        }
        if (const uint32_t custom = state->TakeCustomEnvironmentUnits()) {
            // Leaves active the last unit bound above, or unit 0 when none was.
            RestoreTextureEnvironments(custom, to, state, count > 0 ? count - 1 : 0);
        }
        keyed = IsPassKeyed(to, state);
    }
    // The previous pass may have drawn with the keyed form of its compositing mode; the
    // difference is taken against what GL really holds.
    CompositingMode keyedPrevious;
    CompositingMode const* before = from.mCompositingMode;
    if (state->WasLastPassKeyed() && previous != nullptr) {
        // This copy mirrors what CompositingMode::Activate made of the previous mode in its keyed
        // form.
        keyedPrevious = before != nullptr ? *before : DefaultCompositingMode();
        keyedPrevious.SetBlending(CompositingMode::kReplace);
        keyedPrevious.SetAlphaThreshold(VnFixed::FromFloat(CompositingMode::kKeyedThreshold));
        before = &keyedPrevious;
    }
    CompositingMode::Activate(before, to.mCompositingMode, force, keyed);
    // Remembered so that the next activation compares against the keyed form.
    state->SetLastPassKeyed(keyed);
}

// ---------------------------------------------------------------------------------------------

void RegisterRenderStateTypes() {
    // The function-local static runs the registrations once, on the first call; later calls do
    // nothing. Fog and the reserved id register only a size.
    static const bool done = [] {
        TypeTable::RegisterClass<Appearance>(Appearance::kTypeId, TimeControlled::kTypeId);
        TypeTable::RegisterClass<Material>(Material::kTypeId);
        TypeTable::RegisterClass<GeometryMode>(GeometryMode::kTypeId);
        TypeTable::RegisterSizeOnly<Fog>(Fog::kTypeId);
        TypeTable::RegisterClass<Texture>(Texture::kTypeId, TimeControlled::kTypeId);
        TypeTable::RegisterClass<CompositingMode>(CompositingMode::kTypeId);
        TypeTable::RegisterClass<SimpleVertexBuffer>(SimpleVertexBuffer::kTypeId);
        TypeTable::RegisterClass<IndexBuffer>(IndexBuffer::kTypeId);
        TypeTable::RegisterClass<AnimatedTexture>(AnimatedTexture::kTypeId, Texture::kTypeId);
        // A reserved texture id, sized as a texture.
        TypeTable::RegisterSizeOnly<Texture>(kIndexedTextureTypeId);
        return true;
    }();
    (void)done;
}
