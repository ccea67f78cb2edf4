// Waiting for another process to write something under a folder, without polling on a timer:
// the folder's tree is watched and the condition is tested again after each change.
#pragma once

#include <filesystem>
#include <functional>

namespace test_support {

// Tests `done` now and after every change of a file or folder below `root` (and whenever the
// descriptor `also` becomes readable, when one is given), until it holds or `seconds` have
// passed; answers whether it held.
bool WaitForChangeUntil(const std::filesystem::path& root, double seconds, const std::function<bool()>& done,
                        int also = -1);

}  // namespace test_support
