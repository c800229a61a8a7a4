#pragma once

class DisplayManager;
class SoundManager;

// Connects the framework's managers to the application and the application to the
// display, sound and shell: the pen and key hosts over the application's tree and the
// application's links. Installed once the managers exist, removed at termination.
void InstallPhoneHosts(DisplayManager* display, SoundManager* sound);
void UninstallPhoneHosts();
