#pragma once

#include <vector>

#include "graphics/Presenter.h"
#include "tests/support/GLContext.h"

namespace test {

// Presents by reading the real GL frame back, so that a test can look at what a frame showed;
// counts the frames presented.
class ReadBackPresenter : public Presenter {
public:
    explicit ReadBackPresenter(GLContext& context) : mContext(context) {}
    void Present() override {
        ++swaps;
        mContext.ReadPixels(frame);
    }
    int GetSurfaceWidth() const override { return mContext.Width(); }
    int GetSurfaceHeight() const override { return mContext.Height(); }

    int swaps = 0;
    std::vector<GLContext::Rgba> frame;

private:
    GLContext& mContext;
};

} // namespace test
