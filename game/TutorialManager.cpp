/*
 * Shows each intro tutorial popup once per save, and each studio tutorial every time it is asked
 * for. A fixed table maps scene ids to intro tutorial indices into mShown; HandleIntroTutorial
 * sets the flag after showing the popup. Write and Read store the flags in array order, so the two
 * must keep the same order. The constructor clears every flag through Reset, and a segment without
 * valid data leaves them cleared.
 */
#include "game/TutorialManager.h"

#include "game/Constants.h"
#include "game/Utilities.h"
#include "game/popups/ProfileContext.h"
#include "songs/FileSegmentStream.h"
#include "songs/TWTypes.h"

namespace {

struct IntroScene {
    int32_t sceneId;
    int32_t tutorial;
};

// Each scene id appears once, and the tutorial indices run from 0 to 7.
constexpr IntroScene kIntroScenes[] = {{31, 0}, {34, 1}, {33, 2}, {17, 3},
                                       {18, 4}, {19, 5}, {20, 6}, {30, 7}};
// The musician selection shows its tutorial only in a live multiplayer session.
constexpr int32_t kMusicianSelection = 30;

void ShowTutorialPopup(int32_t textIndex, bool starTutorial) {
    ProfilePopup popup;
    // A missing menu text leaves the popup text empty, and the popup is still shown.
    if (const String* text = Utilities::GetMenuString(textIndex)) {
        popup.text = *text;
    }
    popup.selectCommand = Constants::cmdSelectAndHidePopup;
    popup.starTutorial = starTutorial;
    ProfileContext::Get()->ShowPopup(popup);
}

} // namespace

TutorialManager::TutorialManager() {
    Reset();
}

int32_t TutorialManager::GetIntroTutorial(int32_t sceneId) {
    for (const IntroScene& scene : kIntroScenes) {
        if (scene.sceneId != sceneId) {
            continue;
        }
        // The musician selection scene is matched but yields -1 outside live multiplayer, so its
        // flag stays unset and the tutorial can show later.
        if (sceneId == kMusicianSelection &&
            ProfileContext::Get()->GetSessionType() != TWTypes::kMultiplayerLive) {
            return -1;
        }
        return scene.tutorial;
    }
    return -1;
}

void TutorialManager::HandleIntroTutorial(int32_t sceneId) {
    const int32_t tutorial = GetIntroTutorial(sceneId);
    if (tutorial < 0 || mShown[tutorial]) {
        return;
    }
    // Intro texts follow one another from kFirstIntroText; the flag is set only after the popup is
    // requested.
    ShowTutorialPopup(kFirstIntroText + tutorial, false);
    mShown[tutorial] = true;
}

void TutorialManager::HandleStudioTutorial(int32_t type) {
    if (type < 0 || type >= kStudioTutorialCount) {
        return;
    }
    // Studio tutorials have no shown flag, so they appear every time, with the star layout.
    ShowTutorialPopup(kFirstStudioText + type, true);
}

bool TutorialManager::IsIntroTutorialShown(int32_t tutorial) const {
    return tutorial >= 0 && tutorial < kIntroTutorialCount && mShown[tutorial];
}

void TutorialManager::Write(FileSegmentStream* segment) const {
    for (const bool shown : mShown) {
        segment->WriteBoolean(shown);
    }
    // The segment is marked valid only after all flags are written; Read skips a segment without
    // this mark.
    segment->SetValidDataFlag(true);
}

void TutorialManager::Read(FileSegmentStream* segment) {
    // An invalid segment leaves the flags as they are.
    if (!segment->HasValidData()) {
        return;
    }
    for (bool& shown : mShown) {
        shown = segment->ReadBoolean();
    }
}

void TutorialManager::Reset() {
    for (bool& shown : mShown) {
        shown = false;
    }
}
