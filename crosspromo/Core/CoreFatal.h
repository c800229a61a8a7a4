#pragma once

// The library's fatal alert: a broken invariant prints "Fatal Alert: " and the message on
// standard output and ends the process with a non-zero status (1) through the fatal handler.
// Tests may install a handler of their own; a handler must not return (when it does, the
// process is aborted).
namespace moregames {

using FatalHandler = void (*)(const char* message);

[[noreturn]] void Core_FatalAlert(const char* message);
// Installs the handler (null restores the default, which exits with status 1).
void Core_SetFatalHandler(FatalHandler handler);

} // namespace moregames
