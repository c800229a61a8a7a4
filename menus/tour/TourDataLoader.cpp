/*
 * Holds at most one CircuitResource between Load and Build. Load creates and starts it only when
 * the facade exists and its circuit context is not yet initialized. Build hands it to the facade
 * and frees it, and the destructor frees one never built.
 */
#include "menus/tour/TourDataLoader.h"

#include "songs/CircuitResource.h"
#include "songs/TWFacade.h"

TourDataLoader::~TourDataLoader() {
    if (mResource != nullptr) {
        mResource->Unload();
        delete mResource;
    }
}

void TourDataLoader::Load() {
    const TWFacade* facade = TWFacade::Get();
    if (mResource != nullptr || facade == nullptr || facade->GetCircuitContext().IsInitialized()) {
        return;
    }
    mResource = new CircuitResource();
    mResource->Load();
}

bool TourDataLoader::IsLoaded() const {
    // True when no resource was requested, so a caller that skipped loading never waits.
    return mResource == nullptr || mResource->IsLoaded();
}

bool TourDataLoader::HasLoadFailed() const {
    return mResource != nullptr && mResource->HasLoadFailed();
}

void TourDataLoader::Build() {
    if (mResource == nullptr) {
        return;
    }
    if (TWFacade* facade = TWFacade::Get()) {
        facade->Initialize(*mResource);
    }
    mResource->Unload();
    delete mResource;
    mResource = nullptr;
}
