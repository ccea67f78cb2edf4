// The ordinary build's form of a fuzz target: an empty input first, as libFuzzer runs one, then
// every file of the folders (or the files) named on the command line once, in name order. A
// finding stops the program as it would the fuzzer, so a test that replays the corpus and the
// kept regressions fails.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_support.h"

// Defined by the targets that prepare their process once, as libFuzzer calls it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

int Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  // libFuzzer runs an empty input before the corpus: statics a target makes then come first.
  const std::uint8_t none = 0;
  LLVMFuzzerTestOneInput(&none, 0);
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path place(argv[i]);
    if (std::filesystem::is_regular_file(place)) {
      inputs += Replay(place);
      continue;
    }
    if (!std::filesystem::is_directory(place)) continue;  // a target without regressions has no folder
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(place))
      if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) inputs += Replay(file);
  }
  std::printf("%d inputs replayed\n", inputs);
  return 0;
}
