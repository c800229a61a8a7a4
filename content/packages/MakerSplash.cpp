// Package 0x190032: the maker's splash. 0 the root viewport (the maker's emblem on the panel
// colour, shown while the video plays), 1 and 2 the soft keys, hidden and without a command
// (nothing is chosen or left on the splash), 3 the splash video, a file of the bundle folder.

#include "content/Art.h"
#include "content/Look.h"
#include "content/SoftKeys.h"
#include "songs/PackageIdsGenerated.h"
#include "tools/packwriter/PackageWriter.h"

using namespace bundle;

namespace {

// A video object (type 115): a stored value nobody reads, then the file name.
class VideoNode : public Node {
public:
    explicit VideoNode(std::u16string file) : mFile(std::move(file)) {}
    int Type() const override { return 115; }
    void WriteBody(PackageWriter& w, WriteContext&) const override {
        w.Int32(0);
        w.StringBody(mFile);
    }

private:
    std::u16string mFile;
};

} // namespace

TARNWICK_PACKAGE(maker_splash) {
    Description p("maker-splash", packages::kMakerSplash);
    p.DependsOn({packages::kSoftKeys});
    constexpr int kEmblem = 160;
    auto root = Viewport(look::kScreen);
    root->Add(Shape(look::kScreen, look::kPanel));
    root->Add(Sprite(
        {(look::kScreenWidth - kEmblem) / 2, (look::kScreenHeight - kEmblem) / 2, kEmblem, kEmblem},
        MaskBitmap(art::NoteEmblem(kEmblem), look::kAccent)));
    const auto select = softkeys::UnusedKey(softkeys::kSelect);
    const auto clear = softkeys::UnusedKey(softkeys::kClear);
    root->Add(select);
    root->Add(clear);
    p.Add(root);
    p.Add(select);
    p.Add(clear);
    p.Set(3, std::make_shared<VideoNode>(u"maker-splash.mov"));
    return p;
}
