// Telling the system which file bytes are wanted soon, so that it fetches them from the disk
// while other files are being read. read_advice_posix.cpp is the Linux twin.
#pragma once

namespace zwil::platform {

// Asks the system to start reading the file open as `fd` into its cache: advice only, the
// reads that follow see the same bytes either way. False when the system refused it.
bool AdviseWholeFileWanted(int fd);

}  // namespace zwil::platform
