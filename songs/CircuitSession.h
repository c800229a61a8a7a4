#pragma once

#include "songs/QuickPlaySession.h"

// The session of a gig of the solo tour: the city and the event chosen on the tour screens and
// the event's venue, all -1 until chosen and after Reset. The song is a mystery while the
// event is an unwon mystery event; GetFans is what the result earns: 21, 31, 43, 57 or 75 fans
// for 1 to 5 stars, by the difficulty rule of QuickPlaySession::FansOf. The record puts city,
// event and venue (a byte each) in front of the session record.
class CircuitSession : public QuickPlaySession {
public:
    static constexpr int32_t kFansByStars[TWTypes::kMaxStars] = {21, 31, 43, 57, 75};
    // The text of the "back to the city" caption.
    static constexpr int32_t kReturnToCityText = 220;

    CircuitSession() = default;

    int32_t GetSessionType() const override { return TWTypes::kCircuit; }
    TWTypes::Venues GetVenue() const override { return mVenue; }
    int32_t GetResultScreenCommand() const override;
    // A new text the caller owns: text 220 and the city's name.
    String* GetReturnToCityString() const override;
    bool IsSongAMystery() const override;
    bool IsCircuitSession() const override { return true; }
    bool IsQuickplaySession() const override { return false; }
    void Reset() override;
    void Read(FileSegmentStream& segment) override;
    void Write(FileSegmentStream& segment) const override;

    void SetCityId(CircuitTypes::Cities city) { mCity = city; }
    CircuitTypes::Cities GetCityId() const { return mCity; }
    void SetEventId(CircuitTypes::Events event) { mEvent = event; }
    CircuitTypes::Events GetEventId() const { return mEvent; }
    void SetVenue(TWTypes::Venues venue) { mVenue = venue; }

    int32_t GetFans() const { return FansOf(kFansByStars); }

private:
    CircuitTypes::Cities mCity = -1;
    CircuitTypes::Events mEvent = -1;
    TWTypes::Venues mVenue = -1;
};
