#pragma once

// Where a finished frame goes: the host's GL surface. The display context renders into the
// surface that is current and calls Present once at the end of every rendered frame; the
// host shell swaps its buffers there, a headless host may read the pixels back instead.
class Presenter {
public:
    virtual ~Presenter() = default;

    // Shows the frame just rendered (the buffer swap).
    virtual void Present() = 0;
    // The size of the surface in pixels.
    virtual int GetSurfaceWidth() const = 0;
    virtual int GetSurfaceHeight() const = 0;
};
