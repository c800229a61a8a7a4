#pragma once

#include <cstdint>

class Application;
class EventHandler;
class DisplayManager;
class Presenter;
class SoundManager;

// The seam between the shell and the portable framework: builds the display manager, the
// sound manager and the application once the GL surface exists, runs one frame per timer
// tick (drain the event queue, iterate, render when invalidated, load queued packages) and
// tears everything down in a fixed order at the end.

using ApplicationFactory = Application* (*)();
// The factory of the game's application (the program installs NewVantorApp).
void SetApplicationFactory(ApplicationFactory factory);

// Fills the package type table with the classes of every library the program links
// (framework, graphics, audio). Safe to call more than once; initialisation calls it before
// anything can load a package.
void RegisterProgramTypes();

// The handler of the events the queue does not give to a framework manager (orientation,
// resume, video end, social login, mail, cross-promotion, push, low memory, suspend, quit).
// Installed at start-up and again by initialisation.
EventHandler* GetFrameEventHandler();

// Display manager, sound manager (when it exists) and application, in this order. False
// when the display cannot be initialised (nothing is created then).
bool InitializeFrameworkApplication(Presenter* presenter);
bool IsFrameworkInitialized();

// One frame.
void IPhone_Iteration();
// The frame body after the queue is drained.
void Iteration();

// Saves and destroys the application, then the display manager and the sound manager.
void TerminateFrameworkApplication();
// The end of the program: termination, then the shell's terminate hook.
void OnExitEvent();
// What ends the process after termination (the shell's; by default nothing).
void SetTerminateHook(void (*hook)());

// The end of the process: every package still loaded is unloaded (its objects' destructors
// run), queued loads are cancelled, the push payloads, the texture manager, the decoder
// callbacks and the vibration manager go. Registered to run at exit before main starts;
// the shell also runs it before it destroys the GL surface. Runs once; later calls do nothing.
void RunExitTeardown();

// One character typed on the on-screen keyboard: a press and a release together.
void IPhone_KeyboardEntry(unsigned char ch);
int IPhone_GetNbTouchSupported();

DisplayManager* GetFrameDisplayManager();
SoundManager* GetFrameSoundManager();
int32_t GetLastFrameTime();
// Frames rendered (the redraw flag was set) since start-up.
int64_t GetRenderedFrameCount();

// Whether the cross-promotion screen is up (a default answering false is built in).
bool IPhoneMoreGames_IsActive();
