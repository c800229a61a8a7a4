/*
 * Adds the tour's city, event and venue to a quick play session. The tour screens set them,
 * IsSongAMystery looks up the chosen gig through the facade, and the record carries them in front
 * of the base session's record.
 */
#include "songs/CircuitSession.h"

#include "framework/String.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/FileSegmentStream.h"
#include "songs/SessionCommands.h"
#include "songs/TWFacade.h"
#include "songs/texts/MenuText.h"

int32_t CircuitSession::GetResultScreenCommand() const {
    return SessionCommands::kGotoCircuitResultScreen;
}

String* CircuitSession::GetReturnToCityString() const {
    auto* text = new String();
    MenuText::Append(kReturnToCityText, *text);
    MenuText::AppendCityName(mCity, *text, false);
    return text;
}

bool CircuitSession::IsSongAMystery() const {
    const TWFacade* facade = TWFacade::Get();
    // A missing facade, city or gig gives false, so a session whose ids are still -1 is never a
    // mystery.
    const CircuitCity* city = facade != nullptr ? facade->GetCity(mCity) : nullptr;
    const CircuitEvent* event = city != nullptr ? city->GetEvent(mEvent) : nullptr;
    return event != nullptr && event->IsMystery();
}

void CircuitSession::Reset() {
    mCity = -1;
    mEvent = -1;
    mVenue = -1;
    // The tour fields are cleared first, then the base session is reset.
    QuickPlaySession::Reset();
}

void CircuitSession::Write(FileSegmentStream& segment) const {
    // An unchosen -1 is written as one byte and read back by ReadByte. The order of the three
    // bytes must match Read.
    segment.WriteByte(static_cast<int8_t>(mCity));
    segment.WriteByte(static_cast<int8_t>(mEvent));
    segment.WriteByte(static_cast<int8_t>(mVenue));
    QuickPlaySession::Write(segment);
}

void CircuitSession::Read(FileSegmentStream& segment) {
    // An invalid segment leaves every field untouched.
    if (!segment.HasValidData()) {
        return;
    }
    mCity = segment.ReadByte();
    mEvent = segment.ReadByte();
    mVenue = segment.ReadByte();
    QuickPlaySession::Read(segment);
}
