// How many more files the process may open: the room under its open-file limit.
// descriptor_limit_posix.cpp is the Linux twin.
#pragma once

#include <cstddef>

namespace zwil::platform {

// Descriptors the process may still open before it reaches its soft limit (a large number
// when there is no limit).
std::size_t FreeDescriptorCount();

}  // namespace zwil::platform
