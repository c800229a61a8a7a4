// The sub-menu over the bundle's shared transition, fly-in descriptors and 3D decoration: how
// many entries fly in, the stagger of their keys, the opening that ends with the last entry,
// and the depth buffer, read back from real OpenGL ES rendering of the decoration.

#include "MenuTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "framework/Controller.h"
#include "graphics/DisplayManager.h"
#include "graphics/Presenter.h"
#include "menus/lists/SubMenu.h"
#include "tests/support/GLContext.h"

namespace {

using Rgba = test::GLContext::Rgba;

// A list whose rows each hold a label (child 0) at their top-left.
struct LabelledList {
    menutest::TestList list;
    std::vector<std::unique_ptr<Viewport>> labels;

    LabelledList(int rows, int16_t rowHeight, int16_t window) : list(rows, rowHeight, window) {
        for (auto& row : list.rows) {
            auto label = std::make_unique<Viewport>();
            label->SetRect(0, 0, 200, rowHeight);
            label->SetViewport(row.get());
            labels.push_back(std::move(label));
        }
    }
    ~LabelledList() {
        for (auto& label : labels) {
            label->SetViewport(nullptr);
        }
    }
};

class ProbeSubMenu : public SubMenu {
public:
    explicit ProbeSubMenu(Scroller* scroller)
        : SubMenu(21, static_cast<PackageId>(0)), mScroller(scroller) {}
    TimeSystem* GetBackgroundAnimationTimeSystem() override { return &background; }
    Scroller* GetAnimatedScroller() override { return mScroller; }
    Text* GetTitleText() override { return nullptr; }
    Component* GetTitleRightBarSprite() override { return nullptr; }

    TimeSystem background;

private:
    Scroller* mScroller;
};

class SubMenuTest : public menutest::BundleTest {
protected:
    void SetUp() override {
        BundleTest::SetUp();
        Hold({Menu::kTransitionPackage, SubMenu::kDecorationPackage});
    }
    // Loads, lays out and starts opening the menu.
    static void Open(SubMenu& menu) {
        menu.GetEntryPoints();
        menu.Initialize();
        menu.StartOpeningAnims();
    }
    // Key j's time of entry i in group g.
    static int32_t KeyTime(const SubMenu& menu, int g, int i, int j) {
        const KeyFrameController* controller = menu.GetAnimatedController(g, i);
        return controller != nullptr ? controller->GetSequence()->GetKeyTime(j) : -1;
    }
};

TEST_F(SubMenuTest, TheEntriesThatFlyInAreTheVisibleRowsAtMostSeven) {
    struct Case {
        const char* what;
        int rows;
        int16_t rowHeight;
        int16_t window;
        int animated;
    } const cases[] = {
        {"five rows that fit", 5, 40, 200, 5},
        {"twelve rows: (200 + 2 x 40 - 40) / 40", 12, 40, 200, 6},
        {"twelve short rows: capped", 12, 20, 200, 7},
        {"empty list", 0, 40, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelledList list(c.rows, c.rowHeight, c.window);
        ProbeSubMenu menu(&list.list.scroller);
        Open(menu);
        EXPECT_EQ(c.animated, menu.GetAnimatedCount());
        for (int i = 0; i < SubMenu::kMaxAnimated; ++i) {
            EXPECT_EQ(i < c.animated, menu.GetAnimatedController(0, i) != nullptr) << i;
        }
        menu.Unload();
    }
}

TEST_F(SubMenuTest, ASecondRowAtTheTopAnimatesTheRowsThereAreWithoutDividingByZero) {
    LabelledList list(2, 40, 200);
    list.list.rows[1]->SetRect(0, 0, 320, 300); // T1 = 0, the list taller than its window
    ProbeSubMenu menu(&list.list.scroller);
    Open(menu);
    EXPECT_EQ(2, menu.GetAnimatedCount());
    menu.Unload();
}

TEST_F(SubMenuTest, KeysAreStaggeredBy33MillisecondsAndTheOpeningEndsWithTheLastEntry) {
    LabelledList list(7, 40, 400);
    ProbeSubMenu menu(&list.list.scroller);
    Open(menu);
    ASSERT_EQ(7, menu.GetAnimatedCount());
    // Entry 3's second key comes 99 ms after entry 0's; its first key does not move.
    EXPECT_EQ(KeyTime(menu, 0, 0, 0), KeyTime(menu, 0, 3, 0));
    EXPECT_EQ(KeyTime(menu, 0, 0, 1) + 99, KeyTime(menu, 0, 3, 1));
    EXPECT_EQ(700, KeyTime(menu, 0, 6, 1));
    EXPECT_EQ(700, menu.GetOpeningEndTime());

    // The labels fly in from the right edge and are in place when the opening has ended.
    Tick(433);
    EXPECT_FALSE(menu.IsOpeningAnimsEnded());
    EXPECT_GT(list.labels[6]->GetLeft(), 0);
    Tick(266);
    EXPECT_FALSE(menu.IsOpeningAnimsEnded());
    Tick(1);
    EXPECT_TRUE(menu.IsOpeningAnimsEnded());
    for (const auto& label : list.labels) {
        EXPECT_EQ(0, label->GetLeft());
    }
    EXPECT_TRUE(menu.background.IsPaused() == false);
    menu.Unload();
    EXPECT_TRUE(menu.background.IsPaused());
}

class ReadBackPresenter : public Presenter {
public:
    explicit ReadBackPresenter(test::GLContext& context) : mContext(context) {}
    void Present() override {}
    int GetSurfaceWidth() const override { return mContext.Width(); }
    int GetSurfaceHeight() const override { return mContext.Height(); }

private:
    test::GLContext& mContext;
};

bool Near(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// The decoration's front panel (accent) is drawn before the one behind it (panel edge): where
// they overlap the front one shows only while the depth buffer is on.
TEST_F(SubMenuTest, DepthIsOnWhileTheSubMenuShowsAndOffAfterItUnloads) {
    test::GLContext gl{320, 480};
    ASSERT_TRUE(gl.IsValid()) << gl.Error();
    ReadBackPresenter presenter{gl};
    DisplayManager manager{&presenter};
    const VideoMode phone(320, 480, 16);
    ASSERT_TRUE(manager.Initialize(phone, phone, false));
    DisplayManager* previous = DisplayManager::SetInstance(&manager);
    DisplayContext& context = *manager.GetContext();
    context.ActivateZBuffer(false);

    const Rgba front{255, 176, 46, 255};
    const Rgba back{92, 100, 140, 255};
    // The centre of the decoration's 3D view, where both panels lie.
    auto overlap = [&](const Viewport& decoration) {
        context.BeginScene();
        context.SetAbsoluteClippingRect(0, 0, 320, 480);
        decoration.OnDraw(context);
        context.FlushRenderRequests2D();
        context.EndScene();
        return gl.PixelAt(160, 140);
    };

    LabelledList list(3, 40, 200);
    ProbeSubMenu menu(&list.list.scroller);
    menu.GetEntryPoints();
    Viewport* decoration = menu.GetDecorationViewport();
    ASSERT_NE(nullptr, decoration);
    EXPECT_TRUE(Near(overlap(*decoration), back)) << "before the menu";
    menu.Initialize();
    EXPECT_TRUE(context.IsZBufferActive());
    EXPECT_TRUE(Near(overlap(*decoration), front)) << "while it shows";
    menu.Unload();
    EXPECT_FALSE(context.IsZBufferActive());
    EXPECT_TRUE(Near(overlap(*decoration), back)) << "after it unloads";
    // The decoration's 3D view goes with its package, before the display context.
    for (MetaPackage* handle : held) {
        library->ReleasePackage(handle);
    }
    held.clear();
    DisplayManager::SetInstance(previous);
}

} // namespace
