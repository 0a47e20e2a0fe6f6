// Starting a helper program that runs on its own. process_launcher_posix.cpp is the Linux twin.
#pragma once

#include <string>
#include <vector>

namespace zwil::platform {

// Starts the program `arguments[0]`, looked up on PATH, with exactly the given argument vector:
// no shell sees the arguments, so no text in them can run a command. The program runs detached
// in a session of its own, with standard input and output on /dev/null and the caller's standard
// error. Returns true as soon as the program is running, without waiting for it and without
// leaving a child process behind; false when it could not be started (not found, not
// executable, no resources). Safe to call from any thread.
bool LaunchDetached(const std::vector<std::string>& arguments);

}  // namespace zwil::platform
