// The open-file limit of a program that searches: the engine's proof of equal contents keeps
// files open, as many as half the descriptors still free allow, so zwil-cli and the window both
// raise the soft limit to the hard one at their start. open_file_limit_posix.cpp is the Linux
// twin.
#pragma once

namespace zwil::results {

// Raises the soft limit on open files to the hard limit, as far as the system allows; leaves
// it as it is on any failure.
void RaiseOpenFileLimit();

}  // namespace zwil::results
