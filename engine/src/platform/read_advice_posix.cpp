#include "platform/read_advice.h"

#include <fcntl.h>

namespace zwil::platform {

bool AdviseWholeFileWanted(int fd) {
  // A length of 0 means "to the end of the file"; the kernel starts a read of the first part
  // of it (its read-ahead window) without waiting for it.
  return ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED) == 0;
}

}  // namespace zwil::platform
