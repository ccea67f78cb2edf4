// Marks every test program as a test run before main: the platform then keeps windows off the
// screen, records ShellExecuteW instead of starting programs, and stops on an unscripted
// message box instead of waiting for an answer. Linked whole into every test program.
#include <cstdlib>

namespace {
const bool marked = [] { return ::setenv("ZERIN_TESTING", "1", 1) == 0; }();
}  // namespace
