// Package 0xb8017: the 3D decoration behind every sub-menu.
//   0 the decoration viewport: a 3D view of two lit panels, the nearer one written first, so
//     that it shows in front only while the depth buffer is on
//   1-6 unused
//   7-12 the six node animations the menu starts and stops (empty time systems for now)

#include "content/Look.h"
#include "songs/PackageIdsGenerated.h"

using namespace bundle;

namespace {

// The box of the 3D view on the screen.
constexpr Box kViewBox{0, 40, look::kScreenWidth, 200};

// A node animation (type 107) with no animation, no node and no children: the reader gives it
// an empty time system.
class EmptyNodeAnimation : public Node {
public:
    int Type() const override { return 107; }
    void WriteBody(PackageWriter& w, WriteContext&) const override {
        w.Null();
        w.Null();
        w.Int32(0);
    }
};

void AddPanel(packwriter::MeshForm& mesh, float left, float bottom, float right, float top, float z,
              Rgb colour) {
    const auto first = static_cast<uint16_t>(mesh.vertices.positions.size());
    const packwriter::Vec3 corners[4] = {
        {left, bottom, z}, {right, bottom, z}, {right, top, z}, {left, top, z}};
    for (const packwriter::Vec3& corner : corners) {
        mesh.vertices.positions.push_back(corner);
        mesh.vertices.colours.insert(mesh.vertices.colours.end(),
                                     {colour.r, colour.g, colour.b, 255});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) {
        mesh.indices.push_back(static_cast<uint16_t>(first + k));
    }
}

packwriter::MeshForm Panels() {
    packwriter::MeshForm mesh;
    // The accent panel at the front, then the edge-coloured one behind it and overlapping it.
    AddPanel(mesh, -1.5f, -0.5f, 0.5f, 0.5f, 0.0f, look::kAccent);
    AddPanel(mesh, -0.5f, -0.3f, 1.5f, 0.7f, -1.0f, look::kPanelEdge);
    mesh.radius = 2.5f;
    return mesh;
}

} // namespace

TARNWICK_PACKAGE(sub_menu_decoration) {
    Description p("sub-menu-decoration", packages::kSubMenuDecoration);
    packwriter::Viewport3DForm view;
    view.eye = {0.0f, 0.0f, 4.0f};
    view.front = 0.5f;
    view.back = 20.0f;
    view.halfHeight = 0.5f;
    p.Add(Viewport(kViewBox)->Add(
        View3D({0, 0, kViewBox.width, kViewBox.height}, view, Mesh(Panels()))));
    for (int i = 1; i < 7; ++i) {
        p.Add(Int(0));
    }
    for (int i = 0; i < 6; ++i) {
        p.Add(std::make_shared<EmptyNodeAnimation>());
    }
    return p;
}
