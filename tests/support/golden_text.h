// Text a test prints compared with its reference file under tests/data/.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace test_support {

// Writes `text` to the test output folder under the reference's file name and compares it with
// tests/data/`relative_path`; a difference names the first differing line. With
// ZERIN_UPDATE_GOLDEN=1 the text becomes the reference first.
testing::AssertionResult MatchesGoldenText(const std::string& text, const std::string& relative_path);

}  // namespace test_support
