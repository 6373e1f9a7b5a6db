// Starting programs without a shell, for WinExec and the share mounts.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win::spawn {

// The program for a name: a name with a '/' as it is; a bare name from the
// calling program's own folder, else from PATH. Nothing when none is an
// executable file.
std::optional<std::string> FindProgram(const std::string& name);

// Starts `program` with `argv` (argv[0] included) in a session of its own,
// input and output on /dev/null, and does not wait for it: it is not a
// child of the caller, so it leaves no zombie behind. False when it could
// not be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& argv);

// Runs `program` with `argv` and the caller's environment plus `env`
// ("NAME=value" entries, replacing those names), input and output on
// /dev/null, and waits at most `timeout_ms` for it; a program still running
// then is killed. The exit code, or nothing when it did not start, was
// killed or timed out.
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& argv,
                              const std::vector<std::string>& env, int timeout_ms);

}  // namespace win::spawn
