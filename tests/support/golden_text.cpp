/*
 * Saves a test's text to the output folder, optionally makes it the reference, then compares it
 * with the reference byte for byte. Only when they differ are both split into lines, to report the
 * first one that does.
 */
#include "support/golden_text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/temp_home.h"

namespace test_support {

testing::AssertionResult MatchesGoldenText(const std::string& text, const std::string& relative_path) {
  const std::filesystem::path golden = std::filesystem::path(ZERIN_TEST_DATA) / relative_path;
  // Only the file name is kept, so references of the same name in different folders share one
  // output file.
  const std::filesystem::path written = TestOutputDir() / golden.filename();
  {
    // The block closes the stream, so the whole text is on disk before it may be copied over the
    // reference.
    std::ofstream out(written, std::ios::binary);
    out << text;
    if (!out) return testing::AssertionFailure() << "cannot write " << written;
  }
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::filesystem::copy_file(written, golden, std::filesystem::copy_options::overwrite_existing);
  std::ifstream in(golden, std::ios::binary);
  if (!in) return testing::AssertionFailure() << "missing " << golden;
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (expected == text) return testing::AssertionSuccess();
  std::istringstream got_lines(text), want_lines(expected);
  std::string got, want;
  for (int line = 1;; ++line) {
    const bool more_got = static_cast<bool>(std::getline(got_lines, got));
    const bool more_want = static_cast<bool>(std::getline(want_lines, want));
    if (!more_got && !more_want) break;
    if (!more_got || !more_want || got != want) {
      return testing::AssertionFailure() << "line " << line << " differs: \"" << got << "\" instead of \"" << want
                                         << "\"; compare " << written << " with " << golden;
    }
  }
  // Reached when every line agrees but the bytes do not, as with "a\n" against "a": getline yields
  // the same single line for both.
  return testing::AssertionFailure() << "the texts differ; compare " << written << " with " << golden;
}

}  // namespace test_support
