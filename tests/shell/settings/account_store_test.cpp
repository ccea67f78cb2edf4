// The stored account: encrypted at rest with a key only its owner can read.
#include "shell/settings/account_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/private_file.h"
#include "platform/kernel/registry.h"
#include "support/temp_home.h"
#include "tlib/sys/registry_settings.h"

namespace {

// Puts a sample account through the shell's write, read and remove calls and looks at the same
// registry value directly, so each test can compare what the shell reports with what is really
// stored. AccountBytes() holds the account in memory and belongs to no fixture object, so TearDown
// empties it for the next test.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> StoredValue() {
  // The buffer starts at 64 KiB and is cut to the size the read reports; a failed read gives an
  // empty vector.
  std::vector<std::uint8_t> stored(64 * 1024);
  DWORD size = 0;
  if (!RegReadValue(u"main", u"UserAccount", stored.data(), static_cast<DWORD>(stored.size()), 0, &size)) return {};
  stored.resize(size);
  return stored;
}

class AccountStore : public ::testing::Test {
 protected:
  void TearDown() override { tovrane::shell::AccountBytes().clear(); }
  test_support::TempHome home_;
  // The escape ends at \x01, because the "u" after it is no hexadecimal digit.
  const std::vector<std::uint8_t> account_ = Bytes("ZF\x01username=ann&password=secret");
};

TEST_F(AccountStore, WhatIsWrittenReadsBackButIsNotStoredInClear) {
  ASSERT_TRUE(tovrane::shell::WriteUserAccount(account_));
  // With the memory emptied, the bytes compared below can only come from the stored value.
  tovrane::shell::AccountBytes().clear();
  tovrane::shell::ReadUserAccount();
  EXPECT_EQ(tovrane::shell::AccountBytes(), account_);
  const std::vector<std::uint8_t> stored = StoredValue();
  const std::string needle = "password";
  EXPECT_EQ(std::search(stored.begin(), stored.end(), needle.begin(), needle.end()), stored.end());
  EXPECT_TRUE(platform::IsPrivateFile(tovrane::shell::AccountKeyPath()));
}

TEST_F(AccountStore, AValueThatDoesNotDecryptCountsAsEmpty) {
  ASSERT_TRUE(tovrane::shell::WriteUserAccount(account_));
  std::vector<std::uint8_t> stored = StoredValue();
  // One flipped bit in the last byte keeps the value's length, so only its content is wrong.
  stored.back() ^= 1;
  ASSERT_TRUE(RegWriteValue(u"main", u"UserAccount", REG_BINARY, stored.data(), static_cast<DWORD>(stored.size())));
  tovrane::shell::ReadUserAccount();
  EXPECT_TRUE(tovrane::shell::AccountBytes().empty());
}

TEST_F(AccountStore, AValueStoredInClearCountsAsEmpty) {
  ASSERT_TRUE(RegWriteValue(u"main", u"UserAccount", REG_BINARY, account_.data(), static_cast<DWORD>(account_.size())));
  tovrane::shell::ReadUserAccount();
  EXPECT_TRUE(tovrane::shell::AccountBytes().empty());
}

TEST_F(AccountStore, RemovingEmptiesTheAccountAndTheValue) {
  ASSERT_TRUE(tovrane::shell::WriteUserAccount(account_));
  EXPECT_TRUE(tovrane::shell::RemoveUserAccount());
  EXPECT_TRUE(tovrane::shell::AccountBytes().empty());
  EXPECT_FALSE(RegValueExists(u"main", u"UserAccount"));
}

TEST_F(AccountStore, AnAccountBeyondTheBufferIsRefused) {
  // One byte over the capacity is the smallest size that must be refused, and the refusal must
  // leave no value behind.
  EXPECT_FALSE(tovrane::shell::WriteUserAccount(std::vector<std::uint8_t>(tovrane::shell::kAccountCapacity + 1, 'x')));
  EXPECT_FALSE(RegValueExists(u"main", u"UserAccount"));
}

}  // namespace
