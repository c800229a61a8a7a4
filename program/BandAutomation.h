#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"
#include "framework/TimeControlled.h"
#include "game/SceneTransitionController.h"

class BaseScene;
class GameScene;
class MultiplayerLiveResultsScreen;

// Takes the program into a local band without touches, for runs of several programs on one
// machine (--band host, join or look): from the main menu it opens the band menu, then the
// host's lobby or the list of bands. A joiner chooses the first band listed whenever it is
// on the list with no link and no popup up (at most every 2 s), as a tap on the row does; a
// looker stays on the list. On the list, the number of bands it shows is reported whenever
// it changes ("band bands <n>"), and each band as it comes on the list ("band listed <name>",
// the name the row shows; again when it comes back after it left the list, or the list was
// left).
// Everything after that is the screens' own doing. It reports on standard output every
// screen that comes ("band scene <id>", in the tick the screen takes input, told by the
// transition controller it watches) and, while a song plays, its song time at every frame
// ("band song time <ms> at <us>", with the frame's moment on the monotonic clock). Without a
// band (--report-screens) it only reports, as "scene <id>", "song time <ms> at <us>" and
// "popup <text>", so that a driver can wait for screens and popups, time its steps on the
// song, or set the song time against the sound the device writes. Before a screen takes input
// it is also reported once it stands drawn in its final layout ("shown <id>"; touches from then
// on reach it when it takes input). Each popup is reported with its text as it comes up ("band
// popup <text>" in a band, the line breaks of the text as spaces), and the band's results, as
// they take input, with the texts they show: "band results <title>: <line>", the line being
// the completion line of a failed band or the score line of a passed one. Main thread only.
class BandAutomation : public TimeControlled, public SceneTransitionController::Observer {
public:
    enum Role : int32_t { kNone, kHost, kJoin, kLook, kReportOnly };

    explicit BandAutomation(Role role) : mRole(role) {}
    // "host", "join" or "look"; kNone for anything else.
    static Role RoleOf(const char* text);

    void OnTime(int32_t total, int32_t delta) override;
    // A screen that takes input (it becomes active with no other screen waiting to replace it).
    void OnStateChange(BaseScene* scene, int32_t from, int32_t to) override;

private:
    // While a song plays: its song time at every frame, so that a driver can time scripted
    // presses on the chart.
    void ReportSongTime(const GameScene* game) const;
    // "shown <id>" once for each screen that has ended its opening and waits to take input.
    void ReportShownScene(const SceneTransitionController* transitions);
    // "band listed <name>" for each band that has come on the list of bands, and "band bands
    // <n>" when the number of bands it shows has changed.
    void ReportBandsListed();
    // "band popup <text>" ("popup <text>" without a band) once for each popup that comes up.
    void ReportPopup();
    // "band results <title>: <line>" with the band's results' title and their completion
    // line, or their score line when that is the one shown.
    void ReportBandResults(const MultiplayerLiveResultsScreen& results) const;
    const char* Prefix() const { return mRole == kReportOnly ? "" : "band "; }

    Role mRole;
    bool mEntered = false;
    bool mChosen = false;
    int32_t mSinceChoice = 0;
    int32_t mBandsListed = -1;
    std::vector<String> mListedIds; // the bands on the list as last reported
    // The controller watched from the first tick on; it outlives this object (the game's
    // managers go before what the time tree holds).
    SceneTransitionController* mTransitions = nullptr;
    const BaseScene* mShownScene = nullptr; // compared only, never used: it may be gone
    const void* mReportedPopup = nullptr;   // compared only, never used: it may be gone
};
