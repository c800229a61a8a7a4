// Package 0x1f803f: the four band members. For member c (0 and 1 men, 2 and 3 women): entry
// 12 + 3c its reaction animation, 13 + 3c the reaction's duration in milliseconds, 14 + 3c its
// skinned mesh; entries 8 + c the same member as a plain mesh for the screens that only show
// the figure. The members are drawn in their vertex colours (no texture); entries 0-3 (for
// meshes 8-11) and 4-7 (for skinned meshes 14, 17, 20, 23) are the textures they wear in the
// leaderboards, member c's team outfit in c and 4 + c, drawn over the vertex colours.

#include "content/Figures.h"
#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(characters) {
    Description p("characters", packages::kCharacters);
    packwriter::TextureForm outfit;
    outfit.environment = packwriter::TextureEnvironment::kReplace;
    outfit.linear = false;
    outfit.repeatS = outfit.repeatT = false;
    for (int c = 0; c < figures::kMemberCount; ++c) {
        const Obj picture = Bitmap(figures::LeaderboardOutfit(c), BitmapFormat::kRgb565);
        p.Set(CharactersEntries::kMeshTexture + c, TextureObj(picture, outfit));
        p.Set(CharactersEntries::kSkinnedMeshTexture + c, TextureObj(picture, outfit));
    }
    for (int c = 0; c < figures::kMemberCount; ++c) {
        const figures::Figure figure = figures::BandMember(c);
        const figures::Reaction reaction = figures::MemberReaction(c);
        p.Set(CharactersEntries::kMesh + c, Mesh(figures::StandingMember(c)));
        p.Set(CharactersEntries::kReaction + 3 * c, Animation(reaction.tracks));
        p.Set(CharactersEntries::kReactionDuration + 3 * c, Int(reaction.durationMs));
        p.Set(CharactersEntries::kSkinnedMesh + 3 * c,
              SkinnedMesh(figure.mesh, figure.bones, figure.bonePerVertex));
    }
    return p;
}
