#pragma once

#include <cstdint>

// What the program adds to the shell from the libraries above the host layer: the network
// services it starts and ends with the process, a screen over the game that may take the
// window's touches, keys of its own, the managers it releases with the framework's, and the song
// time of a song that runs. Every hook may be null; the shell then does without it.
struct ShellHooks {
    // Once the folders are set, before the application starts: puts the data folder in
    // order after what the program did not live to finish (beside the temporary files of
    // atomic writes, which the shell removes itself).
    void (*tidyDataFolder)() = nullptr;
    // Before the application starts; false reports that the services could not start.
    bool (*startServices)() = nullptr;
    // When the process ends (or start-up fails), before the teardown of what is loaded.
    void (*stopServices)() = nullptr;
    // A touch of the window (phase 1 began, 2 moved, 3 ended; portrait points): true when a
    // screen over the game took it, so the game must not see it.
    bool (*takeTouch)(int64_t touchId, int phase, float x, float y) = nullptr;
    // A key of the keyboard (the application's key code, pressed or released) while no text is
    // typed: true when the program took it for a key of its own, so the game must not see it.
    bool (*takeKey)(int32_t key, bool released) = nullptr;
    // At termination, after the framework's own managers have gone.
    void (*releaseManagers)() = nullptr;
    // After every tick: how long the tick's work took (from the script's steps through the
    // frame's iteration, rendering and package loads), in microseconds of the clock and of the
    // main thread's CPU time, and whether it drew.
    void (*tickDone)(int64_t tickUs, int64_t cpuUs, bool rendered) = nullptr;
    // Before a tick's script steps: true while a song runs, with its song time in ms (the time
    // a touch made now is judged at), for the steps keyed on the song time.
    bool (*songTime)(int32_t& ms) = nullptr;
};

// Installs the hooks (the program does, before it runs the shell); they replace any before.
void SetShellHooks(const ShellHooks& hooks);
const ShellHooks& GetShellHooks();
