#include "graphics/DisplayManager.h"

#include "graphics/Bitmap.h"
#include "graphics/GLDisplayContext.h"

namespace {

DisplayManager* gInstance = nullptr;

// A freshly loaded bitmap is drawn once on the main context so that its texture is ready
// before it is first shown. The draw leaves no pixel behind: packages load between frames,
// and a quad queued there would be drawn at the top-left corner of the next frame, in sight
// wherever that frame leaves the corner uncovered (under the loading indicator's shade).
void DrawLoadedBitmap(Bitmap& bitmap, void* user) {
    auto* manager = static_cast<DisplayManager*>(user);
    if (auto* gl = dynamic_cast<GLDisplayContext*>(manager->GetContext())) {
        gl->DrawBitmapUnseen(bitmap);
    }
}

} // namespace

DisplayManager::DisplayManager(Presenter* presenter) : mPresenter(presenter) {}

DisplayManager::~DisplayManager() {
    if (mMainDisplayContext != nullptr) {
        Bitmap::SetLoadDrawHook(nullptr, nullptr);
    }
    delete mMainDisplayContext;
    mMainDisplayContext = nullptr;
    if (gInstance == this) {
        gInstance = nullptr;
    }
}

DisplayManager* DisplayManager::GetInstance() {
    return gInstance;
}

DisplayManager* DisplayManager::SetInstance(DisplayManager* manager) {
    DisplayManager* previous = gInstance;
    gInstance = manager;
    return previous;
}

DisplayContext* DisplayManager::GetMainDisplayContext() {
    return gInstance != nullptr ? gInstance->mMainDisplayContext : nullptr;
}

DisplayContext* DisplayManager::CreateContext(const VideoMode& mode, Presenter* presenter) {
    return GLESDisplayContext::Create(mode, presenter);
}

bool DisplayManager::Initialize(const VideoMode& deviceMode, const VideoMode& applicationMode,
                                bool /*flag*/) {
    mDeviceMode = deviceMode;
    if (mMainDisplayContext != nullptr) {
        if (auto* gl = dynamic_cast<GLDisplayContext*>(mMainDisplayContext)) {
            gl->SetDeviceMode(deviceMode);
        }
        mMainDisplayContext->UpdateOrientation(applicationMode);
    } else if (auto* gl = GLESDisplayContext::Create(applicationMode, mPresenter)) {
        gl->SetDeviceMode(deviceMode);
        mMainDisplayContext = gl;
        Bitmap::SetLoadDrawHook(&DrawLoadedBitmap, this);
    }
    return mMainDisplayContext != nullptr;
}

VideoMode DisplayManager::GetVideoMode() const {
    return mMainDisplayContext != nullptr ? mMainDisplayContext->GetVideoMode()
                                          : VideoMode{0, 0, 0};
}

VnRect DisplayManager::GetVideoModeRect() const {
    if (mMainDisplayContext == nullptr) {
        return VnRect();
    }
    return VnRect(0, 0, mMainDisplayContext->GetScreenWidth(),
                  mMainDisplayContext->GetScreenHeight());
}

VnRect DisplayManager::GetVideoModeRectProxy() {
    return gInstance != nullptr ? gInstance->GetVideoModeRect() : VnRect();
}

void DisplayManager::RenderApplication() {
    if (mMainDisplayContext != nullptr) {
        mMainDisplayContext->RenderApplication();
    }
}

void DisplayManager::ChangeVideoModeSize(int16_t width, int16_t height) {
    const int16_t depth = mMainDisplayContext != nullptr
                              ? mMainDisplayContext->GetVideoMode().bitsPerPixel
                              : mDeviceMode.bitsPerPixel;
    Initialize(mDeviceMode, VideoMode(width, height, depth), false);
}
