// The Microsoft C runtime's error numbers, and the one table that turns host errno values
// into them: 1-34 are equal, the rest are renumbered (EDEADLK 36, ENAMETOOLONG 38, ENOLCK 39,
// ENOSYS 40, ENOTEMPTY 41, EILSEQ 42, socket and stream errors 100-140).
#pragma once

namespace platform {
// The Microsoft number of a host errno value, or -1 when it has none.
int CrtErrnoFromHost(int host_errno);
}  // namespace platform
