/*
 * Classifies the device by comparing its identifier against three low-end names; a null identifier
 * counts as high-end.
 */
#include "game/MachineVersion.h"

#include <cstring>

bool MachineVersion::IsHighEndDevice(const char* machineVersion) {
    if (machineVersion == nullptr) {
        return true;
    }
    // strstr matches anywhere, so "iPhone1,2" is low-end, while the iPod names must match exactly.
    return std::strstr(machineVersion, "iPhone1") == nullptr &&
           std::strcmp(machineVersion, "iPod1,1") != 0 &&
           std::strcmp(machineVersion, "iPod2,1") != 0;
}
