/*
 * Reads an invitation element after the shared values: the creator, the party and the id of each
 * invited player. Names come from the social-network manager when one exists.
 */
#include "online/CircuitInboxInviteMessage.h"

#include "game/DRXDecoder.h"
#include "game/FacebookManager.h"

CircuitInboxInviteMessage::CircuitInboxInviteMessage(DRXDecoder& decoder) {
    if (!ExtractCommon(decoder)) {
        return;
    }
    const String creator = decoder.ReadString();
    mCreatorId = creator;
    // Without a manager the creator's name stays empty while the id is kept.
    if (const FacebookManager* social = FacebookManager::Get()) {
        mCreatorName = social->GetFriendName(creator);
    }
    mPartyId = decoder.ReadString();
    const int32_t count = decoder.ReadByte();
    // A count of 0 or less stops the reading with an invalid song, and every player slot stays
    // empty.
    if (count <= 0) {
        MarkInvalid();
        return;
    }
    for (int32_t slot = 0; slot < count; ++slot) {
        const String userId = decoder.ReadString();
        if (IsSlot(slot)) {
            SetPlayer(slot, userId);
        }
    }
}
