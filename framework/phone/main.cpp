// The program: the shell of this machine around the application the factory creates.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Application.h"
#include "framework/PenManager.h"
#include "framework/phone/FrameBridge.h"
#include "framework/phone/PhoneDeviceServices.h"
#include "framework/phone/Shell.h"
#include "game/GameApp.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"

namespace {

bool gLogInput = false;

// A full-screen component that reports the pen and key messages it receives on standard
// output.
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
        if (id == FrameworkMsg::kKeyDown || id == FrameworkMsg::kKeyUp) {
            std::printf("key %d code=%d\n", id, param);
            std::fflush(stdout);
        }
        return Component::OnMsg(sender, id, param);
    }
};

PhoneDeviceServices gDeviceServices;

// The game's application; with --log-input a full-screen probe lies over it and holds the
// focus, so that pen and key messages are reported (the game's own screens let touches
// through to it).
Application* NewProgramApp() {
    DeviceServices::Install(&gDeviceServices);
    Application* app = NewVantorApp();
    if (gLogInput) {
        auto* probe = new InputProbe(); // the tree owns its children
        probe->SetRect(0, 0, app->GetWidth(), app->GetHeight());
        probe->SetPassThrough(false);
        probe->SetViewport(app);
        probe->TakeFocus();
        VnPenManager::Get()->Activate();
    }
    return app;
}

} // namespace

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
    SetApplicationFactory(&NewProgramApp);
    return RunShell(options, argv[0]);
}
