/*
 * Tests the bridge between the game framework and the cross-promotion library, with
 * MoreGames_Start and MoreGames_IsActive defined here to record each call in the global gLibrary
 * and hand back its callback. Each test builds a headless 320×480 application whose focus is a
 * Focus component, then opens the screen through IPhoneMoreGames_Start. It plays library events by
 * calling the kept callback and runs IPhone_Iteration to deliver whatever the bridge posted. SetUp
 * resets gLibrary and the event queue, so no test sees another's calls.
 */
#include "program/MoreGamesBridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"
#include "host/FrameBridge.h"
#include "host/GLSurface.h"

// A stand-in for the cross-promotion library: it records how it was started, keeps the
// callback and is active from a start until the test closes it.
namespace {
struct Library {
    MoreGames_EventCallback callback = nullptr;
    std::string dataPath;
    MoreGamesRect frame{};
    MoreGamesDeviceOrientation orientation = 0;
    uint16_t options = 0;
    int16_t context = 0;
    std::string language;
    // Starts non-null so the check that the bridge passes nullptr cannot pass merely because the
    // field was never written.
    void* userData = reinterpret_cast<void*>(1);
    int starts = 0;
    bool active = false;
};
Library gLibrary;
} // namespace

int MoreGames_Start(MoreGames_EventCallback callback, const char* dataPath, MoreGamesRect frame,
                    MoreGamesDeviceOrientation orientation, uint16_t options, int16_t context,
                    const char* language, void* userData) {
    // Counted before the active check, so a start refused because the screen is already up still
    // shows in `starts`.
    ++gLibrary.starts;
    if (gLibrary.active) {
        // A refused start keeps the first start's callback and arguments.
        return 0;
    }
    gLibrary.callback = callback;
    gLibrary.dataPath = dataPath;
    gLibrary.frame = frame;
    gLibrary.orientation = orientation;
    gLibrary.options = options;
    gLibrary.context = context;
    gLibrary.language = language;
    gLibrary.userData = userData;
    gLibrary.active = true;
    return 1;
}

int MoreGames_IsActive() {
    return gLibrary.active ? 1 : 0;
}

namespace {

// The game's focused component: records the cross-promotion messages.
struct Focus : Viewport {
    std::vector<int32_t> codes;
    // Returns 1, recording the code carried in `param`, only for cross-promotion messages; every
    // other message is left unhandled with 0.
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kCrossPromoEvent) {
            codes.push_back(param);
            return 1;
        }
        return 0;
    }
};

class PromoApp : public Application {
public:
    void OnDraw(DisplayContext& context) const override {
        context.ClearFullscreen(Color888{0x20, 0x40, 0x80});
    }
    void OnLowMemoryWarning() override {}
};

Application* NewPromoApp() {
    return new PromoApp();
}

class MoreGamesBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps any value already set in the environment; otherwise audio goes
        // to /dev/null and needs no sound device.
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        gLibrary = Library{};
        ClearEvents();
        ASSERT_TRUE(surface.CreateHeadless(320, 480)) << surface.Error();
        SetApplicationFactory(&NewPromoApp);
        ASSERT_TRUE(InitializeFrameworkApplication(&surface));
        Application* app = Application::GetInstance();
        ASSERT_NE(app, nullptr);
        // Made the current focus before any start, since the bridge's posted events reach
        // whichever component holds the focus on the next frame.
        focus = new Focus;
        focus->SetViewport(app);
        app->SetCurrentFocus(focus);
    }
    void TearDown() override {
        TerminateFrameworkApplication();
        SetApplicationFactory(nullptr);
        ClearEvents();
    }

    void StartScreen() {
        char language[] = "fr";
        IPhoneMoreGames_Start(0, 20, 320, 460, kIPhoneOrientationPortrait, 3, language);
    }

    ManualTimeSource clock{1000};
    GLSurface surface;
    Focus* focus = nullptr;
};

TEST_F(MoreGamesBridgeTest, StartPassesTheScreenAndTheBridgeHandler) {
    EXPECT_FALSE(IPhoneMoreGames_IsActive());
    char language[] = "de";
    IPhoneMoreGames_Start(10, 20, 300, 440, kIPhoneOrientationLandscapeRight, 7, language);
    EXPECT_EQ(gLibrary.starts, 1);
    EXPECT_EQ(gLibrary.callback, &IPhoneMoreGamesEventHandler);
    EXPECT_EQ(gLibrary.dataPath, "");
    EXPECT_FLOAT_EQ(gLibrary.frame.x, 10.0f);
    EXPECT_FLOAT_EQ(gLibrary.frame.y, 20.0f);
    EXPECT_FLOAT_EQ(gLibrary.frame.width, 300.0f);
    EXPECT_FLOAT_EQ(gLibrary.frame.height, 440.0f);
    // Portrait start values become the library's: orientation landscape right arrives as 4, the
    // options as 28, and the context 7 and language pass through unchanged.
    EXPECT_EQ(gLibrary.orientation, 4);
    EXPECT_EQ(gLibrary.options, 28);
    EXPECT_EQ(gLibrary.context, 7);
    EXPECT_EQ(gLibrary.language, "de");
    EXPECT_EQ(gLibrary.userData, nullptr);
    EXPECT_TRUE(IPhoneMoreGames_IsActive());
}

TEST_F(MoreGamesBridgeTest, LibraryEventsReachTheFocusAsBridgeCodes) {
    StartScreen();
    struct Case {
        MoreGames_EventID event;
        std::vector<int32_t> codes; // what the focus hears on the next frame
    };
    const std::vector<Case> cases = {
        {MoreGames_Event_Started, {}},        {MoreGames_Event_Shown, {}},
        {MoreGames_Event_MovieStart, {4}},    {MoreGames_Event_MovieEnd, {5}},
        {MoreGames_Event_Stopping, {2}},      {MoreGames_Event_Exited, {3}},
        {MoreGames_Event_ButtonReleased, {}}, {MoreGames_Event_ImageFlip, {}},
        {MoreGames_Event_CarouselMoved, {}},  {MoreGames_Event_StoreLink, {1}},
        {MoreGames_Event_Error, {0}},         {static_cast<MoreGames_EventID>(12), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        focus->codes.clear();
        // The user data 0x1234 is never read back, so a code heard on the next frame can only come
        // from the event itself.
        gLibrary.callback(c.event, reinterpret_cast<void*>(0x1234));
        // Posted, not delivered: the game hears of it on the next frame, on the main thread.
        EXPECT_TRUE(focus->codes.empty());
        // Only events with a bridge code post one message; Started, Shown, button, flip, carousel
        // and the unknown event 12 post nothing.
        EXPECT_EQ(GetEventCount(), c.codes.empty() ? 0 : 1);
        IPhone_Iteration();
        EXPECT_EQ(focus->codes, c.codes);
    }
}

TEST_F(MoreGamesBridgeTest, NothingIsDrawnWhileTheScreenIsUp) {
    Application* app = Application::GetInstance();
    // A first frame draws the start-up screen, so `before` counts from a state with no redraw
    // pending.
    IPhone_Iteration();
    const int64_t before = GetRenderedFrameCount();

    StartScreen();
    for (int i = 0; i < 3; ++i) {
        // Each invalidation asks for a frame, yet none is rendered while the library is active, so
        // the request stays pending.
        app->Invalidate();
        IPhone_Iteration();
    }
    EXPECT_EQ(GetRenderedFrameCount(), before);
    EXPECT_TRUE(app->IsRedrawNeeded());

    // The library closes its screen; the first frame after the exit draws the game again.
    gLibrary.active = false;
    gLibrary.callback(MoreGames_Event_Exited, nullptr);
    IPhone_Iteration();
    EXPECT_EQ(focus->codes, std::vector<int32_t>{3});
    // The single pending redraw becomes exactly one frame, after which no redraw is needed.
    EXPECT_EQ(GetRenderedFrameCount(), before + 1);
    EXPECT_FALSE(app->IsRedrawNeeded());
}

} // namespace
