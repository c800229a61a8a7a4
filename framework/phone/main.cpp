// The program: the shell of this machine around the application the factory creates.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/KeyManager.h"
#include "framework/PenManager.h"
#include "framework/phone/FrameBridge.h"
#include "framework/phone/MoreGamesBridge.h"
#include "framework/phone/Shell.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"

namespace {

bool gLogInput = false;

// A full-screen component that reports the pen messages it receives on standard output.
class InputProbe : public Component {
public:
    void OnDraw(DisplayContext&) const override {}
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        if (id >= FrameworkMsg::kPenUp && id <= FrameworkMsg::kPenCancelled) {
            std::printf("pen %d x=%d y=%d index=%d self=%d\n", id, PenParamX(param),
                        PenParamY(param), PenParamIndex(param), sender == this ? 1 : 0);
            std::fflush(stdout);
            return 1;
        }
        return Component::OnMsg(sender, id, param);
    }
};

// The application until the game lands: an empty screen in the clear colour that quits
// cleanly when asked. The key "m" opens the more-games screen over it (as the main menu
// will); with --log-input its events are reported on standard output.
class DefaultApplication : public Application {
public:
    static constexpr Color888 kClearColour{0x20, 0x40, 0x80};

    DefaultApplication() {
        if (gLogInput) {
            auto* probe = new InputProbe(); // the tree owns its children
            probe->SetRect(0, 0, GetWidth(), GetHeight());
            probe->SetPassThrough(false);
            probe->SetViewport(this);
        }
        VnPenManager::Get()->Activate();
    }

    void OnDraw(DisplayContext& context) const override {
        context.ClearFullscreen(kClearColour);
        Application::OnDraw(context);
    }
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kQuitRequest) {
            SetCurrentFocus(this);
            SaveGame();
            Exit();
            return 1;
        }
        if (gLogInput && (id == FrameworkMsg::kKeyDown || id == FrameworkMsg::kKeyUp)) {
            std::printf("key %d code=%d\n", id, param);
            std::fflush(stdout);
        }
        if (id == FrameworkMsg::kKeyDown && param == VnKeyManager::AsciiToVantorKey('m') &&
            !IPhoneMoreGames_IsActive()) {
            IPhoneMoreGames_Start(0, 0, GetWidth(), GetHeight(), kIPhoneOrientationLandscapeLeft, 0,
                                  nullptr);
            return 1;
        }
        if (id == FrameworkMsg::kCrossPromoEvent) {
            if (gLogInput) {
                std::printf("moregames %d\n", param);
                std::fflush(stdout);
            }
            return 1;
        }
        return Application::OnMsg(sender, id, param);
    }
    void OnLowMemoryWarning() override {}
};

} // namespace

// The factory of the game's application object.
Application* NewVantorApp() {
    return new DefaultApplication();
}

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--log-input") == 0) {
            gLogInput = true; // report pen and key messages on standard output
            continue;
        }
        args.push_back(argv[i]);
    }
    ShellOptions options;
    std::string error;
    if (!ParseShellOptions(static_cast<int>(args.size()), args.data(), options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    SetApplicationFactory(&NewVantorApp);
    return RunShell(options, argv[0]);
}
