// Marks every test program as a test run before main: the platform then keeps windows off the
// screen, records ShellExecuteW instead of starting programs, and stops on an unscripted
// message box instead of waiting for an answer. Text is drawn with the fonts of the tests' own
// fontconfig configuration (the packages the project installs only), so that pictures do not
// depend on the machine. Linked whole into every test program.
#include <cstdlib>

namespace {
const bool marked = [] {
  return ::setenv("ZERIN_TESTING", "1", 1) == 0 && ::setenv("FONTCONFIG_FILE", ZERIN_TEST_FONTCONFIG, 1) == 0;
}();
}  // namespace
