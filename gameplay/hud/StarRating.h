#pragma once

#include <cstdint>
#include <memory>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"

class Appearance;
class AnimatedOpacityAppearanceAlphaTGA;
class CompositingMode;
class GroupNode;
class KeyFrameController;
class MeshNode;
class Texture;
class TimeSystem;

// The five stars of the head-up display, flat meshes of the star package that fill in tenths
// as the score nears the next star and flash when one is earned. Each star has the package's
// appearance and a flash copy made at Initialize (blending its empty and full textures by an
// animated opacity); an earned star flashes for 333 ms on the copy and then shows the full
// star on the package appearance. Textures: 0 empty, 1-10 filled tenths, 11 full. Without
// the package every step keeps the count of stars and the tenths undrawn. The flash copies
// and their compositing modes belong to the rating and go at Unload. Main thread only.
class StarRating : public TimeControlled {
public:
    static constexpr int32_t kPackage = PackageIds::kStarRating;
    static constexpr int32_t kStarCount = 5;
    static constexpr int32_t kTextureCount = 12;
    static constexpr int32_t kFullTexture = 11;
    // A flash stops on the first tick past this age.
    static constexpr int32_t kFlashMs = 332;

    StarRating();
    ~StarRating() override;
    StarRating(const StarRating&) = delete;
    StarRating& operator=(const StarRating&) = delete;

    void GetEntryPoints();
    void SetParentSceneGraph(GroupNode* parent);
    void Initialize();
    // One star more (message 33), never more than five: it flashes.
    void AddStar();
    // The tenths (1 to 10) towards the next star (message 34) on its second texture unit.
    void UpdateProgressionStar(int32_t tenths);
    void OnTime(int32_t total, int32_t dt) override;
    // The last star shown flashes again (after a pause).
    void ResetStars();
    void Unload();

    int32_t GetStarsShown() const { return mStarsShown; }
    int32_t GetProgress() const { return mProgress; }
    // The appearance star i's mesh shows (null without the package).
    const Appearance* GetShownAppearance(int32_t star) const;
    const Appearance* GetStarAppearance(int32_t star) const {
        return Valid(star) ? mAppearances[star] : nullptr;
    }
    const Appearance* GetFlashAppearance(int32_t star) const;
    Texture* GetTexture(int32_t index) const {
        return index >= 0 && index < kTextureCount ? mTextures[index] : nullptr;
    }
    bool IsFlashing(int32_t star) const;

private:
    static bool Valid(int32_t star) { return star >= 0 && star < kStarCount; }
    void StopAnim(int32_t star);
    void Restart(int32_t star);

    GroupNode* mGroup = nullptr;
    GroupNode* mParent = nullptr;
    TimeSystem* mFlashAnimations[kStarCount] = {};
    TimeSystem* mTimeSystems[kStarCount] = {};
    KeyFrameController* mControllers[kStarCount] = {};
    Appearance* mAppearances[kStarCount] = {};
    std::unique_ptr<AnimatedOpacityAppearanceAlphaTGA> mFlashAppearances[kStarCount];
    std::unique_ptr<CompositingMode> mCompositingModes[kStarCount];
    MeshNode* mMeshes[kStarCount] = {};
    Texture* mTextures[kTextureCount] = {};
    int32_t mStarsShown = 0;
    int32_t mProgress = 0;
    // Ages of the flashes, for stars whose flash runs without a package animation.
    int32_t mFlashAge[kStarCount] = {};
    bool mFlashing[kStarCount] = {};
};
