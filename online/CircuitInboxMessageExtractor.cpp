/*
 * Reads the type byte and builds the matching message kind, which reads the rest of the element
 * from the same decoder; the caller owns the result.
 */
#include "online/CircuitInboxMessageExtractor.h"

#include "game/DRXDecoder.h"
#include "online/CircuitInboxInviteMessage.h"
#include "online/CircuitInboxResultCoopMessage.h"

CircuitInboxMessage* CircuitInboxMessageExtractor::Extract(DRXDecoder& decoder) {
    switch (decoder.ReadByte()) {
    case CircuitInboxMessage::kResultCoop:
        return new CircuitInboxResultCoopMessage(decoder);
    case CircuitInboxMessage::kInvite:
        return new CircuitInboxInviteMessage(decoder);
    default:
        return nullptr;
    }
}
