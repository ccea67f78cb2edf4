// Temporary folders and environment for tests.
#include "support/temp_home.h"

#include <cstdlib>
#include <random>

namespace test_support {
namespace {
// Gives tests private folders and, for TempHome, an environment pointing into one. The constructor
// saves each variable before replacing it, and Remove puts the values back before deleting the
// folder. TempDir uses the same folder maker but leaves the environment alone.
std::filesystem::path make_unique_folder() {
  std::random_device device;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("zerin-test-" + std::to_string(device()));
    // False means the folder already exists, so another number is tried and no two objects share a
    // folder.
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
}

bool save_env(const char* name, std::string& value) {
  const char* current = std::getenv(name);
  if (current) value = current;
  // Tells an unset variable from an empty one, so that restoring can unset it again.
  return current != nullptr;
}

void restore_env(const char* name, bool had, const std::string& value) {
  if (had)
    setenv(name, value.c_str(), 1);
  else
    unsetenv(name);
}
}  // namespace

TempHome::TempHome() : root_(make_unique_folder()) {
  had_home_ = save_env("HOME", saved_home_);
  had_config_ = save_env("XDG_CONFIG_HOME", saved_config_);
  had_documents_ = save_env("XDG_DOCUMENTS_DIR", saved_documents_);
  std::filesystem::create_directories(config());
  std::filesystem::create_directories(documents());
  setenv("HOME", root_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config().c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", documents().c_str(), 1);
}

TempHome::~TempHome() { Remove(); }

void TempHome::Remove() {
  if (removed_) return;
  // Keeps the destructor, after an explicit call, from overwriting variables changed since.
  removed_ = true;
  restore_env("HOME", had_home_, saved_home_);
  restore_env("XDG_CONFIG_HOME", had_config_, saved_config_);
  restore_env("XDG_DOCUMENTS_DIR", had_documents_, saved_documents_);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

TempDir::TempDir() : root_(make_unique_folder()) {}
TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing filesystem_error, which would end the
  // program if it left a destructor.
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TestOutputDir() {
  const char* configured = std::getenv("ZERIN_TEST_OUTPUT");
  std::filesystem::path folder = configured ? configured : ZERIN_TEST_OUTPUT;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace test_support
