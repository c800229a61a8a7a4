// The volume keys reach the application through the program's own start-up: the
// application's key handling steps the sound manager's master volume, and the sound
// manager tells the application the clamped value.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "application/Application.h"
#include "audio/SoundManager.h"
#include "framework/EventQueue.h"
#include "host/FrameBridge.h"
#include "host/GLSurface.h"

namespace {

std::vector<short> gHeard;

class VolumeApp : public Application {
public:
    void OnMasterVolumeChange(short volume) override { gHeard.push_back(volume); }
    void OnLowMemoryWarning() override {}
};

Application* NewVolumeApp() {
    return new VolumeApp();
}

TEST(MasterVolume, VolumeKeysReachTheApplicationThroughStartUp) {
    setenv("SDL_AUDIODRIVER", "disk", 0);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
    ClearEvents();
    GLSurface surface;
    ASSERT_TRUE(surface.CreateHeadless(320, 480)) << surface.Error();
    SetApplicationFactory(&NewVolumeApp);
    ASSERT_TRUE(InitializeFrameworkApplication(&surface));
    Application* app = Application::GetInstance();
    ASSERT_NE(app, nullptr);
    gHeard.clear();

    struct Step {
        int key; // 24 volume up, 25 volume down
        bool released;
        short heard; // -1: nothing
    } const steps[] = {
        {25, false, 204}, {25, true, -1},   {25, false, 153}, {24, false, 204},
        {24, false, 255}, {24, false, 255}, {25, false, 204}, {25, false, 153},
        {25, false, 102}, {25, false, 51},  {25, false, 0},   {25, false, 0},
    };
    for (Step const& s : steps) {
        const size_t before = gHeard.size();
        app->OnKeyFromOS(s.key, s.released);
        if (s.heard < 0) {
            EXPECT_EQ(gHeard.size(), before) << s.key;
        } else {
            ASSERT_EQ(gHeard.size(), before + 1) << s.key;
            EXPECT_EQ(gHeard.back(), s.heard);
            EXPECT_EQ(SoundManager::Get()->GetMasterVolume(), s.heard);
        }
    }

    // After termination nothing is told any more.
    TerminateFrameworkApplication();
    SetApplicationFactory(nullptr);
    ClearEvents();
    const size_t before = gHeard.size();
    SoundManager::Get()->SetMasterVolume(100);
    EXPECT_EQ(gHeard.size(), before);
    SoundManager::Destroy();
}

} // namespace
