/*
 * Plays a game scene's intro and outro timer sequences in the animator's own time system.
 * SetSequences puts the animator's own empty sequence in place of a missing first sequence, so the
 * duration checks always have a time to read. Initialize writes the song's title and band,
 * restacks overlapping title elements, and poses the intro at time 0. StartOutro moves the
 * animator into the global time, so its OnTime advances the own time until StopOutro.
 */
#include "gameplay/hud/IntroOutroAnimator.h"

#include "framework/String.h"
#include "game/Utilities.h"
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
    // The three are centred in the 230-pixel area. Heights 40, 30 and 20 give top (230 - 90) / 2 =
    // 70, so the tops are title 70, band 110, third 140.
    const int32_t top = (kTitleArea - band.GetHeight() - third.GetHeight() - title.GetHeight()) / 2;
    Move(title, top);
    Move(band, top + title.GetHeight());
    Move(third, top + title.GetHeight() + band.GetHeight());
}

IntroOutroAnimator::IntroOutroAnimator(int32_t introDurationMs, int32_t outroDurationMs)
    : mIntroDuration(introDurationMs), mOutroDuration(outroDurationMs) {
    // The own time's table is made now, so that playing the animations allocates nothing.
    mOwnTime.Register(&mOwnIntro);
    // Registering and unregistering the own intro allocates the time table once, and the cleanup
    // leaves it empty.
    mOwnTime.UnRegister(&mOwnIntro);
    mOwnTime.CleanUpTimeTable();
}

IntroOutroAnimator::~IntroOutroAnimator() {
    // The animator leaves the global time first so no tick reaches its own time while it is being
    // torn down.
    UnRegisterInGlobalTime();
    // The own time never owns the sequences it runs.
    mOwnTime.UnRegisterAll();
}

void IntroOutroAnimator::SetSequences(TimerSequence* intro, TimerSequence* intro2,
                                      TimerSequence* outro, TimerSequence* outro2) {
    mIntro[0] = intro != nullptr ? intro : &mOwnIntro;
    mIntro[1] = intro2;
    mOutro[0] = outro != nullptr ? outro : &mOwnOutro;
    mOutro[1] = outro2;
}

void IntroOutroAnimator::InitAndStartTimeSystem(TimeSystem* ts, int32_t t) {
    if (ts != nullptr) {
        // A speed of 1 plays forwards from t; the inverse uses -1.
        Utilities::PlayTimeSystemFrom(*ts, t, 1.0f);
    }
}

void IntroOutroAnimator::InitAndStartTimeSystemInverse(TimeSystem* ts, int32_t t) {
    if (ts != nullptr) {
        Utilities::PlayTimeSystemFrom(*ts, t, -1.0f);
    }
}

void IntroOutroAnimator::Initialize(bool resuming) {
    // A resuming scene, or one without a title text, hides all three elements instead of filling
    // them.
    if (mTitle != nullptr && !resuming) {
        const TWSession* session = GameplayContext::GetSession();
        const SongManager* songs = SongManager::Get();
        const Song* song =
            session != nullptr && songs != nullptr ? songs->GetSong(session->GetSongId()) : nullptr;
        if (song != nullptr) {
            mTitle->SetCaption(new String(song->GetTitle()), false);
            if (mBand != nullptr) {
                mBand->SetCaption(new String(song->GetBandName()), false);
            }
        }
        // The stacking runs only when all three elements exist, because StackTitles dereferences
        // each.
        if (mBand != nullptr && mThird != nullptr) {
            StackTitles(*mTitle, *mBand, *mThird);
        }
    } else {
        Hide(mTitle);
        Hide(mBand);
        Hide(mThird);
    }
    // Starting at 0 and unregistering at once applies the intro's first pose without letting it
    // advance.
    StartIntro(0);
    StopIntro();
}

void IntroOutroAnimator::Unload() {
    UnRegisterInGlobalTime();
    mOwnTime.UnRegisterAll();
    SetSequences(nullptr, nullptr, nullptr, nullptr);
}

void IntroOutroAnimator::StartIntro(int32_t startTime) {
    for (TimerSequence* sequence : mIntro) {
        if (sequence != nullptr) {
            // Each sequence joins the own time before it is started, so the scene's ticks of
            // OnTime advance it.
            mOwnTime.Register(sequence);
            InitAndStartTimeSystem(sequence, startTime);
        }
    }
}

void IntroOutroAnimator::StopIntro() {
    for (TimerSequence* sequence : mIntro) {
        mOwnTime.UnRegister(sequence);
    }
}

void IntroOutroAnimator::StartOutro() {
    StopIntro();
    // From here the global time ticks OnTime, which advances the outro in the own time.
    RegisterInGlobalTime();
    for (TimerSequence* sequence : mOutro) {
        if (sequence != nullptr) {
            mOwnTime.Register(sequence);
            InitAndStartTimeSystem(sequence, 0);
        }
    }
}

void IntroOutroAnimator::StopOutro() {
    UnRegisterInGlobalTime();
    for (TimerSequence* sequence : mOutro) {
        mOwnTime.UnRegister(sequence);
    }
}

void IntroOutroAnimator::OnTime(int32_t total, int32_t dt) {
    mOwnTime.OnTime(total, dt);
}
