// A folder name of its own under the system's temporary folder for one benchmark run, so that two
// runs at once (two benchmark programs, or the same one twice) never write into each other's files.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace bench_scratch {

inline std::filesystem::path ScratchFolder(std::string_view name) {
  std::random_device entropy;
  return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(entropy()));
}

}  // namespace bench_scratch
