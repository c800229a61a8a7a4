#pragma once

#include "application/Application.h"
#include "framework/PenManager.h"
#include "graphics/Component.h"

// Touches at screen coordinates through the pen manager, as the phone's shell feeds them: the
// front-most component under the touch receives it and the message rises through its parents
// until one takes it. Installed for its lifetime (the host before it comes back after).
namespace test {

class ScreenPens : public PenHost {
public:
    ScreenPens() : mBefore(VnPenManager::GetHost()) { VnPenManager::SetHost(this); }
    ~ScreenPens() override { VnPenManager::SetHost(mBefore); }
    ScreenPens(const ScreenPens&) = delete;
    ScreenPens& operator=(const ScreenPens&) = delete;

    int16_t GetRootWidth() const override { return Application::GetInstance()->GetWidth(); }
    int16_t GetRootHeight() const override { return Application::GetInstance()->GetHeight(); }
    int GetGameOrientation() const override { return 1; }
    Component* HitTest(int16_t x, int16_t y) override {
        return Application::GetInstance()->GetHitTestComponent(x, y);
    }
    void SendPenMsg(Component* to, Component* sender, int32_t id, int32_t param) override {
        if (to != nullptr) {
            to->SendMsg(sender, id, param);
        }
    }

    static void Down(int x, int y) {
        VnPenManager::Get()->OnPenDown(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    }
    static void Move(int x, int y) {
        VnPenManager::Get()->OnPenDrag(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    }
    static void Up(int x, int y) {
        VnPenManager::Get()->OnPenUp(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    }

private:
    PenHost* mBefore;
};

} // namespace test
