#include "gameplay/hud/IntroOutroAnimator.h"

IntroOutroAnimator::~IntroOutroAnimator() {
    UnRegisterInGlobalTime();
}

void IntroOutroAnimator::Initialize(bool) {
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
