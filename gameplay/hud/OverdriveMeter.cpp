#include "gameplay/hud/OverdriveMeter.h"

#include "game/TWNetworkGameState.h"
#include "game/Utilities.h"
#include "gameplay/GameplayContext.h"
#include "gameplay/GameplayEventSender.h"
#include "songs/TWTypes.h"

void OverdriveMeter::Send(int32_t id, int32_t parameter) {
    if (mSender != nullptr) {
        mSender->SendMessage(static_cast<TWTypes::TWApplicationMessage>(id), parameter);
    }
}

void OverdriveMeter::Reset() {
    mEnergy = 0;
    mActivated = false;
    mOverdriveTime = 0;
}

void OverdriveMeter::IncreaseBy(int32_t amount) {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    const bool wasReady = CanActivate();
    mEnergy = mEnergy + amount < kMaxEnergy ? mEnergy + amount : kMaxEnergy;
    const int32_t merged = Utilities::InstrumentMerge(0, instrument);
    Send(TWTypes::kMsgOverdriveIncreased, merged);
    if (!wasReady && CanActivate()) {
        Send(TWTypes::kMsgOverdriveReady, merged);
    }
}

void OverdriveMeter::Activate() {
    if (CanActivate()) {
        OnActivate();
    }
}

void OverdriveMeter::OnActivate() {
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    const TWNetworkGameState* band = GameplayContext::GetLiveBand();
    if (band != nullptr && band->CanBeSavedAny()) {
        mEnergy = mEnergy > kActivationEnergy ? mEnergy - kActivationEnergy : 0;
        Send(TWTypes::kMsgSaviorActivated, 0);
        return;
    }
    mActivated = true;
    mOverdriveTime = 0;
    Send(TWTypes::kMsgOverdriveActivated, instrument);
}

void OverdriveMeter::OnDeactivate() {
    mActivated = false;
    const int32_t instrument = GameplayContext::GetLocalInstrument();
    if (TWTypes::IsValidInstrument(instrument)) {
        Send(TWTypes::kMsgOverdriveOver, Utilities::InstrumentMerge(mOverdriveTime, instrument));
    }
}

void OverdriveMeter::Update(int32_t, int32_t dt, const SongData&, bool active) {
    mPaused = !active;
    if (mActivated && active) {
        mOverdriveTime += dt;
    }
}

void OverdriveMeter::Deactivate() {
    if (mActivated) {
        OnDeactivate();
    }
    Reset();
}

void OverdriveMeter::OnSongOver() {
    if (mActivated) {
        OnDeactivate();
    }
}
