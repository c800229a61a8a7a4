#include "gameplay/hud/IntroOutroAnimator.h"

#include "framework/String.h"
#include "gameplay/GameplayContext.h"
#include "graphics/Text.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/TWSession.h"

namespace {

constexpr int32_t kTitleArea = 230;

void Move(Component& component, int32_t top) {
    component.SetRect(component.GetLeft(), static_cast<int16_t>(top), component.GetWidth(),
                      component.GetHeight());
}

void Hide(Component* component) {
    if (component != nullptr) {
        component->SetVisible(false);
    }
}

} // namespace

void IntroOutroAnimator::StackTitles(Component& title, Component& band, Component& third) {
    const bool overlapping = title.GetTop() + title.GetHeight() > band.GetTop() ||
                             band.GetTop() + band.GetHeight() > third.GetTop();
    if (!overlapping) {
        return;
    }
    const int32_t top = (kTitleArea - band.GetHeight() - third.GetHeight() - title.GetHeight()) / 2;
    Move(title, top);
    Move(band, top + title.GetHeight());
    Move(third, top + title.GetHeight() + band.GetHeight());
}

IntroOutroAnimator::~IntroOutroAnimator() {
    UnRegisterInGlobalTime();
}

void IntroOutroAnimator::Initialize(bool resuming) {
    if (mTitle != nullptr && !resuming) {
        const TWSession* session = GameplayContext::GetSession();
        const SongManager* songs = SongManager::Get();
        const Song* song = session != nullptr && songs != nullptr
                               ? songs->GetSong(session->GetSongId())
                               : nullptr;
        if (song != nullptr) {
            mTitle->SetCaption(new String(song->GetTitle()), false);
            if (mBand != nullptr) {
                mBand->SetCaption(new String(song->GetBandName()), false);
            }
        }
        if (mBand != nullptr && mThird != nullptr) {
            StackTitles(*mTitle, *mBand, *mThird);
        }
    } else {
        Hide(mTitle);
        Hide(mBand);
        Hide(mThird);
    }
    StartIntro(0);
    StopIntro();
}

void IntroOutroAnimator::Unload() {
    UnRegisterInGlobalTime();
    mIntroPlaying = false;
    mOutroPlaying = false;
}

void IntroOutroAnimator::StartIntro(int32_t startTime) {
    mIntroPlaying = true;
    mIntroTime = startTime;
}

void IntroOutroAnimator::StartOutro() {
    StopIntro();
    RegisterInGlobalTime();
    mOutroPlaying = true;
    mOutroTime = 0;
}

void IntroOutroAnimator::StopOutro() {
    UnRegisterInGlobalTime();
    mOutroPlaying = false;
}

void IntroOutroAnimator::OnTime(int32_t, int32_t dt) {
    if (mIntroPlaying) {
        mIntroTime += dt;
    }
    if (mOutroPlaying) {
        mOutroTime += dt;
        if (IsOutroOver()) {
            StopOutro();
        }
    }
}
