#pragma once

class CircuitInboxMessage;
class DRXDecoder;

// Makes one inbox message from a decoder set on one element of the inbox reply with the
// object delimiter "~": its first value (a byte) chooses the kind, 0 an invitation and 1 a
// co-op result. Any other type gives null: the element cannot be read at all. A message of
// a known type is always made; one that failed to decode carries no valid song (-1).
class CircuitInboxMessageExtractor {
public:
    // A new message the caller owns, or null.
    static CircuitInboxMessage* Extract(DRXDecoder& decoder);
};
