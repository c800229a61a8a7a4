/*
 * Reads the tour package's flat run of integers into a context through a single cursor that only
 * moves forward. FillContext, LoadCity, LoadEvent and the event builders must therefore take
 * entries in exactly the package's order. Any bad entry sets a shared failure flag that stops
 * every loop, and FillContext then clears the context.
 */
#include "songs/CircuitResource.h"

#include "songs/CircuitCity.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/EventInfo.h"
#include "songs/EventInfoBuilder.h"
#include "songs/PackageEntries.h"
#include "songs/SongPool.h"

CircuitResource::CircuitResource()
    : mBuilders{EventInfoBuilderFactory::Create(CircuitTypes::kNormalEvent),
                EventInfoBuilderFactory::Create(CircuitTypes::kMysteryEvent)} {}

CircuitResource::~CircuitResource() {
    for (EventInfoBuilder* builder : mBuilders) {
        delete builder;
    }
}

void CircuitResource::Load() {
    mPackage.Request();
}

bool CircuitResource::IsLoaded() const {
    return mPackage.IsLoaded();
}

bool CircuitResource::HasLoadFailed() const {
    return mPackage.HasLoadFailed();
}

void CircuitResource::Unload() {
    mPackage.Release();
}

int32_t CircuitResource::GetIntValue() {
    int32_t value = 0;
    if (!PackageEntries::GetInt(mPackage.GetHandle(), mCursor, value)) {
        mFailed = true;
        value = 0;
    }
    // The cursor advances even past a failed entry.
    ++mCursor;
    return value;
}

int32_t CircuitResource::ReadCount(int32_t most) {
    const int32_t count = GetIntValue();
    if (mFailed || count < 0 || count > most) {
        mFailed = true;
        return -1;
    }
    return count;
}

bool CircuitResource::FillContext(CircuitContext& context) {
    mFailed = false;
    // Each mystery song takes one entry, so the count cannot exceed the entries left after the
    // count itself.
    const int32_t mysteries = ReadCount(PackageEntries::Count(mPackage.GetHandle()) - mCursor);
    for (int32_t i = 0; i < mysteries && !mFailed; ++i) {
        const TWTypes::SongId song = GetIntValue();
        mFailed = mFailed || !TWTypes::IsValidSong(song);
        context.GetMysterySongPool().Add(song);
    }
    const int32_t cities = mFailed ? -1 : ReadCount(CircuitTypes::kCityCount);
    for (int32_t i = 0; i < cities && !mFailed; ++i) {
        LoadCity(context);
    }
    if (mFailed) {
        context.Clear();
        return false;
    }
    context.SetInitialized(true);
    return true;
}

bool CircuitResource::LoadCity(CircuitContext& context) {
    auto* city = new CircuitCity(context);
    city->SetRequiredStars(GetIntValue());
    const int32_t events = ReadCount(CircuitTypes::kEventCount);
    for (int32_t i = 0; i < events && !mFailed; ++i) {
        LoadEvent(context, *city);
    }
    // The city is added even after a failure, so Clear frees it along with the rest.
    context.AddCity(city);
    return !mFailed;
}

bool CircuitResource::LoadEvent(CircuitContext& context, CircuitCity& city) {
    const int32_t type = GetIntValue();
    if (mFailed || (type != CircuitTypes::kNormalEvent && type != CircuitTypes::kMysteryEvent)) {
        mFailed = true;
        return false;
    }
    // The builder reads the event's remaining entries through this resource's cursor.
    EventInfo* info = mBuilders[type]->Build(*this, context);
    const bool sound = info->GetEventId() >= 0 && info->GetEventId() < CircuitTypes::kEventCount &&
                       (EventInfo::IsMysteryInfo(*info) || TWTypes::IsValidSong(info->GetSongId()));
    mFailed = mFailed || !sound;
    // The event is stored even when unsound, so the city owns it and Clear frees it.
    auto* event = new CircuitEvent(context);
    event->SetInfo(info);
    city.AddEvent(event);
    return !mFailed;
}
