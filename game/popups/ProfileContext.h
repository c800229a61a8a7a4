#pragma once

#include <cstdint>

#include "framework/Installable.h"
#include "framework/String.h"

class TWScore;

// A message popup the profile records ask for: a text, the command of the select soft key
// (enabled when not 0), the follow-up command sent when the popup goes (0 for none), and
// whether it is the studio's star-tutorial popup, which the star key can close.
struct ProfilePopup {
    String text;
    int32_t selectCommand = 0;
    int32_t followUpCommand = 0;
    bool starTutorial = false;
};

// What the profile records (statistics, rewards, tutorials, settings) need of the game
// outside them: the current session and its score, the solo tour's progress, the online
// profile's fans and inbox, the catalogue's song titles, and the popup queue. The program may
// install its own; the built-in context answers the session and the solo tour from the game
// facade (the current kind, the local instrument and difficulty, the score, success when the
// score's song was passed; the tour's gigs, open and completed cities and fans), the online
// fans from the online profile (0 without one), titles from the song catalogue (songs of its
// pool only) and, until the inbox and the popups can answer, no co-op result and popups that
// are dropped.
// Main thread only.
class ProfileContext : public Installable<ProfileContext> {
public:
    virtual ~ProfileContext() = default;

    // The current game session (-1 and null without one).
    virtual int32_t GetSessionType() const;
    virtual int32_t GetSessionInstrument() const;
    virtual int32_t GetSessionDifficulty() const;
    virtual bool IsSessionSuccess() const;
    virtual const TWScore* GetSessionScore() const;

    // The solo tour (an empty tour without the facade).
    virtual int32_t GetCompletedEventCount() const;
    virtual int32_t GetEventCount() const;
    virtual bool IsCityUnlocked(int32_t city) const;
    // Whether every event of the city is completed (a city without events is not).
    virtual bool IsCityCompleted(int32_t city) const;
    virtual int32_t GetOfflineFans() const;

    // The online profile and inbox.
    virtual int32_t GetOnlineFans() const;
    virtual bool HasCoopResult() const { return false; }

    // The catalogue: a song's title and band name; false when the song is unknown.
    virtual bool GetSongTitle(int32_t song, String& title, String& band) const;
    // Queues a message popup.
    virtual void ShowPopup(const ProfilePopup& popup) { (void)popup; }
};
