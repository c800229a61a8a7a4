/*
 * Reads a co-op result after the shared values: the totals, then one group per player placed by
 * instrument. The reading stops with an invalid song at the first bad count or instrument.
 */
#include "online/CircuitInboxResultCoopMessage.h"

#include "game/DRXDecoder.h"

CircuitInboxResultCoopMessage::CircuitInboxResultCoopMessage(DRXDecoder& decoder) {
    if (!ExtractCommon(decoder)) {
        return;
    }
    mTotalScore = decoder.ReadInt();
    mTotalFans = decoder.ReadInt();
    mPlayerCount = decoder.ReadByte();
    if (mPlayerCount <= 0) {
        MarkInvalid();
        return;
    }
    for (int32_t i = 0; i < mPlayerCount; ++i) {
        decoder.ReadString(); // an id the game does not use
        const String userId = decoder.ReadString();
        // The group's own instrument byte picks its slot, and its score is read only after that
        // slot is accepted.
        const int32_t instrument = decoder.ReadByte();
        if (!IsSlot(instrument) || IsSlotTaken(instrument)) {
            MarkInvalid();
            return;
        }
        SetPlayer(instrument, userId);
        mScores[instrument] = decoder.ReadInt();
    }
}

bool CircuitInboxResultCoopMessage::IsSlotTaken(int32_t slot) const {
    // A slot counts as taken once its id, name or score differs from the defaults; e.g. a second
    // group for instrument 2 after one with a non-empty id ends the reading.
    return !mPlayerIds[slot].IsEmpty() || !mPlayerNames[slot].IsEmpty() || mScores[slot] != -1;
}
