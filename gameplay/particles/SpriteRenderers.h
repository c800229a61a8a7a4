#pragma once

#include <cstdint>

#include "gameplay/particles/ParticleRenderer.h"

class Bitmap;
class BitmapMap;
class Sprite;
class Viewport;

// The particle renderers: each live particle owns a pooled sprite attached (hidden) to the
// renderer's viewport when the particle takes it, shown at emission with the renderer's
// picture and opacity, centred on the particle every tick and hidden once the particle is
// dead. SpriteRenderer shows one bitmap, IndexedSpriteRenderer one frame of an atlas. The
// fading variants give each particle a starting opacity of the renderer's opacity times a
// per cent drawn between a minimum and a maximum, and past the fade start take from it, on
// every tick, as many steps as the particle's age exceeds the fade start (fading needs both
// the fade start and end set; -1 is unset). No renderer owns its viewport or picture; a
// viewport deletes the children still attached to it, so the systems drawing into it are
// stopped (their particles released) before it goes. Main thread only.
class SpriteRenderer : public ParticleRenderer {
public:
    SpriteRenderer(Viewport* viewport, Bitmap* bitmap) : mViewport(viewport), mBitmap(bitmap) {}

    void ToDoAfterCreation(VisualParticleData* data) override;
    void ToDoBeforeDeletion(VisualParticleData* data) override;
    int32_t GetVisualParticleDataId() const override;
    void Emit(Particle& particle) override;
    void Draw(ParticleEffectParameters& parameters) override;

    void SetBitmap(Bitmap* bitmap) { mBitmap = bitmap; }

protected:
    Viewport* mViewport;
    Bitmap* mBitmap;
};

class IndexedSpriteRenderer : public ParticleRenderer {
public:
    IndexedSpriteRenderer(Viewport* viewport, BitmapMap* atlas, int32_t frame)
        : mViewport(viewport), mAtlas(atlas), mFrame(frame) {}

    void ToDoAfterCreation(VisualParticleData* data) override;
    void ToDoBeforeDeletion(VisualParticleData* data) override;
    int32_t GetVisualParticleDataId() const override;
    void Emit(Particle& particle) override;
    void Draw(ParticleEffectParameters& parameters) override;

    void SetCurrentFrame(int32_t frame) { mFrame = frame; }
    int32_t GetCurrentFrame() const { return mFrame; }

protected:
    Viewport* mViewport;
    BitmapMap* mAtlas;
    int32_t mFrame;
};

// The fade settings shared by the two fading renderers.
class ParticleFading {
public:
    void SetFading(int32_t start, int32_t end) {
        mFadeStart = start;
        mFadeEnd = end;
    }
    void SetStartingOpacity(int32_t minimum, int32_t maximum) {
        mOpacityMinimum = minimum;
        mOpacityMaximum = maximum;
    }

    // The sprite's opacity at emission (draws once).
    void StartOpacity(Sprite& sprite, int16_t rendererOpacity) const;
    // One tick of the fade and the placing of a live particle's sprite.
    void Fade(Sprite& sprite, const PhysicalParticleData& data) const;

protected:
    int32_t mFadeStart = -1;
    int32_t mFadeEnd = -1;
    int32_t mOpacityMinimum = 0;
    int32_t mOpacityMaximum = 100;
};

class FadingSpriteRenderer : public SpriteRenderer, public ParticleFading {
public:
    using SpriteRenderer::SpriteRenderer;
    void Emit(Particle& particle) override;
    void Draw(ParticleEffectParameters& parameters) override;
};

class FadingIndexedSpriteRenderer : public IndexedSpriteRenderer, public ParticleFading {
public:
    using IndexedSpriteRenderer::IndexedSpriteRenderer;
    void Emit(Particle& particle) override;
    void Draw(ParticleEffectParameters& parameters) override;
};
