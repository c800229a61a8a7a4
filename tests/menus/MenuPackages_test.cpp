// The bundle's menu packages loaded alone through the game library in immediate mode, as a
// screen loads them: the soft keys of a scene package, the sub-menu animation descriptors and
// decoration.

#include "MenuTestSupport.h"

#include "framework/Array.h"
#include "framework/Controller.h"
#include "game/PackageEntries.h"
#include "graphics/NodeAnimation.h"
#include "graphics/Selection.h"
#include "graphics/Viewport.h"
#include "menus/lists/SubMenu.h"
#include "songs/PackageIdsGenerated.h"

namespace {

class MenuPackagesTest : public menutest::BundleTest {};

// For the options scene package, entries 1 and 2 must be selections with two children each, placed
// in the package's entry-0 viewport; entry 2 also carries command -68.
TEST_F(MenuPackagesTest, SceneSoftKeysLoadWithTheirScene) {
    for (uint32_t id : {packages::kOptions}) {
        SCOPED_TRACE(id);
        Hold({id});
        // held.back() is the package Hold just added.
        Package* package = held.back()->GetPackage();
        for (int entry : {1, 2}) {
            auto* key = PackageEntries::As<Selection>(package, entry);
            ASSERT_NE(nullptr, key) << entry;
            EXPECT_EQ(2, key->GetChildCount());
            EXPECT_EQ(PackageEntries::As<Viewport>(package, 0), key->GetViewport());
        }
        EXPECT_EQ(-68, PackageEntries::As<Selection>(package, 2)->GetCommand());
    }
}

// Entry 1 of the animation package is a controller and entries 2 to 5 integer arrays; each
// decoration node animation from 7 to 12 must come with a time system.
TEST_F(MenuPackagesTest, SubMenuPackagesHoldTheirDescriptorsAndDecoration) {
    Hold({SubMenu::kAnimationPackage, SubMenu::kDecorationPackage});
    const auto animation = static_cast<PackageId>(SubMenu::kAnimationPackage);
    EXPECT_NE(nullptr, PackageEntries::As<KeyFrameController>(animation, 1));
    for (int entry = 2; entry <= 5; ++entry) {
        const auto* d = PackageEntries::As<Array<int32_t>>(animation, entry, 93);
        ASSERT_NE(nullptr, d) << entry;
        // The array's length must cover five values plus two for each counted by its first: a
        // first value of 3 needs at least 11.
        ASSERT_GE(d->GetCount(), 5 + 2 * (*d)[0]) << entry;
        EXPECT_EQ(33, (*d)[4]) << entry;
    }
    const auto decoration = static_cast<PackageId>(SubMenu::kDecorationPackage);
    EXPECT_NE(nullptr, PackageEntries::As<Viewport>(decoration, 0));
    for (int entry = 7; entry <= 12; ++entry) {
        auto* node = PackageEntries::As<VnNodeAnimation>(decoration, entry);
        ASSERT_NE(nullptr, node) << entry;
        EXPECT_NE(nullptr, node->GetTimeSystem()) << entry;
    }
}

} // namespace
