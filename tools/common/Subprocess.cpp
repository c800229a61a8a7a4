/*
 * Runs a program with posix_spawnp, waits for it, and searches PATH for an executable. RunProgram
 * turns the strings into a null-terminated argument array and reads stdin from /dev/null. It sends
 * stdout to /dev/null or to a truncated file and discards stderr. It reports success only when the
 * program exits normally with status 0, and the error text says which step failed.
 */
#include "tools/common/Subprocess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passing environ lets the child inherit this process's environment.
extern char** environ;

namespace tools {

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    RunResult result;
    if (argv.empty()) {
        result.error = "no program";
        return result;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        // posix_spawn takes non-const pointers; they stay valid because argv outlives the spawn
        // call.
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno, which is why that number goes
    // to strerror.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = argv[0] + ": " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    // A wait cut short by a signal (EINTR) is retried; any other failure ends the run.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error = argv[0] + ": wait failed";
            return result;
        }
    }
    // A child killed by a signal fails here too; the number in the message is the raw wait status,
    // not the exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = argv[0] + " failed (status " + std::to_string(status) + ")";
        return result;
    }
    result.ok = true;
    return result;
}

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // When PATH is unset, only /usr/bin and /bin are searched.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The <= bound lets a trailing colon yield one last empty element.
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty element means the current folder, so "/usr/bin::/bin" tries "./name" second.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

} // namespace tools
