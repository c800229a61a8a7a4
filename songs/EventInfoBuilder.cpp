/*
 * Turns one event record of the tour data into a newly allocated event description, choosing
 * normal or mystery handling by the record's type.
 */
#include "songs/EventInfoBuilder.h"

#include "songs/CircuitContext.h"
#include "songs/CircuitResource.h"
#include "songs/EventInfo.h"

// The read order is fixed by the record layout: id, stars, venue, then one skipped value.
void EventInfoBuilder::ReadCommonValues(CircuitResource& resource, EventInfo& info) {
    info.SetEventId(resource.GetIntValue());
    info.SetStarsRequired(resource.GetIntValue());
    info.SetVenue(resource.GetIntValue());
    resource.GetIntValue(); // reserved
}

EventInfo* EventInfoBuilder::Build(CircuitResource& resource, CircuitContext&) {
    auto* info = new EventInfo();
    ReadCommonValues(resource, *info);
    info->SetSongId(resource.GetIntValue());
    return info;
}

EventInfo* MysteryEventInfoBuilder::Build(CircuitResource& resource, CircuitContext& context) {
    auto* info = new MysteryEventInfo(context.GetMysterySongPool());
    ReadCommonValues(resource, *info);
    return info;
}

EventInfoBuilder* EventInfoBuilderFactory::Create(int32_t type) {
    // Any non-zero type, unknown ones included, gets the mystery builder.
    return type == 0 ? new EventInfoBuilder() : new MysteryEventInfoBuilder();
}
