/*
 * Reports a fatal error on standard output, then ends the process through an installed handler or
 * by exiting with status 1.
 */
#include "crosspromo/Core/CoreFatal.h"

#include <cstdio>
#include <cstdlib>

namespace moregames {

namespace {

[[noreturn]] void DefaultFatalHandler(const char*) {
    std::exit(1);
}

FatalHandler gFatalHandler = nullptr;

} // namespace

void Core_FatalAlert(const char* message) {
    std::printf("Fatal Alert: %s\n", message != nullptr ? message : "");
    // Flushed before the handler runs, so the message is out even if the handler ends the process.
    std::fflush(stdout);
    if (gFatalHandler != nullptr) {
        gFatalHandler(message);
        std::abort();
    }
    DefaultFatalHandler(message);
}

void Core_SetFatalHandler(FatalHandler handler) {
    gFatalHandler = handler;
}

} // namespace moregames
