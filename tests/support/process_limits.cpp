// Address-space limits through setrlimit.
#include "support/process_limits.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace test_support {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address space in use now: the first field of /proc/self/statm, in pages.
std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * 4096;
}

}  // namespace

bool AddressSpaceLimitable() { return !kAddressSanitizer; }

void LimitAddressSpace(std::size_t bytes) {
  if (kAddressSanitizer) return;
  const rlimit limit{AddressSpaceInUse() + bytes, RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &limit);
}

}  // namespace test_support
