#include "songs/TWFacade.h"

#include <algorithm>

#include "songs/CircuitCity.h"
#include "songs/CircuitEvent.h"
#include "songs/CircuitResource.h"
#include "songs/CircuitSession.h"
#include "songs/FacadeGameLink.h"
#include "songs/FileSegmentStream.h"
#include "songs/SongManager.h"
#include "songs/TWSession.h"

void TWFacade::ResetCurrentSession() {
    if (TWSession* session = GetCurrentSession()) {
        session->Reset();
    }
}

bool TWFacade::IsCityAvailable(CircuitTypes::Cities city) const {
    const CircuitCity* c = GetCity(city);
    return c != nullptr && mContext.IsUnlocked(*c);
}

int32_t TWFacade::GetOnlineFansCount() const {
    return FacadeGameLink::Get()->GetOnlineFans();
}

int32_t TWFacade::GetTotalFans() const {
    const int64_t total = static_cast<int64_t>(GetOnlineFansCount()) + GetOfflineFansCount();
    return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void TWFacade::SelectCityId(CircuitSession& session) const {
    session.SetCityId(0);
    if (mContext.CityHasIncompleteEvent(0)) {
        return;
    }
    for (int32_t city = mContext.GetCityCount() - 1; city >= 0; --city) {
        if (!IsCityAvailable(city)) {
            continue;
        }
        if (mContext.CityHasIncompleteEvent(city)) {
            session.SetCityId(city);
            return;
        }
        break;
    }
    for (int32_t city = 0; city < mContext.GetCityCount(); ++city) {
        if (IsCityAvailable(city) && mContext.CityHasIncompleteEvent(city)) {
            session.SetCityId(city);
            return;
        }
    }
}

void TWFacade::UpdateSongLocks() const {
    mContext.UpdateSongStatus();
    if (SongManager* songs = SongManager::Get()) {
        songs->SetLocked(mContext.GetMysterySongPool(), true);
    }
}

bool TWFacade::Initialize(CircuitResource& resource) {
    if (mContext.IsInitialized()) {
        return true;
    }
    if (!resource.FillContext(mContext)) {
        return false;
    }
    FacadeGameLink::Get()->ReadTourProgress();
    UpdateSongLocks();
    return true;
}

void TWFacade::UpdateModel() {
    if (GetCurrentSessionType() == TWTypes::kCircuit) {
        UpdateModel(*static_cast<CircuitSession*>(GetCurrentSession()));
    }
}

void TWFacade::UpdateModel(CircuitSession& session) {
    if (!session.IsSuccess()) {
        return;
    }
    CircuitCity* city = mContext.GetCity(session.GetCityId());
    CircuitEvent* event = city != nullptr ? city->GetEvent(session.GetEventId()) : nullptr;
    const TWScore* score = session.GetScore();
    if (event == nullptr || score == nullptr) {
        return;
    }
    const int32_t gain = score->GetStars() - event->GetStars();
    if (gain > 0) {
        mContext.UnlockCities(session.GetUnlockedData(), gain);
        city->UnlockEvents(session.GetCityId(), session.GetUnlockedData(), gain);
    }
    event->Update(session);
    city->UpdateSongStatus();
}

void TWFacade::Reset() {
    mContext.Reset();
    ResetCurrentSession();
    UpdateSongLocks();
}

void TWFacade::Write(FileSegmentStream* segment) const {
    // Before the tour is filled there is no progress to keep: the segment keeps what it holds.
    if (segment == nullptr || !mContext.IsInitialized()) {
        return;
    }
    mContext.Write(*segment);
    segment->SetValidDataFlag(true);
}

void TWFacade::Read(FileSegmentStream* segment) {
    if (segment != nullptr && segment->HasValidData()) {
        mContext.Read(*segment);
    }
}
