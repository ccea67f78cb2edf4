// The program's version block: the fixed part, the translations, the strings and the test
// controls that replace or remove it.
#include "platform/kernel/version_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/folders.h"

namespace {

// Reads the running program's version block as a caller would: ask for the size, fetch the bytes,
// then look up values by path. OwnPath supplies the file name, ReadBlock does the first two steps
// and Query does the lookup for strings. The fixture restores the built-in record after a test,
// because the test control changes state that the other tests read.
std::u16string OwnPath() {
  WCHAR path[32768];
  GetModuleFileNameW(nullptr, path, 32768);
  return path;
}

// A size of 0 means there is no block; the fetch is then skipped and the caller gets an empty
// vector.
std::vector<BYTE> ReadBlock() {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(OwnPath().c_str(), &handle);
  std::vector<BYTE> block(size);
  if (size != 0) {
    EXPECT_TRUE(GetFileVersionInfoW(OwnPath().c_str(), handle, size, block.data()));
  }
  return block;
}

std::u16string Query(const std::vector<BYTE>& block, const char16_t* key) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), key, &value, &length)) return u"<none>";
  // The length counts UTF-16 units with the terminator, which is left out of the returned text.
  return std::u16string(static_cast<const WCHAR*>(value), length - 1);
}

class VersionResourceTest : public testing::Test {
 protected:
  void TearDown() override { platform::test::RestoreVersionResource(); }
};

TEST_F(VersionResourceTest, TheProgramsBlockHoldsTheBuiltInRecord) {
  const std::vector<BYTE> block = ReadBlock();
  ASSERT_FALSE(block.empty());
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  // The high word is the major and the low word the minor number, so this is 1.2.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // These two words, written as eight hex digits, form the 040904b0 in the string paths below. The
  // lookups there also show that letter case does not matter, and that another language has no
  // strings.
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x04B0);
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904b0\\CompanyName"), u"HalvicorWorks");
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\040904B0\\productname"), u"zerin");
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\041104b0\\ProductName"), u"<none>");
}

TEST_F(VersionResourceTest, OtherFilesHaveNoBlock) {
  DWORD handle = 0;
  EXPECT_EQ(GetFileVersionInfoSizeW(u"/no/such/file.exe", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(VersionResourceTest, TheTestControlRemovesAndReplacesTheBlock) {
  platform::test::SetVersionResource(nullptr);
  DWORD handle = 0;
  EXPECT_EQ(GetFileVersionInfoSizeW(OwnPath().c_str(), &handle), 0u);
  // The file exists but has no block, which gives a different error from the missing file in the
  // test above.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // The language word is 0x0411, so the strings of this record are found under 041104b0, the path
  // that has none in the built-in record.
  const platform::VersionResource record{{4, 5, 6, 7}, {{0x0411, 0x04B0, {{u"ProductName", u"p"}}}}};
  platform::test::SetVersionResource(&record);
  const std::vector<BYTE> block = ReadBlock();
  EXPECT_EQ(Query(block, u"\\StringFileInfo\\041104b0\\ProductName"), u"p");
}

TEST_F(VersionResourceTest, AShortCopyAnswersOnlyWhatItHolds) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(OwnPath().c_str(), &handle);
  std::vector<BYTE> block(size);
  // Only 80 bytes are copied and the rest of the vector stays zero. That covers the fixed part at
  // the root but not the strings, so the second lookup must fail instead of reading on.
  ASSERT_TRUE(GetFileVersionInfoW(OwnPath().c_str(), handle, 80, block.data()));
  void* value = nullptr;
  UINT length = 0;
  EXPECT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\CompanyName", &value, &length));
}

}  // namespace
