#include "without_file_access_override.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zwil::testing {
namespace {

__user_cap_header_struct ThisThread() {
  return {_LINUX_CAPABILITY_VERSION_3, 0};
}

}  // namespace

WithoutFileAccessOverride::WithoutFileAccessOverride() {
  __user_cap_header_struct header = ThisThread();
  if (::syscall(SYS_capget, &header, saved_) != 0) return;
  __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
  std::memcpy(reduced, saved_, sizeof reduced);
  // Both capabilities are below 32: they sit in the first word.
  reduced[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
  header = ThisThread();
  dropped_ = ::syscall(SYS_capset, &header, reduced) == 0;
}

WithoutFileAccessOverride::~WithoutFileAccessOverride() {
  if (!dropped_) return;
  // Raising effective capabilities that are still permitted cannot fail; if it did, the
  // following tests would run with the wrong rights.
  __user_cap_header_struct header = ThisThread();
  if (::syscall(SYS_capset, &header, saved_) != 0) std::abort();
}

}  // namespace zwil::testing
