#pragma once

class TimeSystem;

// The root of the time tree ("global time"). The application owns it and
// installs it here for as long as it lives; without one, registering in global
// time does nothing.
TimeSystem* GetGlobalTime();
void SetGlobalTime(TimeSystem* root);
