#pragma once

#include <cstdint>

#include "framework/ClassRecord.h"
#include "framework/String.h"

class Package;

// Full-screen movies. A VnVideo (package type 115) names a file in the application bundle;
// the VnVideoPlayer singleton plays one video at a time through its implementor, which hands
// the file to the host's movie player. The end of a movie, natural or requested, comes back
// as an event of the frame queue; the drain calls VnVideoPlayer::OnVideoEnd, which tells the
// focused component with message -101.

// A video's data: the file name as stored, the path in the bundle folder and a stored value
// that nothing reads.
class VnVideoImp {
public:
    virtual ~VnVideoImp() = 0;

    // Package form: int32 value, then the file name as a String body (int16 unit count with
    // the terminating 0 unit, then the units).
    void OnSerialize(Package& package);

    const String& GetFileName() const { return mFileName; }
    const String& GetFilePath() const { return mFilePath; }
    int32_t GetValue() const { return mValue; }

protected:
    String mFileName;
    String mFilePath;
    int32_t mValue = 0;
};

class VnVideoIPhoneImp : public VnVideoImp {
public:
    ~VnVideoIPhoneImp() override;
};

class VnVideo {
public:
    static constexpr int kTypeId = 115;

    VnVideo();
    virtual ~VnVideo();
    VnVideo(const VnVideo&) = delete;
    VnVideo& operator=(const VnVideo&) = delete;

    virtual int GetTypeID() const { return kTypeId; }
    virtual ClassRecord const* GetClass() const;
    static ClassRecord const* AsClass();

    void OnSerialize(Package& package);

    VnVideoImp* GetImplementor() const { return mImp; }
    const String& GetFilePath() const { return mImp->GetFilePath(); }

private:
    VnVideoImp* mImp;
};

// Adds the video's row to the object reader's type table.
void RegisterVideoTypes();

// The player's implementor: the playing flag and the current video (not owned).
class VnVideoPlayerImp {
public:
    virtual ~VnVideoPlayerImp() = default;

    virtual void OnAppPaused();
    virtual void OnAppResumed();
    virtual void ConcreteSetVideo(VnVideo* video) = 0;
    virtual void ConcretePlay() = 0;
    virtual void ConcreteStop() = 0;
    virtual void ConcreteOnVideoEnd() = 0;

    // Nothing without a video; otherwise starts it and sets the playing flag.
    void Play();
    // Asks the movie to stop when one plays; the flag stays set until the end is reported.
    void Stop();
    // Stops a playing movie first, then takes the new video.
    void SetVideo(VnVideo* video);
    // The end of the movie: clears the flag and tells the focus (message -101, param -1).
    void OnVideoEnd();

    bool IsPlaying() const { return mPlaying; }
    VnVideo* GetVideo() const { return mVideo; }

protected:
    bool mPlaying = false;
    VnVideo* mVideo = nullptr;
};

// What the player needs from the layers above the framework: its platform implementor, the
// bundle folder videos live in, and the focused component the end of a movie is sent to.
class VideoPlayerHost {
public:
    virtual ~VideoPlayerHost() = default;
    virtual VnVideoPlayerImp* CreatePlayerImplementor() = 0;
    // The bundle folder with its trailing separator.
    virtual String GetBundleDir() = 0;
    virtual void SendToFocus(int32_t id, int32_t param) = 0;
};

class VnVideoPlayer {
public:
    // Created on first use together with the host's implementor.
    static VnVideoPlayer* GetInstance();
    static VnVideoPlayer* Peek();
    // Deletes the singleton (the application's destruction).
    static void Destroy();

    // The host (installed by the platform layer; null removes it). Without one the player
    // has no implementor and does nothing, and videos resolve against "./".
    static void SetHost(VideoPlayerHost* host);
    static VideoPlayerHost* GetHost();

    ~VnVideoPlayer();

    void SetVideo(VnVideo* video);
    void Play(VnVideo* video);
    void Stop();
    bool IsPlaying() const;
    void OnAppPaused();
    void OnAppResumed();
    // The video-ended event of the frame queue.
    void OnVideoEnd();

    VnVideoPlayerImp* GetImplementor();

private:
    VnVideoPlayer() = default;

    VnVideoPlayerImp* mImp = nullptr;
};
