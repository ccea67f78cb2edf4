// Limits for tests that hand hostile input to a reader in a child process (death tests), so
// that what the input must never cause fails at once instead of slowing the machine.
#pragma once

#include <cstddef>

namespace test_support {

// Caps this process's address space at `bytes` more than it uses now. Does nothing under
// AddressSanitizer, whose shadow memory needs far more address space than it uses.
void LimitAddressSpace(std::size_t bytes);
// Whether LimitAddressSpace limits anything (false under AddressSanitizer): a test that must run
// out of memory is skipped where it cannot.
bool AddressSpaceLimitable();

}  // namespace test_support
