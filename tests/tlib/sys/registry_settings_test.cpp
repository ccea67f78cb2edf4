// Settings in the registry: the product key, sections, bounded reads, defaults, custom keys.
#include "tlib/sys/registry_settings.h"

#include <gtest/gtest.h>

#include "platform/kernel/registry.h"
#include "support/temp_home.h"

namespace {
class RegistrySettings : public ::testing::Test {
 protected:
  void TearDown() override { platform::test::ClearRegistryFailures(); }
  test_support::TempHome home_;
};

bool product_key_exists() {
  HKEY key = nullptr;
  const bool exists = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\HalvicorWorks\\zerin_1", 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (exists) RegCloseKey(key);
  return exists;
}

TEST_F(RegistrySettings, WithoutProductKeyReadsFailAndRemoveSucceeds) {
  DWORD value = 7, size = 9;
  EXPECT_EQ(RegReadValue(u"main", u"Volume", &value, sizeof value, 0, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(RegValueExists(u"main", u"Volume"), 0);
  EXPECT_EQ(RegRemoveValue(u"main", u"Volume"), 1);
  EXPECT_FALSE(product_key_exists());
  const DWORD stored = 3;
  EXPECT_EQ(RegWriteValue(u"main", u"Volume", REG_DWORD, &stored, 4), 1);
  EXPECT_TRUE(product_key_exists());
  EXPECT_EQ(RegReadValue(u"main", u"Volume", value, &size), 1);
  EXPECT_EQ(value, 3u);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegRemoveValue(u"main", u"Volume"), 1);
  EXPECT_EQ(RegValueExists(u"main", u"Volume"), 0);
  EXPECT_EQ(RegRemoveValue(u"main", u"Volume"), 1);
}

TEST_F(RegistrySettings, NullAndEmptySectionAreTheProductKey) {
  const DWORD stored = 5;
  EXPECT_EQ(RegWriteValue(nullptr, u"Top", REG_DWORD, &stored, 4), 1);
  DWORD value = 0;
  EXPECT_EQ(RegReadValue(u"", u"Top", value), 1);
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(RegValueExists(nullptr, u"Top"), 1);
  EXPECT_EQ(RegValueExists(u"main", u"Top"), 0);
}

TEST_F(RegistrySettings, ValueLargerThanTheBoundCountsAsMissing) {
  const BYTE account[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(RegWriteValue(u"main", u"UserAccount", REG_BINARY, account, sizeof account), 1);
  BYTE big[16] = {};
  DWORD size = 0;
  EXPECT_EQ(RegReadValue(u"main", u"UserAccount", big, sizeof big, 4, &size), 0);  // maximum 4
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(big[0], 0);
  DWORD small = 0xAAAAAAAA;  // a 32-bit setting read without a maximum
  EXPECT_EQ(RegReadValue(u"main", u"UserAccount", small), 0);
  EXPECT_EQ(small, 0xAAAAAAAAu);
  EXPECT_EQ(RegReadValue(u"main", u"UserAccount", big, sizeof big, 0, &size), 1);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(big[7], 8);
}

TEST_F(RegistrySettings, DwordUnlessDefault) {
  EXPECT_EQ(RegWriteDwordUnlessDefault(1, 1, u"main", u"Vsync"), -1);
  EXPECT_FALSE(product_key_exists());
  EXPECT_EQ(RegWriteDwordUnlessDefault(0, 1, u"main", u"Vsync"), 1);
  EXPECT_EQ(RegWriteDwordUnlessDefault(1, 1, u"main", u"Vsync"), 1);  // stored, so written again
  DWORD value = 0;
  EXPECT_EQ(RegReadValue(u"main", u"Vsync", value), 1);
  EXPECT_EQ(value, 1u);
  platform::test::FailRegistryCall("RegSetValueExW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegWriteDwordUnlessDefault(2, 1, u"main", u"Vsync"), 0);
}

TEST_F(RegistrySettings, SizeFollowsTheType) {
  const char16_t text[] = u"abc";
  EXPECT_EQ(RegWriteValueSized(u"main", u"Text", REG_SZ, text, 0), 1);
  const char16_t multi[] = u"ab\0c\0";
  EXPECT_EQ(RegWriteValueSized(u"main", u"Multi", REG_MULTI_SZ, multi, 0), 1);
  const std::uint64_t q = 9;
  EXPECT_EQ(RegWriteValueSized(u"main", u"Q", REG_QWORD, &q, 0), 1);
  BYTE buffer[32];
  DWORD size = 0;
  RegReadValue(u"main", u"Text", buffer, sizeof buffer, 0, &size);
  EXPECT_EQ(size, 8u);
  RegReadValue(u"main", u"Multi", buffer, sizeof buffer, 0, &size);
  EXPECT_EQ(size, 12u);  // "ab", "c" and the final empty string
  RegReadValue(u"main", u"Q", buffer, sizeof buffer, 0, &size);
  EXPECT_EQ(size, 8u);
}

TEST_F(RegistrySettings, CustomKeysRetryUntilAReadSucceeds) {
  tovrane::CustomKeyTable table;
  for (int i = 0; i < 12; ++i) EXPECT_EQ(table.Get(i), 0);
  EXPECT_FALSE(table.Loaded());
  const std::int32_t keys[3] = {0x41, 0x42, 0x1B};  // shorter than 48 bytes
  ASSERT_EQ(RegWriteValue(u"custom", u"KeyCustom", REG_BINARY, keys, sizeof keys), 1);
  EXPECT_EQ(table.Get(1), 0x42);
  EXPECT_TRUE(table.Loaded());
  EXPECT_EQ(table.Get(2), 0x1B);
  EXPECT_EQ(table.Get(11), 0);
  const std::int32_t changed[12] = {1};
  RegWriteValue(u"custom", u"KeyCustom", REG_BINARY, changed, sizeof changed);
  EXPECT_EQ(table.Get(0), 0x41);  // loaded once, never refreshed
}
}  // namespace
