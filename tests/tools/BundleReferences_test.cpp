// The bundle builder's references between the objects of one package: an object made for one
// write and dropped after it never stands in for a later object of the same package.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/bundle/BundleWriter.h"
#include "tools/bundle/Image.h"
#include "tools/bundle/Objects.h"

namespace {

using namespace bundle;

// The package bytes of one atlas of each colour, in order.
tools::Bytes AtlasesOf(const std::vector<Rgba>& colours) {
    Description package("atlases", 0x7f0001);
    for (const Rgba& colour : colours) {
        package.Add(Atlas(Image(16, 8, colour), 8, BitmapFormat::kRgba4444));
    }
    std::vector<std::string> errors;
    const tools::Bytes bytes = WritePackage(package, kEnglish, {package}, errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return bytes;
}

TEST(BundleReferences, EveryAtlasOfAPackageKeepsItsOwnPicture) {
    // Each atlas makes its bitmap while the package is written and drops it after: the later
    // atlases' bitmaps are new objects (an optimised build gives them the addresses of the
    // dropped ones), and each must be written with its own pixels, so the second atlas's
    // colour shows in the package.
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    const tools::Bytes redGreen = AtlasesOf({red, green});
    EXPECT_NE(redGreen, AtlasesOf({red, red}));
    EXPECT_NE(redGreen, AtlasesOf({red, blue}));
    EXPECT_NE(AtlasesOf({red, green, blue}), AtlasesOf({red, green, green}));
    // The same colours write the same bytes.
    EXPECT_EQ(redGreen, AtlasesOf({red, green}));
}

} // namespace
