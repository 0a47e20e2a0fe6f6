// Lets a test run as root see the file permissions an ordinary user sees.
#pragma once

#include <linux/capability.h>

namespace zwil::testing {

// While it lives, the calling thread works without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH in
// its effective set, so that a mode such as 000 or 0500 stops it as it stops any user; the set
// it had comes back on destruction. Capabilities belong to each thread: threads started while
// this object lives inherit the reduced set, threads that already run keep theirs. Without
// those capabilities (an ordinary user) it changes nothing.
class WithoutFileAccessOverride {
 public:
  WithoutFileAccessOverride();
  ~WithoutFileAccessOverride();
  WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
  WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

 private:
  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
  bool dropped_ = false;
};

}  // namespace zwil::testing
