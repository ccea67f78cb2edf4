// The registry file: keys and values, types, sizes, damaged files and failing calls.
#include "platform/kernel/registry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace {
// Drives the registry calls against a store kept in a text file, and reads or writes that file
// directly where its format matters. GoogleTest builds a new fixture object for each test, and
// with it a new home_, so tests can reuse the same key paths. Handles come from Create or
// RegOpenKeyExW and are closed by the test that asked for them. Failures injected through the test
// controls are cleared in TearDown and so do not reach the next test.
class Registry : public ::testing::Test {
 protected:
  void TearDown() override { platform::test::ClearRegistryFailures(); }
  test_support::TempHome home_;
};

// Fails the test but still returns if the key cannot be created; the handle starts as null, so the
// caller then gets a null key unless the call wrote one. The caller closes the handle.
HKEY Create(LPCWSTR path) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

TEST_F(Registry, MissingKeyIsNotFoundUntilCreated) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Game", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Game\\main", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  // Only the path ending in main was created, so this shows that the parent Game came into being
  // with it, and that key names ignore case.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\MAKER\\game", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // The handle was closed just above, so closing it again is an error and not a silent success.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ValuesKeepTypeAndBytesAcrossAReload) {
  HKEY key = Create(u"Software\\Maker\\Game\\main");
  const DWORD number = 0x01020304;
  const BYTE blob[] = {0, 1, 0xFF, 0x80};
  // The accent, quotes, backslash and line break are awkward in a line-based file with quoted
  // strings, so they test its escaping. The size passed below is in bytes and includes the
  // terminator.
  const char16_t text[] = u"Caf\u00E9 \"q\" \\ \n";
  ASSERT_EQ(RegSetValueExW(key, u"Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  RegCloseKey(key);
  // Another process's view: the file alone.
  std::ifstream in(platform::RegistryFilePath());
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  // Numbers are written as eight hex digits by value, not in the byte order of memory.
  EXPECT_NE(content.find("\"Volume\"=dword:01020304"), std::string::npos);
  EXPECT_NE(content.find("\"Blob\"=hex:00,01,ff,80"), std::string::npos);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Maker\\Game\\main", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  // A null data pointer asks only for the type and size. The name also differs in case from the
  // stored one.
  EXPECT_EQ(RegQueryValueExW(key, u"volume", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  char16_t read_text[32] = {};
  // The size goes in as the room in bytes and comes back as the bytes of the value, so it must be
  // set again before another read.
  size = sizeof read_text;
  EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(read_text), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(read_text), text);
  BYTE small[2];
  size = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, u"Blob", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  // Two bytes of room are too few for the blob, and the size now tells the caller the four it
  // needs.
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_DWORD, blob, 4), ERROR_ACCESS_DENIED);  // opened for reading
  RegCloseKey(key);
}

TEST_F(Registry, DeleteValueThenItIsMissing) {
  HKEY key = Create(u"Software\\M\\G");
  const DWORD one = 1;
  RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"v"), ERROR_FILE_NOT_FOUND);
  // With null for all outputs the call only asks whether the value exists.
  EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, DamagedFileStillLoadsItsGoodLines) {
  std::filesystem::create_directories(std::filesystem::path(platform::RegistryFilePath()).parent_path());
  // Orphan stands before any section. Bad has no hex digits, Half ends in a single digit and
  // Unclosed lacks its second quote. Also is well formed but follows the broken header, so it must
  // not be added to the section before it. The mixed line ends check that a carriage return does
  // no harm to the header or to Good, whose 0x2a is 42.
  std::ofstream(platform::RegistryFilePath()) << "garbage line\n"
                                                 "\"Orphan\"=dword:00000001\n"
                                                 "[Software\\M\\G]\r\n"
                                                 "\"Good\"=dword:0000002a\r\n"
                                                 "\"Bad\"=dword:xyz\n"
                                                 "\"Half\"=hex:01,0\n"
                                                 "\"Unclosed=dword:00000001\n"
                                                 "[broken\n"
                                                 "\"Also\"=hex:0a,0b\n";
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\M\\G", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"Good", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 42u);
  // The names are UTF-16, so a failure message shows the number of the first letter instead of the
  // text.
  for (LPCWSTR missing : {u"Bad", u"Half", u"Unclosed", u"Also", u"Orphan"})
    EXPECT_EQ(RegQueryValueExW(key, missing, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND) << static_cast<int>(missing[0]);
  RegCloseKey(key);
}

TEST_F(Registry, InjectedFailureAnswersTheError) {
  // The failure is chosen by the name of the call. Software was not created here, so access denied
  // can be told from the usual not found.
  platform::test::FailRegistryCall("RegOpenKeyExW", ERROR_ACCESS_DENIED);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, DeleteKeyRefusesWhileItHasSubKeys) {
  // Creating main also creates G above it, which gives G the subkey that blocks its deletion.
  // After the refusal main can still be deleted.
  RegCloseKey(Create(u"Software\\M\\G\\main"));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\M\\G"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\M\\G\\main"), ERROR_SUCCESS);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\M\\G\\main", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}
}  // namespace
