/*
 * Owns the cheats in a fixed array indexed by each cheat's own id; AddCheat takes ownership of
 * whatever it is given, either storing or releasing it.
 */
#include "game/CheatContainer.h"

#include "framework/ObjectManager.h"
#include "game/Cheat.h"

CheatContainer::~CheatContainer() {
    for (Cheat*& cheat : mCheats) {
        SafeRelease(cheat);
    }
}

void CheatContainer::AddCheat(Cheat* cheat) {
    if (cheat == nullptr) {
        return;
    }
    const int32_t id = cheat->GetId();
    if (id < 0 || id >= kCapacity) {
        SafeRelease(cheat);
        return;
    }
    // Adding the cheat already stored keeps it unreleased.
    if (mCheats[id] != cheat) {
        SafeRelease(mCheats[id]);
        mCheats[id] = cheat;
    }
}

Cheat* CheatContainer::GetCheat(int32_t id) const {
    return id >= 0 && id < kCapacity ? mCheats[id] : nullptr;
}
