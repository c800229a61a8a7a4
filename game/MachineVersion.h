#pragma once

// Whether the device is powerful enough for the richer gameplay visuals, from its machine
// identifier (the shell's 8-bit text). Identifiers containing "iPhone1", and exactly "iPod1,1"
// and "iPod2,1", name the low-end machines; an identifier that only begins with one of the
// last two, any other identifier and a missing one count as high-end.
class MachineVersion {
public:
    static bool IsHighEndDevice(const char* machineVersion);
};
