// Package 0xe001c: the background glow of the song-choosing screens and its leaderboard
// colouring.
//   0 the glow behind the sorters and the top of the list: a paletted one-colour bitmap
//     whose alpha fades downwards
//   1 the leaderboard colouring: a palette for bitmap 0, which the song list gives it in a
//     leaderboard session

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

constexpr int kGlowHeight = 120;
// The leaderboards' colour: the blue of the vocals lane.
constexpr Rgb kLeaderboardGlow = look::kLane[3];

Image Glow() {
    Image image(look::kScreenWidth, kGlowHeight);
    image.VerticalGradient(0, 0, look::kScreenWidth, kGlowHeight, {0, 0, 0, 200}, {0, 0, 0, 0});
    return image;
}

} // namespace

TARNWICK_PACKAGE(leaderboard_colouring) {
    Description p("leaderboard-colouring", packages::kLeaderboardColouring);
    p.Add(MaskBitmap(Glow(), look::kPanelEdge));
    p.Add(MaskPalette(kLeaderboardGlow));
    return p;
}
