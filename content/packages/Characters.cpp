// Package 0x1f803f: the four band members. For member c (0 and 1 men, 2 and 3 women): entry
// 12 + 3c its reaction animation, 13 + 3c the reaction's duration in milliseconds, 14 + 3c its
// skinned mesh; entries 8 + c the same member as a plain mesh for the screens that only show
// the figure. Entries 0-7 are left for the figures' textures.

#include "content/Figures.h"
#include "content/Look.h"

using namespace bundle;

TARNWICK_PACKAGE(characters) {
    Description p("characters", 0x1f803f);
    for (int c = 0; c < figures::kMemberCount; ++c) {
        const figures::Figure figure = figures::BandMember(c);
        const figures::Reaction reaction = figures::MemberReaction(c);
        p.Set(8 + c, Mesh(figures::StandingMember(c)));
        p.Set(12 + 3 * c, Animation(reaction.tracks));
        p.Set(13 + 3 * c, Int(reaction.durationMs));
        p.Set(14 + 3 * c, SkinnedMesh(figure.mesh, figure.bones, figure.bonePerVertex));
    }
    return p;
}
