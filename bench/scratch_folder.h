// A folder name of its own under the system's temporary folder for one benchmark run, so that two
// runs at once (two benchmark programs, or the same one twice) never write into each other's files;
// and such a folder made for the life of an object and removed with everything in it at its end.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace bench_scratch {

inline std::filesystem::path ScratchFolder(std::string_view name) {
  std::random_device entropy;
  return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(entropy()));
}

class OwnFolder {
 public:
  explicit OwnFolder(std::string_view name) : path_(ScratchFolder(name)) { std::filesystem::create_directories(path_); }
  ~OwnFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench_scratch
