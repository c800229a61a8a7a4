#pragma once

#include <cstdint>

#include "framework/FixedPoint.h"
#include "gameplay/instruments/PlaylineButton.h"
#include "songs/PackageIdsGenerated.h"

class MetaPackage;
class Package;

// The play line: the row of four lane buttons at the bottom of the instrument highway where
// gems are hit. It loads its own package (0x35006a) with the scene's packages, dresses the
// scene package's note-explosion and lane sprites with its pictures, and forwards the
// scene's touches, hits and sustains to the lane's button. Lanes outside 0-3 are ignored.
// Without its package (or the scene's) the buttons have no objects and do nothing visible.
// Main thread only.
class Playline {
public:
    static constexpr uint32_t kPackage = packages::kPlayLine;
    static constexpr int32_t kLanes = 4;
    // The play line's depth along the highway (16.16: 536524).
    static constexpr float kPosition = 8.18670654296875f;

    Playline() = default;
    virtual ~Playline();
    Playline(const Playline&) = delete;
    Playline& operator=(const Playline&) = delete;

    void Load();
    bool IsLoaded() const;
    void Unload();
    // Takes the objects of both packages (the scene's with its id).
    void GetEntryPoints(Package* scene);
    void Initialize();
    void Reset();

    void HitButton(int32_t lane);
    void ReleaseButton(int32_t lane);
    void ExplodeButton(int32_t lane, bool overdrive);
    void ToggleSustainedNote(int32_t lane, bool on, bool overdrive);
    static VnFixed GetPosition() { return VnFixed::FromFloat(kPosition); }

    PlaylineButton& GetButton(int32_t lane) { return mButtons[lane]; }
    Package* GetPackage() const { return mPackage; }

private:
    static bool IsLane(int32_t lane) { return lane >= 0 && lane < kLanes; }

    PlaylineButton mButtons[kLanes];
    MetaPackage* mHandle = nullptr;
    Package* mPackage = nullptr;
};
