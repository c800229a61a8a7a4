/*
 * Holds one process-wide copy of the hooks; each set replaces it whole.
 */
#include "host/ShellHooks.h"

namespace {

ShellHooks gHooks;

} // namespace

void SetShellHooks(const ShellHooks& hooks) {
    gHooks = hooks;
}

const ShellHooks& GetShellHooks() {
    return gHooks;
}
