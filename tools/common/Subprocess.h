#pragma once

#include <string>
#include <vector>

// Runs a host program (sox, oggenc, fluidsynth) with an argument list, never through a shell,
// and waits for it. Its standard output and error are discarded unless a file is given.
namespace tools {

struct RunResult {
    bool ok = false;   // started and exited with status 0
    std::string error; // why not, for the build's message
};

// argv[0] is looked up on PATH. `stdoutPath`, when not empty, receives the standard output.
RunResult RunProgram(const std::vector<std::string>& argv, const std::string& stdoutPath = {});
// The program's full path on PATH, or empty when it is not installed.
std::string FindProgram(const std::string& name);

} // namespace tools
