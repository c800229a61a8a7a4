#pragma once

#include <cstdint>

#include "audio/SoundManager.h"
#include "framework/VideoPlayer.h"

// The movie layer of this machine. There is no movie decoder: a movie "plays" for a set
// duration (0 by default) and then ends through the video-ended event of the frame queue,
// like a movie that reached its end. A file that does not exist ends at once, as a file the
// player cannot open; a stop request ends the movie at once too.
namespace MoviePlayer {

// How long a movie plays, in milliseconds (negative counts as 0).
void SetDuration(int32_t ms);
int32_t GetDuration();

// Starts a movie (a movie still playing is stopped first and reports its end).
void Play(const char* path);
// Ends the playing movie; nothing when none plays.
void Stop();
bool IsPlaying();

} // namespace MoviePlayer

// The movie functions of the phone layer, over the movie layer above.
void IPhoneApp_PlayVideo(const char* path);
void IPhoneApp_StopVideo();

// The phone implementor of the video player: silences the game's music while a movie
// plays and restores the saved music mode when it ends.
class VnVideoPlayerIPhoneImp : public VnVideoPlayerImp {
public:
    void ConcreteSetVideo(VnVideo* video) override;
    void ConcretePlay() override;
    void ConcreteStop() override;
    void ConcreteOnVideoEnd() override;

    SoundManager::MusicMode GetSavedMusicMode() const { return mSavedMusicMode; }

private:
    SoundManager::MusicMode mSavedMusicMode = SoundManager::kMusicModeOthers;
    // The saved mode is pending restore: a second movie started before the first ended
    // must not save the silenced mode, and an end with nothing saved restores nothing.
    bool mMusicModeSaved = false;
};

// Connects the video player to this machine: its implementor, the application's bundle
// folder and focus, and the sound manager's stop on an audio route change.
void InstallMoviePlayer();
void UninstallMoviePlayer();
