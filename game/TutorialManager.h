#pragma once

#include "framework/SingleInstance.h"
#include <cstdint>

class FileSegmentStream;

// The one-time explanatory popups of eight screens, and the studio's star-tutorial popups.
// Which intro tutorials were shown is kept in save segment 2 (8 bytes): the 8 flags as
// booleans, tutorial 0 first.
//
// Intro tutorials by scene id: 31 studio hub (0), 34 tour cities (1), 33 inbox (2), 17 local
// multiplayer menu (3), 18 its game list (4), 19 the host's lobby (5), 20 the joining
// player's lobby (6), 30 musician selection in a live multiplayer session only (7). Each
// shows its menu text (313 + tutorial) once: the flag is set when the popup is queued and
// only Reset clears it. Studio tutorials 0 to 4 show menu text 321 + type on every request.
//
// The one live instance is reached through Get(). Main thread only.
class TutorialManager : public SingleInstance<TutorialManager> {
public:
    static constexpr int32_t kIntroTutorialCount = 8;
    static constexpr int32_t kStudioTutorialCount = 5;
    static constexpr int32_t kFirstIntroText = 313;
    static constexpr int32_t kFirstStudioText = 321;

    enum StudioTutorialType : int32_t {
        kStudioTutorial0 = 0,
        kStudioTutorial1 = 1,
        kStudioTutorial2 = 2,
        kStudioTutorial3 = 3,
        kStudioTutorial4 = 4,
    };

    TutorialManager();
    virtual ~TutorialManager() = default;

    // The intro tutorial of a scene id, -1 for none (scene 30 only in a live multiplayer
    // session).
    static int32_t GetIntroTutorial(int32_t sceneId);
    void HandleIntroTutorial(int32_t sceneId);
    void HandleStudioTutorial(int32_t type);
    bool IsIntroTutorialShown(int32_t tutorial) const;

    void Write(FileSegmentStream* segment) const;
    void Read(FileSegmentStream* segment);
    // Every flag false.
    void Reset();

private:
    bool mShown[kIntroTutorialCount];
};
