// A question over the main menu in the whole game over the built bundle (the login question of
// the leaderboards is one): answered No, it gives the menu its soft keys back as the menu had
// them, so the ← the main menu has no use for stays hidden, in the drawn frame too.

#include "ScreenWorld.h"

#include "game/PackageEntries.h"
#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "graphics/Selection.h"

namespace {

using namespace screenworld;

constexpr int32_t kMainMenuSceneId = 16;
constexpr int32_t kClearKeyEntry = 2;
constexpr int kBackX = 288; // the middle of the ← soft key's corner
constexpr int kBackY = 463;

class PopupSoftKeysTest : public ScreenWorld {};

TEST_F(PopupSoftKeysTest, AnsweringAQuestionOverTheMainMenuLeavesItsBackKeyHidden) {
    ASSERT_TRUE(RunUntilActive(kMainMenuSceneId));
    Ticks(40);
    BaseScene* menu = Current();
    auto* back = PackageEntries::As<Selection>(menu->GetPackage(), kClearKeyEntry);
    ASSERT_NE(back, nullptr);
    ASSERT_FALSE(back->IsVisible());
    const test::GLContext::Rgba before = Render(kBackX, kBackY);

    // The question, answered No.
    static constexpr int32_t kTexts[2] = {0, 1};
    static constexpr int32_t kCommands[2] = {C::cmdGotoLoginFlow, C::cmdCancelAndHidePopup};
    const String question(u"Log in now?");
    PopupBuilder builder;
    builder.text = &question;
    builder.choiceCount = 2;
    builder.choiceTextIds = kTexts;
    builder.choiceCommands = kCommands;
    builder.Build();
    PopupManager* popups = PopupManager::Get();
    for (int i = 0; i < 100 && !(popups->HasActivePopup() &&
                                 popups->GetActivePopup()->GetState() == Popup::kShown);
         ++i) {
        Tick();
    }
    ASSERT_TRUE(popups->HasActivePopup());
    Execute(C::cmdCancelAndHidePopup);
    for (int i = 0; i < 100 && popups->HasActivePopup(); ++i) {
        Tick();
    }
    ASSERT_FALSE(popups->HasActivePopup());
    ASSERT_EQ(menu, Current());

    EXPECT_FALSE(back->IsVisible());
    EXPECT_FALSE(back->IsEnabled());
    const test::GLContext::Rgba after = Render(kBackX, kBackY);
    EXPECT_EQ(int{before.r}, int{after.r});
    EXPECT_EQ(int{before.g}, int{after.g});
    EXPECT_EQ(int{before.b}, int{after.b});
}

} // namespace
