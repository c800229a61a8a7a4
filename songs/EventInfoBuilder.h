#pragma once

#include <cstdint>

class CircuitContext;
class CircuitResource;
class EventInfo;

// Builds the description of one gig from the tour data, after the event's type: the event id,
// the stars required and the venue from the next three values, one reserved value skipped,
// and the song from the value after. The caller owns what it gets.
class EventInfoBuilder {
public:
    EventInfoBuilder() = default;
    virtual ~EventInfoBuilder() = default;
    EventInfoBuilder(const EventInfoBuilder&) = delete;
    EventInfoBuilder& operator=(const EventInfoBuilder&) = delete;

    virtual EventInfo* Build(CircuitResource& resource, CircuitContext& context);

protected:
    // The three values and the reserved one every event record starts with.
    static void ReadCommonValues(CircuitResource& resource, EventInfo& info);
};

// A mystery gig: no song of its own (its record ends after the reserved value); its songs
// come from the context's mystery pool.
class MysteryEventInfoBuilder : public EventInfoBuilder {
public:
    EventInfo* Build(CircuitResource& resource, CircuitContext& context) override;
};

// The builder of an event type: a normal one for 0, a mystery one for any other value.
class EventInfoBuilderFactory {
public:
    static EventInfoBuilder* Create(int32_t type);
};
