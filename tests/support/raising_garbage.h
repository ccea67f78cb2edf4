// Garbage whose finaliser raises, for tests of code that may run a collector step outside a
// protected call. The script function `make_raising_garbage` sets the collector to a full cycle
// at every step (the pause takes effect at the end of a cycle: one is run at once) and answers a
// proxy whose finaliser raises "collector raised" (the function's sixth line): once the answer is
// dropped, the next allocation anywhere runs the finaliser.
#pragma once

namespace test_support {

inline constexpr const char* kRaisingGarbageMaker =
    "function make_raising_garbage()\n"
    "  collectgarbage('setpause', 0)\n"
    "  collectgarbage('setstepmul', 100000)\n"
    "  collectgarbage('collect')\n"
    "  local p = newproxy(true)\n"
    "  getmetatable(p).__gc = function() error('collector raised') end\n"
    "  return p\n"
    "end\n";

}  // namespace test_support
