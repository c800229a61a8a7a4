#pragma once

#include "framework/String.h"

// One song of the catalogue. For now it carries only its texts: the title and the band name.
class Song {
public:
    Song() = default;
    virtual ~Song() = default;
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    void SetTitle(const String& title) { mTitle.Assign(title); }
    const String& GetTitle() const { return mTitle; }
    void SetBandName(const String& name) { mBandName.Assign(name); }
    const String& GetBandName() const { return mBandName; }

private:
    String mTitle;
    String mBandName;
};
