#pragma once

struct SDL_Window;

// The connection to the window's display (an X server) can break: a logout, a display server
// that crashes or restarts. Xlib's own answer ends the process from inside the call that
// found it broken, and the exit handlers then destroy the window through the dead connection,
// where a wait for its reply never ends; the GL driver's frame, written through the same
// connection, may not return either once it is broken. Watched, the loss is noted (by Xlib's
// handlers, or seen on the connection's socket before any call meets it), told on standard
// error, and the shell closes the game (its save included) without asking anything more of the
// display. Should the close itself still hang, the process ends kGraceSeconds after the loss.
// Main thread only.
namespace display_loss {

constexpr unsigned kGraceSeconds = 5;

// Starts watching the display of the window (nothing for a display other than X11's).
void Watch(SDL_Window* window);
// Whether the display's connection has broken (looked at anew at every call: no wait).
bool IsLost();

} // namespace display_loss
