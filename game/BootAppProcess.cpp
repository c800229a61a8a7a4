/*
 * Runs the boot as a stack of step numbers, popping a step once its work has finished and, within
 * one call, moving on to the next step until one has to wait. The loading indicator step always
 * ends the call, so the save files, language and launch steps run from the following tick,
 * possibly all in one call. A failure stores a message, after which every call answers true at
 * once and no step runs again.
 */
#include "game/BootAppProcess.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/FileStream.h"
#include "framework/LanguageManager.h"
#include "game/FileManager.h"
#include "game/GameCommandHandler.h"
#include "game/Settings.h"
#include "game/TarnwickEventsTracker.h"
#include "game/widgets/Hourglass.h"
#include "songs/GameLibrary.h"

namespace {

// What FileManager::OnLoad answers once the load has finished.
constexpr int32_t kLoadDone = 2;
constexpr int32_t kLoadDoneAndRead = 3;

std::string ToUtf8(const String& text) {
    std::vector<signed char> bytes(String::GetUtf8EncodedDataSize(text.GetData()));
    String::ConvertCharToUtf8(text.GetData(), bytes.data());
    return std::string(reinterpret_cast<const char*>(bytes.data()));
}

std::string LibraryPath() {
    const GameLibrary* library = GameLibrary::Get();
    // Without a game library object, the failure message names the default file gamelib.rlb.
    return library != nullptr ? ToUtf8(library->GetLibraryPath()) : std::string("gamelib.rlb");
}

} // namespace

BootAppProcess::BootAppProcess() {
    // The steps are pushed in reverse so that step 2 ends on top and step 9 at the bottom; after
    // the five pushes mTop is 4.
    for (int32_t step : {kFinished, kLaunch, kChooseLanguage, kLoadSaveFiles, kShowHourglass}) {
        Push(step);
    }
}

void BootAppProcess::Push(int32_t step) {
    // A push beyond the ten slots is dropped without notice.
    if (mTop + 1 < kCapacity) {
        mSteps[++mTop] = step;
    }
}

void BootAppProcess::Pop() {
    if (mTop >= 0) {
        --mTop;
    }
    // Clearing the request flag lets the next step that asks for a load start afresh.
    mLoadingRequested = false;
}

// Answers true so that OnTime can return it directly as its finished signal.
bool BootAppProcess::Fail(const std::string& message) {
    mFailure = message;
    return true;
}

bool BootAppProcess::OnTime() {
    if (HasFailed()) {
        return true;
    }
    // Each case either returns, ending this tick, or pops and breaks to run the next step in the
    // same call.
    for (;;) {
        switch (GetStep()) {
        case kShowHourglass: {
            Hourglass* hourglass = Hourglass::Get();
            if (!mLoadingRequested) {
                const GameLibrary* library = GameLibrary::Get();
                if (library == nullptr || !library->IsLibraryAvailable()) {
                    // An open error of 0 gives the message ': it lists no package' instead of an
                    // error description.
                    const int error = library != nullptr ? library->GetLibraryOpenError() : 0;
                    return Fail("cannot open the game library " + LibraryPath() +
                                (error != 0 ? ": " + FileStream::DescribeError(error)
                                            : std::string(": it lists no package")));
                }
                mLoadingRequested = true;
                if (hourglass != nullptr) {
                    hourglass->Load();
                }
            }
            // With no hourglass object the step passes at once; otherwise each tick polls until it
            // is loaded or its package has failed.
            if (hourglass == nullptr || hourglass->IsLoaded()) {
                if (hourglass != nullptr) {
                    hourglass->SetVisible(true);
                }
                Pop();
            } else if (hourglass->HasLoadFailed()) {
                return Fail("the loading indicator (package 0) of " + LibraryPath() +
                            " cannot be loaded");
            }
            return false;
        }
        case kLoadSaveFiles: {
            const int32_t state =
                FileManager::Get() != nullptr ? FileManager::Get()->OnLoad() : kLoadDoneAndRead;
            if (state != kLoadDone && state != kLoadDoneAndRead) {
                return false;
            }
            Pop();
            break;
        }
        case kChooseLanguage: {
            const LanguageManager* languages = LanguageManager::Get();
            Settings* settings = Settings::Get();
            const VnLang::Type q =
                languages != nullptr ? languages->QueryLanguage() : VnLang::kMenu;
            if (settings != nullptr && q != VnLang::kUnknown && q != VnLang::kMenu &&
                q != settings->GetApplicationLanguage()) {
                settings->SetApplicationLanguage(q);
            }
            Pop();
            break;
        }
        case kLaunch: {
            if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
                tracker->Init();
                tracker->ApplicationLaunched();
            }
            if (GameCommandHandler* handler = GameCommandHandler::Get()) {
                handler->Execute(CommandIds::cmdPushBootSequenceScenesAndLaunch);
            }
            Pop();
            // With the stack built by the constructor, popping step 8 leaves step 9 on top, so the
            // boot reports finished in this same call.
            return GetStep() == kFinished;
        }
        case kFinished:
            return true;
        // An unknown step number, or -1 for an empty stack, makes every call answer false.
        default:
            return false;
        }
    }
}
