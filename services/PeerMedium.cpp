/*
 * Default identity answers of a medium, taken from the shell's device implementor; other media
 * override them.
 */
#include "services/PeerMedium.h"

#include "framework/Device.h"

String PeerMedium::GetUniqueDeviceId() const {
    return VnDeviceImplementor::GetUniqueDeviceID();
}

String PeerMedium::GetDeviceName() const {
    return VnDeviceImplementor::GetDeviceName();
}

String PeerMedium::GetFirmwareVersion() const {
    return VnDeviceImplementor::GetFirmwareVersion();
}
