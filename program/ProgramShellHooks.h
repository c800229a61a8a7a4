#pragma once

// Gives the shell what the program adds around the host layer: the tidying of the data folder
// after a download, install or deletion of a song pack that a previous run did not live to
// finish, the HTTP read thread and the network services that end with the process, the
// more-games screen that takes the window's touches while it is up and opens by the key m on
// the main menu, the mail and push managers released at termination, and the song time of a
// song that runs, which the script's steps keyed on the song time wait for.
void InstallProgramShellHooks();
