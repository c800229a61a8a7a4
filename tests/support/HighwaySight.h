#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/Package.h"
#include "game/PackageEntries.h"
#include "graphics/Camera.h"
#include "graphics/MeshNode.h"
#include "graphics/Node.h"
#include "graphics/VertexBuffer.h"
#include "graphics/Viewport3D.h"

// What the instrument highway shows where, read from the instrument scene package itself:
// the screen point of a place on a lane through the highway's own 3D view (entry 176, its
// camera's projection and viewport) and the lanes' places (the translations in group 20 that
// hold the lanes' gem layers), and the colour a gem mesh wears. Header only.
namespace test {

// A colour's hue in degrees (0 red, 120 green, 240 blue), saturation and value (0 to 1).
struct Hsv {
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

inline Hsv HsvOf(int r, int g, int b) {
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    Hsv c;
    c.value = high / 255.0f;
    c.saturation = high > 0 ? static_cast<float>(high - low) / high : 0.0f;
    if (high == low) {
        return c;
    }
    const float d = static_cast<float>(high - low);
    float h = high == r ? (g - b) / d : high == g ? 2.0f + (b - r) / d : 4.0f + (r - g) / d;
    h *= 60.0f;
    c.hue = h < 0.0f ? h + 360.0f : h;
    return c;
}

// The distance of two hues on the circle, in degrees.
inline float HueDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

// Whether a pixel is a bright surface of the hue (a lightened button keeps its hue), within
// `tolerance` degrees.
inline bool OfHue(const uint8_t* pixel, float hue, float minValue = 0.6f, float tolerance = 14.0f) {
    const Hsv c = HsvOf(pixel[0], pixel[1], pixel[2]);
    return c.saturation >= 0.3f && c.value >= minValue && HueDistance(c.hue, hue) <= tolerance;
}

// A colour as r, g, b.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline bool Near(const uint8_t* pixel, const Rgb& c, int tolerance = 14) {
    return std::abs(pixel[0] - c.r) <= tolerance && std::abs(pixel[1] - c.g) <= tolerance &&
           std::abs(pixel[2] - c.b) <= tolerance;
}

// The colour of vertex `v` of the mesh a group holds (or of the mesh itself).
inline bool MeshColour(const Node* node, int v, Rgb& colour) {
    const auto* group = dynamic_cast<const GroupNode*>(node);
    const auto* mesh = group != nullptr && group->GetNumChildren() > 0
                           ? dynamic_cast<const MeshNode*>(group->GetChild(0))
                           : dynamic_cast<const MeshNode*>(node);
    if (mesh == nullptr || mesh->GetVertexBuffer() == nullptr ||
        !mesh->GetVertexBuffer()->HasColorChannel(0) ||
        v >= mesh->GetVertexBuffer()->GetVertexCount()) {
        return false;
    }
    signed char r, g, b;
    mesh->GetVertexBuffer()->GetVertexColor(static_cast<short>(v), 0, r, g, b);
    colour = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    return true;
}

// The faces of a gem the camera sees most of, as the gem mesh a group holds colours them: the
// top (the mesh's first four vertices) and the front towards the player (the next four).
struct GemFaces {
    Rgb top;
    Rgb front;
    bool valid = false;

    GemFaces() = default;
    explicit GemFaces(const Node* gem) {
        valid = MeshColour(gem, 0, top) && MeshColour(gem, 4, front);
    }
    bool Shows(const uint8_t* pixel, int tolerance = 14) const {
        return valid && (Near(pixel, top, tolerance) || Near(pixel, front, tolerance));
    }
    float Hue() const { return HsvOf(top.r, top.g, top.b).hue; }
};

class HighwayProjection {
public:
    static constexpr int kHighwayView = 176;
    static constexpr int kGemsGroup = 20;
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 480;
    // The group node a lane's gems are put into.
    static int GemLayer(int lane) { return 95 + 15 * lane; }

    // From the loaded instrument scene package: the lanes' places are the translations that
    // hold their gem layers, in group 20 or in the highway's own scene.
    explicit HighwayProjection(Package* package) {
        mView = PackageEntries::As<Viewport3D>(package, kHighwayView);
        for (int lane = 0; lane < 4; ++lane) {
            const Node* layer = PackageEntries::As<Node>(package, GemLayer(lane));
            for (const Node* root :
                 {static_cast<const Node*>(PackageEntries::As<GroupNode>(package, kGemsGroup)),
                  mView != nullptr ? static_cast<const Node*>(mView->GetSceneGraph()) : nullptr}) {
                if (!mFound[lane] && layer != nullptr) {
                    mFound[lane] = FindPlace(root, layer, mLanes[lane], 0);
                }
            }
        }
    }

    bool IsValid() const {
        return mView != nullptr && mFound[0] && mFound[1] && mFound[2] && mFound[3];
    }

    // The screen point (x to the right, y downwards, in pixels) of (x, y, z) in the frame of
    // lane `lane`'s gem layer, where a gem's z is its distance along the highway; false when it
    // lies behind the camera.
    bool Project(int lane, float x, float y, float z, float& sx, float& sy) const {
        if (!IsValid() || lane < 0 || lane > 3) {
            return false;
        }
        mView->EnsureCorrectWindowParameters(0, 0, kScreenWidth, kScreenHeight, 0, 0);
        GLWindowImp& window = mView->GetCameraWindow();
        window.EnsureValidEyeCachedValues();
        const FMat44 m = window.GetProjectionMatrix() * window.GetViewMatrix();
        const float p[4] = {mLanes[lane][0] + x, mLanes[lane][1] + y, mLanes[lane][2] + z, 1.0f};
        float clip[4];
        for (int row = 0; row < 4; ++row) {
            clip[row] = 0.0f;
            for (int k = 0; k < 4; ++k) {
                clip[row] += m(row, k).ToFloat() * p[k];
            }
        }
        if (clip[3] <= 0.0f) {
            return false;
        }
        int viewport[4];
        GLWindowImp::ComputeViewport(1, window.GetScreenRect(), kScreenWidth, kScreenHeight,
                                     viewport);
        sx = viewport[0] + (clip[0] / clip[3] + 1.0f) * 0.5f * viewport[2];
        sy = kScreenHeight - (viewport[1] + (clip[1] / clip[3] + 1.0f) * 0.5f * viewport[3]);
        return true;
    }

private:
    // The position of the translation below `node` whose child is `layer`.
    static bool FindPlace(const Node* node, const Node* layer, float at[3], int depth) {
        if (node == nullptr || depth > 16) {
            return false;
        }
        if (const auto* place = dynamic_cast<const TranslationNode*>(node)) {
            if (place->GetChild() == layer) {
                at[0] = place->GetPosition().x.ToFloat();
                at[1] = place->GetPosition().y.ToFloat();
                at[2] = place->GetPosition().z.ToFloat();
                return true;
            }
            return FindPlace(place->GetChild(), layer, at, depth + 1);
        }
        if (const auto* group = dynamic_cast<const GroupNode*>(node)) {
            for (int i = 0; i < group->GetNumChildren(); ++i) {
                if (FindPlace(group->GetChild(i), layer, at, depth + 1)) {
                    return true;
                }
            }
        }
        return false;
    }

    Viewport3D* mView = nullptr;
    float mLanes[4][3] = {};
    bool mFound[4] = {};
};

} // namespace test
