#pragma once

// Component hosts shared by the component tests.

#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/ComponentHost.h"
#include "graphics/Messages.h"
#include "graphics/Viewport.h"

namespace test {

// A root viewport that is the component host while it lives: it records the scroll messages
// reaching it and keeps the focus (forwarded as components forward it).
class ScrollRoot : public Viewport, public ComponentHost {
public:
    std::vector<std::pair<int32_t, int32_t>> scrolled;
    Component* focus = this;

    ScrollRoot() { mPrevious = SetComponentHost(this); }
    ~ScrollRoot() override { SetComponentHost(mPrevious); }
    int32_t OnMsg(Component*, int32_t id, int32_t param) override {
        if (id == FrameworkMsg::kScrolled) {
            scrolled.emplace_back(id, param);
        }
        return 0;
    }
    Viewport* GetRootComponent() override { return this; }
    void RequestRedraw() override {}
    bool IsRedrawNeeded() const override { return false; }
    void ClearRedrawRequest() override {}
    Component* GetCurrentFocus() const override { return focus; }
    void SetCurrentFocus(Component* target) override { focus = target->ForwardFocus(); }
    Component* GetPenCapture() const override { return nullptr; }
    void SetPenCapture(Component*) override {}

private:
    ComponentHost* mPrevious = nullptr;
};

// A host without a root that counts redraw requests.
class CountingHost : public ComponentHost {
public:
    int redraws = 0;
    Viewport* GetRootComponent() override { return nullptr; }
    void RequestRedraw() override { ++redraws; }
    bool IsRedrawNeeded() const override { return redraws > 0; }
    void ClearRedrawRequest() override {}
    Component* GetCurrentFocus() const override { return nullptr; }
    void SetCurrentFocus(Component*) override {}
    Component* GetPenCapture() const override { return nullptr; }
    void SetPenCapture(Component*) override {}
};

} // namespace test
