// Package 0x2a0054: how the band members are shown. Entry 0 is the prop shown beside a member
// (an amplifier); entries 1-4 are the templates of views 0-3: each a 3D view of 150 x 180
// pixels in its own quarter of the stage (views 0 and 2 on the left, 1 and 3 on the right,
// 2 and 3 nearer the bottom), so that any two members shown together never overlap. The
// camera stands 4.5 units in front of the member, a little above the waist, looking at it.

#include "content/Figures.h"
#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

TARNWICK_PACKAGE(character_views) {
    Description p("character-views", packages::kCharacterViews);
    p.Add(Mesh(figures::Amplifier()));
    const Box places[4] = {
        {8, 110, 150, 180}, {162, 110, 150, 180}, {8, 290, 150, 180}, {162, 290, 150, 180}};
    for (int v = 0; v < 4; ++v) {
        packwriter::Viewport3DForm view;
        // Views on the right see the member a little from its left, and the other way round.
        const float side = v % 2 == 0 ? -0.3f : 0.3f;
        view.eye = {side, 0.15f, 4.5f};
        view.front = 0.5f;
        view.back = 20.0f;
        view.halfHeight = 0.3f;
        p.Add(View3D(places[v], view));
    }
    return p;
}
