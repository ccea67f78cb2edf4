// A private home folder for one test: HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR point
// into a fresh temporary folder, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // Restores the environment and removes the folder now: for a death test's child, which ends
  // with std::exit and so never runs the destructor. The destructor then does nothing more.
  void Remove();

  const std::filesystem::path& path() const { return root_; }
  std::filesystem::path config() const { return root_ / ".config"; }
  std::filesystem::path documents() const { return root_ / "Documents"; }

 private:
  std::filesystem::path root_;
  std::string saved_home_, saved_config_, saved_documents_;
  bool had_home_, had_config_, had_documents_;
  bool removed_ = false;
};

// A fresh, empty temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The build tree's folder for pictures and files that tests write for people to look at.
std::filesystem::path TestOutputDir();

}  // namespace test_support
