#pragma once

// The networking service of the screen. It never issues requests, so it is ready from set-up
// to clean-up; its one use is handing a link to the system's opener, which takes only http and
// https URLs (anything else is refused and reported). Setting up twice, or cleaning up with a
// request outstanding, is fatal ("Core_NetworkingSetup: allready setup", "Core_NetworkingCleanUp:
// Request in progress").
namespace moregames {

void Core_NetworkingSetup();
void Core_NetworkingCleanUp();
bool Core_NetworkingIsReady();
bool Core_NetworkingIsSetup();
// False when the URL is refused or the opener did not take it.
bool Core_NetworkingGotoURL(const char* url);

} // namespace moregames
