// Running out of file descriptors is usually brief: the engine's own listings and files are
// given back as the walk moves on, and other threads of the process close theirs. An open that
// fails for want of descriptors is tried again after these pauses (about two seconds in all, each
// pause short enough for a stop request to be seen soon) before the failure counts.
#pragma once

#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>

namespace zwil {

inline constexpr std::array<std::chrono::milliseconds, 11> kDescriptorRetryPauses = {
    std::chrono::milliseconds(1),   std::chrono::milliseconds(5),   std::chrono::milliseconds(20),
    std::chrono::milliseconds(50),  std::chrono::milliseconds(100), std::chrono::milliseconds(250),
    std::chrono::milliseconds(250), std::chrono::milliseconds(250), std::chrono::milliseconds(250),
    std::chrono::milliseconds(250), std::chrono::milliseconds(250)};

// The first retries alone (the wait for the search thread, then 5 ms), where a longer wait is
// known to be in vain.
inline constexpr std::size_t kQuickDescriptorRetries = 2;

inline bool IsOutOfDescriptors(int error) {
  return error == EMFILE || error == ENFILE;
}

}  // namespace zwil
