#include "application/Application.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/FileStream.h"
#include "framework/GlobalTime.h"
#include "framework/TimeSystem.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"

namespace {

Application* gApplication = nullptr;
ApplicationLinks gLinks;

// The program's version, shown as major.minor.build.
constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 2;
constexpr int kBuildVersion = 19;

// Angles of the game orientations. They are built on 3.1415863 rather than on the exact
// value of pi; these are the values the screen rotation must reach.
constexpr float kHalfTurn = 3.1415863f;
constexpr float kFullTurn = 6.28317261f;

String& BundleFolder() {
    static String folder;
    return folder;
}

String& DataFolder() {
    static String folder;
    return folder;
}

String FolderFromUtf8(const char* path) {
    String folder = String::DecodeUTF8(path != nullptr ? path : "");
    const int32_t length = folder.GetLength();
    if (length == 0 || folder.GetCharAt(length - 1) != u'/') {
        folder += u"/";
    }
    return folder;
}

// The key codes the application handles itself.
constexpr int32_t kVolumeUpKey = 24;
constexpr int32_t kVolumeDownKey = 25;

bool IsIgnoredKey(int32_t key) {
    return key == 0 || key == 138 || key == 139;
}

// The OS key events the event queue drains reach the application that exists.
void OnKeyEvent(int32_t key, bool released) {
    if (Application* app = Application::GetInstance()) {
        app->OnKeyFromOS(key, released);
    }
}

} // namespace

Application::Application() {
    mRootTime = std::make_unique<TimeSystem>();
    SetGlobalTime(mRootTime.get());

    gApplication = this;
    mFocus = this;
    mPreviousHost = SetComponentHost(this);

    const VnRect rect =
        gLinks.display != nullptr ? gLinks.display->GetVideoModeRect() : VnRect(0, 0, 320, 480);
    SetRect(rect.x, rect.y, rect.width, rect.height);

    mPenCapture = this;
    SetKeyEventSink(&OnKeyEvent);
    if (gLinks.shell != nullptr) {
        gLinks.shell->InitNetworkConnection();
    }
    InstallDefaultKeyRemaps();
}

Application::~Application() {
    if (gLinks.shell != nullptr) {
        gLinks.shell->ReleaseManagers();
        gLinks.shell->ReleaseNetworkConnection();
    }
    mFocus = nullptr;
    // Objects registered in global time belong to it and go first; the children of the
    // root follow while the tree can still tell that it is the application's.
    SetGlobalTime(nullptr);
    mRootTime.reset();
    ReleaseChildren();
    mPenCapture = nullptr;
    SetComponentHost(mPreviousHost);
    if (gApplication == this) {
        gApplication = nullptr;
        SetKeyEventSink(nullptr);
    }
}

Application* Application::GetInstance() {
    return gApplication;
}

void Application::SetLinks(const ApplicationLinks& links) {
    gLinks = links;
}

const ApplicationLinks& Application::GetLinks() {
    return gLinks;
}

DisplayContext* Application::MainContext() const {
    return gLinks.display != nullptr ? gLinks.display->GetMainContext() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Focus

void Application::SetCurrentFocus(Component* target) {
    if (target == nullptr) {
        target = this;
    }
    Component* next = target->ForwardFocus();
    if (next == nullptr) {
        next = this;
    }
    Component* old = mFocus;
    mFocus = next;
    if (next == old) {
        return;
    }

    // Climb both branches to their common ancestor: the old branch loses the focus from
    // the old focus upwards, then the new branch gains it from the top down.
    std::vector<Component*> losing;
    std::vector<Component*> gaining;
    Component* a = old;
    Component* b = next;
    int depthA = a != nullptr ? a->GetDepth() : 0;
    int depthB = b->GetDepth();
    while (depthA > depthB) {
        losing.push_back(a);
        a = a->GetViewport();
        --depthA;
    }
    while (depthB > depthA) {
        gaining.push_back(b);
        b = b->GetViewport();
        --depthB;
    }
    while (a != b) {
        losing.push_back(a);
        gaining.push_back(b);
        a = a->GetViewport();
        b = b->GetViewport();
    }
    if (gaining.empty()) {
        // The new focus is an ancestor of the old one: it gains the focus itself.
        gaining.push_back(next);
    }
    for (Component* c : losing) {
        c->OnFocusChange(false);
    }
    for (auto it = gaining.rbegin(); it != gaining.rend(); ++it) {
        (*it)->OnFocusChange(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Frame

void Application::Iteration(int32_t time, int32_t elapsed) {
    if (mHeldKey != 0) {
        if (mRepeatCounter == kKeyJustPressed) {
            mRepeatCounter = -kFirstRepeatDelay;
        } else {
            mRepeatCounter += elapsed;
            if (mRepeatCounter > kRepeatInterval) {
                if (Component* focus = mFocus) {
                    focus->SendMsg(focus, FrameworkMsg::kKeyPressed, Remap(mHeldKey));
                }
                mRepeatCounter = 0;
            }
        }
    }
    if (gLinks.contentServer != nullptr) {
        gLinks.contentServer->Iteration();
    }
    mRootTime->OnTime(time, elapsed);
    RotateScreen(elapsed);
}

// ---------------------------------------------------------------------------------------------
// Keys

int32_t Application::Remap(int32_t key) const {
    if (key >= 0 && key < kKeyRemapCount && mKeyRemap[key] != 0) {
        return mKeyRemap[key];
    }
    return key;
}

void Application::SetKeyRemap(int32_t key, int16_t code) {
    if (key >= 0 && key < kKeyRemapCount) {
        mKeyRemap[key] = code;
    }
    mHeldKey = 0;
}

int16_t Application::GetKeyRemap(int32_t key) const {
    return key >= 0 && key < kKeyRemapCount ? mKeyRemap[key] : 0;
}

void Application::InstallDefaultKeyRemaps() {
    SetKeyRemap(20, 5);
    SetKeyRemap(26, 5);
    SetKeyRemap(22, 6);
    SetKeyRemap(23, 6);
    SetKeyRemap(27, 6);
    SetKeyRemap(145, 5);
}

void Application::ReleaseHeldKey() {
    if (mHeldKey == 0) {
        return;
    }
    const int32_t code = Remap(mHeldKey);
    mHeldKey = 0;
    if (Component* focus = mFocus) {
        focus->SendMsg(focus, FrameworkMsg::kKeyUp, code);
    }
}

void Application::OnKeyFromOS(int32_t key, bool released) {
    if (IsIgnoredKey(key)) {
        return;
    }
    if (key == kVolumeUpKey || key == kVolumeDownKey) {
        if (!released && gLinks.sound != nullptr) {
            const int step = key == kVolumeUpKey ? kVolumeStep : -kVolumeStep;
            gLinks.sound->SetMasterVolume(gLinks.sound->GetMasterVolume() + step);
        }
        return;
    }
    if (released || mHeldKey != 0) {
        // Only one key is ever down: any release, or a second press, ends the held key.
        ReleaseHeldKey();
        return;
    }
    const int32_t code = Remap(key);
    mRepeatCounter = kKeyJustPressed;
    mHeldKey = key;
    Component* focus = mFocus;
    if (focus == nullptr) {
        return;
    }
    focus->SendMsg(focus, FrameworkMsg::kKeyDown, code);
    if (mFocus == focus) {
        focus->SendMsg(focus, FrameworkMsg::kKeyPressed, code);
    }
}

// ---------------------------------------------------------------------------------------------
// Activation cycle

void Application::SendQuitRequestMsg() {
    SendMsg(this, FrameworkMsg::kQuitRequest, 0);
}

namespace {
int gExitStatus = 0;
} // namespace

void Application::SetExitStatus(int status) {
    gExitStatus = status;
}

int Application::GetExitStatus() {
    return gExitStatus;
}

void Application::Exit() {
    if (gLinks.shell != nullptr) {
        gLinks.shell->OnExit();
    }
}

void Application::FocusLost() {
    if (mSuspended) {
        return;
    }
    Invalidate();
    mSuspended = true;
    OnSuspendFromOS();
    if (gLinks.shell != nullptr) {
        gLinks.shell->OnAppPaused();
    }
}

void Application::FocusGained() {
    if (!mSuspended) {
        return;
    }
    Invalidate();
    mSuspended = false;
    OnResumeFromOS();
    if (gLinks.shell != nullptr) {
        gLinks.shell->OnAppResumed();
    }
}

void Application::OnSuspendFromOS() {
    if (mHeldKey != 0) {
        OnKeyFromOS(mHeldKey, true);
    }
    if (mPenCapture != nullptr) {
        mPenCapture->ReleasePen();
    }
    const VnRect mode = gLinks.display != nullptr ? gLinks.display->GetVideoModeRect() : GetRect();
    mSavedWidth = mode.width;
    mSavedHeight = mode.height;
    Suspend();
}

void Application::OnResumeFromOS() {
    const VnRect mode = gLinks.display != nullptr ? gLinks.display->GetVideoModeRect() : GetRect();
    if (mode.width != mSavedWidth || mode.height != mSavedHeight) {
        OnScreenSizeChange();
    }
    Resume();
}

void Application::OnScreenSizeChangedFromOS(int width, int height, bool notify) {
    const VnRect mode = gLinks.display != nullptr ? gLinks.display->GetVideoModeRect() : GetRect();
    if (mode.width == width && mode.height == height) {
        return;
    }
    if (gLinks.display != nullptr) {
        gLinks.display->ChangeVideoModeSize(static_cast<int16_t>(width),
                                            static_cast<int16_t>(height));
    }
    SetSize(static_cast<int16_t>(width), static_cast<int16_t>(height));
    if (notify && !mSuspended) {
        OnScreenSizeChange();
    }
}

// ---------------------------------------------------------------------------------------------
// Screen rotation

VnFixed Application::GetOrientationAngle(GameOrientation orientation) {
    switch (orientation) {
    case kQuarterTurn:
        return VnFixed::FromFloat(1.57079315f);
    case kUpsideDown:
        return VnFixed::FromFloat(kHalfTurn);
    case kThreeQuarterTurn:
        return VnFixed::FromFloat(4.71237946f);
    default:
        return VnFixed::FromFloat(0.0f);
    }
}

bool Application::SetGameOrientation(GameOrientation orientation, bool smooth) {
    if (orientation == mOrientation) {
        return true;
    }
    mOrientation = orientation;
    PhoneShellLink* shell = gLinks.shell;
    mKeyboardWasShown = shell != nullptr && shell->IsOnScreenKeyboardEnabled();
    if (shell != nullptr) {
        shell->EnableOnScreenKeyboard(false);
    }
    mRotationDelay = mKeyboardWasShown ? 500 : 200;
    mTargetAngle = GetOrientationAngle(orientation);

    DisplayContext* context = MainContext();
    if (context == nullptr) {
        return true;
    }
    if (!smooth) {
        context->SetScreenRotation(mTargetAngle);
        return true;
    }
    // Start from the equivalent angle that makes the animation turn the short way.
    float r = context->GetScreenRotation().ToFloat();
    const float target = mTargetAngle.ToFloat();
    if (target - r > kHalfTurn) {
        r += kFullTurn;
    } else if (target - r < -kHalfTurn) {
        r -= kFullTurn;
    }
    context->SetScreenRotation(VnFixed::FromFloat(r));
    return true;
}

void Application::RotateScreen(int32_t elapsed) {
    DisplayContext* context = MainContext();
    if (context == nullptr) {
        return;
    }
    float r = context->GetScreenRotation().ToFloat();
    const float target = mTargetAngle.ToFloat();
    if (r == target) {
        return;
    }
    if (mRotationDelay > 0) {
        mRotationDelay -= elapsed;
        return;
    }
    const float step = static_cast<float>(elapsed) * mRotationSpeed;
    bool reached = false;
    if (r < target) {
        r += step;
        reached = r >= target;
    } else {
        r -= step;
        reached = r <= target;
    }
    if (reached) {
        r = target;
        if (mKeyboardWasShown && gLinks.shell != nullptr) {
            gLinks.shell->EnableOnScreenKeyboard(true);
        }
    }
    context->ClearFullscreen(Color888{});
    context->SetScreenRotation(VnFixed::FromFloat(r));
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Folders, configuration, version and clocks

void Application::SetFolders(const char* bundleUtf8, const char* documentsUtf8) {
    BundleFolder() = FolderFromUtf8(bundleUtf8);
    DataFolder() = FolderFromUtf8(documentsUtf8);
}

String Application::GetDir() {
    if (BundleFolder().IsEmpty()) {
        BundleFolder() = String(u"./");
    }
    return BundleFolder();
}

String Application::GetDataDir() {
    if (DataFolder().IsEmpty()) {
        DataFolder() = String(u"./");
    }
    return DataFolder();
}

namespace {

// A character that can be part of a key's name in config.txt.
bool IsKeyCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// Where the value of the key starts in the line, or -1 when the line is no setting of the
// key: after any blanks and tabs that indent it, the line opens with the key, then ends or
// goes on with a character that is no part of a name. That one character separates the key
// from the value whatever it is; the blanks and tabs after it are skipped too.
int32_t ValueStart(const String& line, const String& key) {
    const int32_t length = line.GetLength();
    const int32_t keyLength = key.GetLength();
    int32_t at = 0;
    while (at < length && (line.GetCharAt(at) == u' ' || line.GetCharAt(at) == u'\t')) {
        ++at;
    }
    if (length - at < keyLength) {
        return -1;
    }
    for (int32_t i = 0; i < keyLength; ++i) {
        if (line.GetCharAt(at + i) != key.GetCharAt(i)) {
            return -1;
        }
    }
    at += keyLength;
    if (at < length && IsKeyCharacter(line.GetCharAt(at))) {
        return -1;
    }
    ++at;
    while (at < length && (line.GetCharAt(at) == u' ' || line.GetCharAt(at) == u'\t')) {
        ++at;
    }
    return at;
}

// A config.txt that is there but cannot be opened (too many files open, no right to read
// it) reads as one without settings: said once on standard error. A missing file says
// nothing.
void ReportUnreadableSettings(const String& path, int error) {
    static std::atomic<bool> reported{false};
    if (error == 0 || error == ENOENT || error == ENOTDIR || reported.exchange(true)) {
        return;
    }
    std::vector<signed char> bytes(String::GetUtf8EncodedDataSize(path.GetData()));
    String::ConvertCharToUtf8(path.GetData(), bytes.data());
    std::fprintf(
        stderr, "tarnwick: the settings file %s cannot be read: %s; no setting of it is used\n",
        reinterpret_cast<const char*>(bytes.data()), FileStream::DescribeError(error).c_str());
    std::fflush(stderr);
}

} // namespace

String Application::GetPropertyValue(const String& key) {
    String value(u"NULL");
    const int32_t keyLength = key.GetLength();
    const String path = GetDir() + String(u"config.txt");
    if (keyLength == 0) {
        return value;
    }
    FileStream file(path, FileStream::kRead, 1024, false);
    if (!file.IsValid()) {
        ReportUnreadableSettings(path, file.GetOpenError());
    }
    while (file.IsValid() && !file.IsEndOfFile()) {
        const String line = file.ReadLine();
        // The key opens the line, indented or not, and the character after it separates it
        // from the value unless it could go on the key's name: "# Force-Locale de" (a line
        // commented out, indented or not) and "DRX_PORTS 1" are not the key "Force-Locale" or
        // "DRX_PORT".
        const int32_t length = line.GetLength();
        const int32_t start = ValueStart(line, key);
        if (start < 0) {
            continue;
        }
        value = start < length ? line.Substring(start, length - start) : String();
        break;
    }
    file.Close();
    return value;
}

String Application::GetVersionString() {
    String text(kMajorVersion);
    text += u".";
    text += String(kMinorVersion);
    text += u".";
    text += String(kBuildVersion);
    return text;
}

int32_t Application::GetRealTime() {
    return GetTimeMs();
}

int64_t Application::GetTimeOfDayMs() {
    return IPhoneApp_GetTimeOfDayMs();
}
