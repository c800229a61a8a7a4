#pragma once

class CircuitResource;

// Builds the solo tour's model (cities, events, the progress read from the save) from its data
// package the first time a screen that shows the tour is loaded: Load asks for the package
// when the tour is not built yet, IsLoaded waits for it, Build fills the tour and gives the
// package back. Nothing happens once the tour is built; a package whose data cannot be read
// leaves the tour empty (the screens then show no cities), and one that cannot be loaded at
// all is told by HasLoadFailed, so that the screen waiting for it fails to load. Main thread
// only.
class TourDataLoader {
public:
    TourDataLoader() = default;
    ~TourDataLoader();
    TourDataLoader(const TourDataLoader&) = delete;
    TourDataLoader& operator=(const TourDataLoader&) = delete;

    void Load();
    bool IsLoaded() const;
    bool HasLoadFailed() const;
    void Build();

private:
    CircuitResource* mResource = nullptr;
};
