/*
 * Implements the sprite particle renderers. Each particle's visual data holds a Sprite or
 * IndexedSprite, which is attached hidden to the renderer's viewport when created. At Emit the
 * sprite gets its picture, visibility and opacity, and on each Draw it is either placed or hidden.
 * The plain and fading Draw loops are templates taking a lambda that casts visual data to its
 * sprite, so one loop serves both sprite kinds. The fading kinds draw a random starting opacity
 * per particle at Emit and lower it each tick in Fade.
 */
#include "gameplay/particles/SpriteRenderers.h"

#include <algorithm>
#include <cmath>

#include "framework/VnMath.h"
#include "game/ParticleGenerator.h"
#include "gameplay/particles/ParticleController.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"

namespace {

// The static cast holds only when the data is a SpriteVisualParticleData, the kind
// SpriteRenderer::GetVisualParticleDataId names.
Sprite& SpriteOf(VisualParticleData* data) {
    return static_cast<SpriteVisualParticleData*>(data)->sprite;
}

// The Draw lambdas below return this as a Sprite&, so IndexedSprite is usable wherever DrawPlain
// and Fade expect a Sprite.
IndexedSprite& IndexedSpriteOf(VisualParticleData* data) {
    return static_cast<IndexedSpriteVisualParticleData*>(data)->sprite;
}

// Clamped before narrowing: 300 becomes 255 and -20 becomes 0.
int16_t ClampOpacity(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, 0, 255));
}

// Floor, not truncation: a position of -0.5 lands on pixel -1, not 0.
void Centre(Sprite& sprite, const PhysicalParticleData& data) {
    sprite.SetCenter(static_cast<int16_t>(std::floor(data.position.x)),
                     static_cast<int16_t>(std::floor(data.position.y)));
}

// The plain renderers' tick: every sprite takes the renderer's opacity; a dead particle's
// sprite is hidden, a live one centred on the particle.
template <class Get>
void DrawPlain(ParticleEffectParameters& parameters, int16_t opacity, Get sprite) {
    // Reading physical->dead relies on every stored particle having physical data, which
    // EmitParticles ensures before storing one.
    for (int32_t i = 0; i < parameters.count; ++i) {
        Particle& particle = *parameters.particles[i];
        Sprite& shown = sprite(particle.visual);
        // Opacity is set every tick, so a change to the renderer's opacity reaches particles
        // already on screen.
        shown.SetOpacity(opacity);
        if (particle.physical->dead) {
            shown.SetVisible(false);
        } else {
            Centre(shown, *particle.physical);
        }
    }
}

// Unlike DrawPlain, opacity is not reset here; each live sprite carries its own faded opacity from
// tick to tick.
template <class Get>
void DrawFading(ParticleEffectParameters& parameters, const ParticleFading& fading, Get sprite) {
    for (int32_t i = 0; i < parameters.count; ++i) {
        Particle& particle = *parameters.particles[i];
        Sprite& shown = sprite(particle.visual);
        if (particle.physical->dead) {
            shown.SetVisible(false);
        } else {
            fading.Fade(shown, *particle.physical);
        }
    }
}

// Created hidden, so a pooled sprite shows nothing until Emit.
void Attach(Sprite& sprite, Viewport* viewport) {
    sprite.SetVisible(false);
    sprite.SetViewport(viewport);
}

} // namespace

void SpriteRenderer::ToDoAfterCreation(VisualParticleData* data) {
    Attach(SpriteOf(data), mViewport);
}

void SpriteRenderer::ToDoBeforeDeletion(VisualParticleData* data) {
    Sprite& sprite = SpriteOf(data);
    // The sprite leaves the viewport and drops its bitmap before its data goes back to the pool.
    sprite.SetViewport(nullptr);
    sprite.SetBitmap(nullptr);
}

int32_t SpriteRenderer::GetVisualParticleDataId() const {
    return ParticleGenerator::kSpriteVisual;
}

void SpriteRenderer::Emit(Particle& particle) {
    Sprite& sprite = SpriteOf(particle.visual);
    // The bitmap is read at emission, so SetBitmap changes only particles emitted afterwards.
    sprite.SetBitmap(mBitmap);
    sprite.SetVisible(true);
    sprite.SetOpacity(mOpacity);
}

void SpriteRenderer::Draw(ParticleEffectParameters& parameters) {
    DrawPlain(parameters, mOpacity,
              [](VisualParticleData* data) -> Sprite& { return SpriteOf(data); });
}

void IndexedSpriteRenderer::ToDoAfterCreation(VisualParticleData* data) {
    Attach(IndexedSpriteOf(data), mViewport);
}

void IndexedSpriteRenderer::ToDoBeforeDeletion(VisualParticleData* data) {
    IndexedSprite& sprite = IndexedSpriteOf(data);
    sprite.SetViewport(nullptr);
    sprite.SetBitmapMap(nullptr);
}

int32_t IndexedSpriteRenderer::GetVisualParticleDataId() const {
    return ParticleGenerator::kIndexedSpriteVisual;
}

void IndexedSpriteRenderer::Emit(Particle& particle) {
    IndexedSprite& sprite = IndexedSpriteOf(particle.visual);
    sprite.SetBitmapMap(mAtlas);
    // The frame is read at emission, so SetCurrentFrame changes only later particles.
    sprite.SetCurrentFrame(mFrame);
    sprite.SetVisible(true);
    sprite.SetOpacity(mOpacity);
}

void IndexedSpriteRenderer::Draw(ParticleEffectParameters& parameters) {
    DrawPlain(parameters, mOpacity,
              [](VisualParticleData* data) -> Sprite& { return IndexedSpriteOf(data); });
}

void ParticleFading::StartOpacity(Sprite& sprite, int16_t rendererOpacity) const {
    // Renderer opacity 200 with a drawn 50 per cent gives 100; 150 per cent gives 300, clamped to
    // 255.
    const int32_t percent = VnMath::Random(mOpacityMinimum, mOpacityMaximum);
    sprite.SetOpacity(ClampOpacity(rendererOpacity * percent / 100));
}

void ParticleFading::Fade(Sprite& sprite, const PhysicalParticleData& data) const {
    int32_t opacity = sprite.GetOpacity();
    // The loss is taken from the current opacity on every tick, so it adds up: with fade start
    // 100, ages 110 then 120 take 10 then 20, 30 in all.
    if (mFadeStart != -1 && mFadeEnd != -1 && data.age > mFadeStart) {
        opacity -= data.age - mFadeStart;
    }
    sprite.SetOpacity(ClampOpacity(opacity));
    Centre(sprite, data);
}

void FadingSpriteRenderer::Emit(Particle& particle) {
    // The base Emit sets the renderer's opacity first; StartOpacity then overwrites it with the
    // random start.
    SpriteRenderer::Emit(particle);
    StartOpacity(SpriteOf(particle.visual), mOpacity);
}

void FadingSpriteRenderer::Draw(ParticleEffectParameters& parameters) {
    // The renderer passes itself as the ParticleFading whose settings Fade uses.
    DrawFading(parameters, *this,
               [](VisualParticleData* data) -> Sprite& { return SpriteOf(data); });
}

void FadingIndexedSpriteRenderer::Emit(Particle& particle) {
    IndexedSpriteRenderer::Emit(particle);
    StartOpacity(IndexedSpriteOf(particle.visual), mOpacity);
}

void FadingIndexedSpriteRenderer::Draw(ParticleEffectParameters& parameters) {
    DrawFading(parameters, *this,
               [](VisualParticleData* data) -> Sprite& { return IndexedSpriteOf(data); });
}
