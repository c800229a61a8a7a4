// A message popup opening over a menu of the whole game, rendered by the real OpenGL ES 1.1
// renderer and read back as pixels: its panel rises from below and reaches its final place,
// its last row on the screen's bottom row 479, 268 ms after it opens.

#include "SceneWorld.h"

#include <algorithm>
#include <cstdlib>

#include "game/popups/PopupBuilder.h"
#include "game/popups/PopupManager.h"
#include "game/popups/PromptPopup.h"
#include "graphics/DisplayManager.h"
#include "graphics/Presenter.h"
#include "graphics/Selection.h"
#include "graphics/Shape.h"
#include "graphics/Text.h"
#include "tests/support/GLContext.h"
#include "tests/support/ReadBackPresenter.h"

namespace {

using namespace sceneworld;
using Rgba = test::GLContext::Rgba;

using ReadBackPresenter = test::ReadBackPresenter;

class PopupRenderingTest : public SceneWorld {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid()) << gl.Error();
        const VideoMode phone(320, 480, 16);
        ASSERT_TRUE(manager.Initialize(phone, phone, false));
        previous = DisplayManager::SetInstance(&manager);
        SceneWorld::SetUp();
    }
    void TearDown() override {
        SceneWorld::TearDown();
        DisplayManager::SetInstance(previous);
    }
    // Renders the application and answers the pixel at (x, y).
    Rgba Render(int x, int y) {
        EXPECT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 480) << x << "," << y;
        x = std::clamp(x, 0, 319);
        y = std::clamp(y, 0, 479);
        Application::GetInstance()->RequestRedraw();
        manager.RenderApplication();
        return presenter.frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
    }
    // Moves the clock on by `ms` in one tick.
    void Advance(int32_t ms) {
        now += ms;
        app->Iteration(now, ms);
    }

    test::GLContext gl{320, 480};
    ReadBackPresenter presenter{gl};
    DisplayManager manager{&presenter};
    DisplayManager* previous = nullptr;
};

bool Near(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

TEST_F(PopupRenderingTest, ThePanelReachesTheBottomRow268MillisecondsAfterItOpens) {
    BootToMainMenu();
    const String text(u"Memory is running low.");
    PopupBuilder builder;
    builder.text = &text;
    builder.Build();
    PopupManager* popups = PopupManager::Get();
    ASSERT_TRUE(popups->HasActivePopup());
    Popup* popup = popups->GetActivePopup();
    for (int i = 0; i < 5 && popup->GetState() != Popup::kOpening; ++i) {
        Tick(); // its packages load at the end of the first frame; it opens in the next tick
    }
    ASSERT_EQ(Popup::kOpening, popup->GetState());
    ASSERT_EQ(0, popup->GetTimerSequence()->GetTotalTime());

    const Shape* panel = popup->GetBackground();
    ASSERT_NE(nullptr, panel);
    const Color888 colour = panel->GetColor();
    const Rgba panelColour{colour.red, colour.green, colour.blue, 255};
    const int height = panel->GetHeight();
    const int top = 480 - height; // the panel's final first row
    ASSERT_EQ(top, panel->GetTop());
    const int x = 8; // left of the text and the emblem

    // It starts 200 pixels below its place: after 201 ms it is 50 pixels down, its top rows
    // on the screen (the 16-pixel header above them) and its last ones still below it.
    ASSERT_GT(top, 300);
    Advance(201);
    EXPECT_FALSE(Near(Render(x, top + 30), panelColour));
    EXPECT_TRUE(Near(Render(x, top + 51), panelColour));
    EXPECT_TRUE(Near(Render(x, 479), panelColour));
    EXPECT_EQ(Popup::kOpening, popup->GetState());

    Advance(67); // 268 ms after it opened
    EXPECT_EQ(268, popup->GetTimerSequence()->GetTotalTime());
    EXPECT_TRUE(Near(Render(x, top), panelColour));
    EXPECT_TRUE(Near(Render(x, 479), panelColour));
    EXPECT_FALSE(Near(Render(x, top - 20), panelColour));
    EXPECT_EQ(top, panel->GetAbsoluteTop());
    Tick();
    EXPECT_EQ(Popup::kShown, popup->GetState());
    EXPECT_TRUE(Near(Render(x, 479), panelColour));
}

// A question's choices stand on the plain panel: around their labels nothing of the frame (no
// emblem) is drawn under them, as under the message beside its text.
TEST_F(PopupRenderingTest, AQuestionsChoicesStandOnThePlainPanel) {
    BootToMainMenu();
    const String text(u"Quit the song?");
    const int32_t labels[2] = {0, 1};
    const int32_t commands[2] = {C::cmdSelectAndHidePopup, C::cmdCancelAndHidePopup};
    PopupBuilder builder;
    builder.text = &text;
    builder.choiceCount = 2;
    builder.choiceTextIds = labels;
    builder.choiceCommands = commands;
    builder.Build();
    PopupManager* popups = PopupManager::Get();
    for (int i = 0; i < 60 && !(popups->HasActivePopup() &&
                                popups->GetActivePopup()->GetState() == Popup::kShown);
         ++i) {
        Tick(); // its packages load at the end of a frame
    }
    auto* prompt = dynamic_cast<PromptPopup*>(popups->GetActivePopup());
    ASSERT_NE(nullptr, prompt);
    ASSERT_EQ(Popup::kShown, prompt->GetState());
    const Color888 colour = prompt->GetBackground()->GetColor();
    const Rgba panel{colour.red, colour.green, colour.blue, 255};
    Render(0, 0);
    // The pixels of a component's rectangle on the screen, less those of the texts in it.
    const auto outside = [](const Component& c, int x, int y) {
        constexpr int kMargin = 2;
        return x < c.GetAbsoluteLeft() - kMargin ||
               x > c.GetAbsoluteLeft() + c.GetWidth() + kMargin ||
               y < c.GetAbsoluteTop() - kMargin || y > c.GetAbsoluteTop() + c.GetHeight() + kMargin;
    };
    std::vector<const Component*> texts = {prompt->GetMessageText()};
    for (const Selection* choice : prompt->GetChoiceSelections()) {
        texts.push_back(choice->GetChild(0));
    }
    const Component* area = prompt->GetContentViewport();
    int marked = 0;
    for (int y = area->GetAbsoluteTop(); y < area->GetAbsoluteTop() + area->GetHeight(); ++y) {
        for (int x = area->GetAbsoluteLeft(); x < area->GetAbsoluteLeft() + area->GetWidth(); ++x) {
            bool free = true;
            for (const Component* t : texts) {
                free = free && outside(*t, x, y);
            }
            if (free &&
                !Near(presenter.frame[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)],
                      panel)) {
                ++marked;
            }
        }
    }
    EXPECT_EQ(0, marked) << "pixels of the frame drawn under the question's texts";
}

} // namespace
