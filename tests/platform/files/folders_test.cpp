// Folders from the environment, and debug output capture.
#include "platform/files/folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/private_file.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"

namespace {
TEST(Folders, DocumentsAndConfigFollowTheEnvironment) {
  test_support::TempHome home;
  EXPECT_EQ(platform::DocumentsFolder(), platform::Utf8ToUtf16(home.documents().string()));
  EXPECT_EQ(platform::ConfigFolder(), platform::Utf8ToUtf16(home.config().string()));
  // With the variable gone, the documents folder falls back to "Documents" under the home folder.
  // It must be unset after the first checks, which depend on it being set.
  unsetenv("XDG_DOCUMENTS_DIR");
  WCHAR path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), platform::Utf8ToUtf16((home.path() / "Documents").string()));
}

TEST(Folders, ModuleFileNameIsTheRunningProgram) {
  WCHAR path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::u16string(PathFindFileNameW(path)), u"test_platform");
  WCHAR tiny[4];
  // Four units cannot hold the path, so the result is the buffer size and not the length of the
  // path. The text is cut to three units and a null, and the last error tells a caller that it was
  // cut.
  EXPECT_EQ(GetModuleFileNameW(nullptr, tiny, 4), 4u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(tiny[3], 0);
}

TEST(Folders, TempPathEndsWithASeparator) {
  WCHAR path[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, path);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(path[length - 1], u'/');
  // When the buffer is too small the result is the size needed, so a caller detects failure by
  // comparing it with the size it passed.
  EXPECT_GT(GetTempPathW(1, path), 1u);
}

TEST(DebugOutput, CaptureSeesTheTextExactly) {
  platform::test::DebugOutputCapture capture;
  OutputDebugStringW(u"line\r\n");
  // The bytes C3 A9 are one UTF-8 character and must arrive as the single unit U+00E9. The two
  // calls join with nothing put between them.
  OutputDebugStringA("caf\xC3\xA9");
  EXPECT_EQ(capture.Text(), u"line\r\ncaf\u00E9");
}
}  // namespace

namespace {
TEST(Folders, APrivateFolderIsMadeForItsOwnerAndAnOpenOneIsRefused) {
  namespace fs = std::filesystem;
  test_support::TempDir dir;
  const fs::path made = dir.path() / "a" / "updates";
  // Neither "a" nor "updates" exists yet, so the parent has to be made too, from a path that mixes
  // both separators and ends in one.
  EXPECT_TRUE(platform::EnsurePrivateFolder(platform::Utf8ToUtf16((dir.path() / "a").string()) + u"\\updates\\"));
  EXPECT_EQ(fs::status(made).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  EXPECT_TRUE(platform::EnsurePrivateFolder(platform::Utf8ToUtf16(made.string()))) << "kept as it is";
  // One write bit for others is enough to turn the folder accepted just above into a refused one.
  fs::permissions(made, fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(platform::EnsurePrivateFolder(platform::Utf8ToUtf16(made.string()))) << "others may write it";
  const fs::path link = dir.path() / "link";
  fs::create_directory_symlink(dir.path() / "a", link);
  EXPECT_FALSE(platform::EnsurePrivateFolder(platform::Utf8ToUtf16(link.string()))) << "a link is no folder";
  std::ofstream(dir.path() / "file") << "x";
  EXPECT_FALSE(platform::EnsurePrivateFolder(platform::Utf8ToUtf16((dir.path() / "file").string())));
}
}  // namespace
