// The game program's log as a test that ran the program reads it.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// The text of "zerin_1.log" anywhere under the home (UTF-16 with its byte-order mark), ASCII
// characters only; empty when there is none.
std::string ProgramLogText(const std::filesystem::path& home);

}  // namespace test_support
