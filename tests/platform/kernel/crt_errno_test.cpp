// Host errno values renumbered as the Microsoft C runtime numbers them.
#include "platform/kernel/crt_errno.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {
// Passing host numbers through would mislead: on Linux ENAMETOOLONG is 36, which the Microsoft
// runtime uses for EDEADLK. A host error without a counterpart, such as EHWPOISON, gives -1. Zero
// also gives -1, so callers must handle success before converting.
TEST(CrtErrno, LowNumbersAreEqualAndTheRestRenumbered) {
  EXPECT_EQ(platform::CrtErrnoFromHost(ENOENT), 2);
  EXPECT_EQ(platform::CrtErrnoFromHost(ERANGE), 34);
  EXPECT_EQ(platform::CrtErrnoFromHost(EDEADLK), 36);
  EXPECT_EQ(platform::CrtErrnoFromHost(ENAMETOOLONG), 38);
  EXPECT_EQ(platform::CrtErrnoFromHost(ENOLCK), 39);
  EXPECT_EQ(platform::CrtErrnoFromHost(ENOSYS), 40);
  EXPECT_EQ(platform::CrtErrnoFromHost(ENOTEMPTY), 41);
  EXPECT_EQ(platform::CrtErrnoFromHost(EILSEQ), 42);
  EXPECT_EQ(platform::CrtErrnoFromHost(EADDRINUSE), 100);
  EXPECT_EQ(platform::CrtErrnoFromHost(ENOTSUP), 129);
  EXPECT_EQ(platform::CrtErrnoFromHost(ETIMEDOUT), 138);
  EXPECT_EQ(platform::CrtErrnoFromHost(EHWPOISON), -1);
  EXPECT_EQ(platform::CrtErrnoFromHost(0), -1);
}
}  // namespace
