/*
 * Reads both descriptor limits and writes them back with the soft one raised.
 */
#include "open_file_limit.h"

#include <sys/resource.h>

namespace zwil::results {

void RaiseOpenFileLimit() {
  rlimit limit{};
  // Equal limits, say 4096 and 4096, leave nothing to raise.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace zwil::results
