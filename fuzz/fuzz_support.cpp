// The scratch folder and the sink of the fuzz targets.
#include "fuzz_support.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/kernel/strings.h"

namespace fuzz {
namespace {

volatile std::uint64_t sink = 0;

struct Scratch {
  Scratch() {
    std::random_device device;
    for (;;) {
      path = std::filesystem::temp_directory_path() / ("zerin-fuzz-" + std::to_string(device()));
      if (std::filesystem::create_directory(path)) break;
    }
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchFolder() {
  static const Scratch scratch;
  return scratch.path;
}

std::filesystem::path WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = ScratchFolder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return path;
}

std::u16string Wide(const std::filesystem::path& path) { return platform::Utf8ToUtf16(path.string()); }

void Consume(const void* bytes, std::size_t size) {
  std::uint64_t sum = sink;
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::size_t i = 0; i < size; ++i) sum = sum * 31 + p[i];
  sink = sum;
}

void Consume(std::uint64_t value) { sink = sink * 31 + value; }

}  // namespace fuzz
