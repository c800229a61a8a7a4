/*
 * Get answers the installed services or, with none installed, a built-in instance created on first
 * use.
 */
#include "game/DeviceServices.h"

namespace {

DeviceServices* gInstalled = nullptr;

DeviceServices& BuiltIn() {
    static DeviceServices services;
    return services;
}

} // namespace

DeviceServices* DeviceServices::Get() {
    return gInstalled != nullptr ? gInstalled : &BuiltIn();
}

// Installing null brings back the built-in services.
DeviceServices* DeviceServices::Install(DeviceServices* services) {
    DeviceServices* previous = gInstalled;
    gInstalled = services;
    return previous;
}
