// The account store: libsodium's secret box (XSalsa20-Poly1305) with a random nonce per write.
// Stored value = nonce, then the boxed bytes (authenticator first).
#include "shell/settings/account_store.h"

#include <sodium.h>

#include "app/settings/settings_values.h"
#include "platform/files/folders.h"
#include "platform/files/private_file.h"
#include "platform/kernel/registry.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

constexpr WCHAR kUserAccount[] = u"UserAccount";
// 24 bytes of nonce and 16 of authenticator: an account of 100 bytes is stored as 140.
constexpr std::size_t kOverhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

using Key = std::vector<std::uint8_t>;

// sodium_init gives 1 when already initialised, which counts as ready too. The first result,
// failure included, is kept for the whole run.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool ReadKey(Key& key) {
  return platform::ReadPrivateFile(AccountKeyPath(), key) && key.size() == crypto_secretbox_KEYBYTES;
}

// A key file that is unreadable or of the wrong length is replaced as well; values boxed with an
// earlier key then no longer open.
bool ReadOrCreateKey(Key& key) {
  if (ReadKey(key)) return true;
  key.assign(crypto_secretbox_KEYBYTES, 0);
  randombytes_buf(key.data(), key.size());
  return platform::WritePrivateFile(AccountKeyPath(), key);
}

std::vector<std::uint8_t> Open(const std::vector<std::uint8_t>& stored) {
  Key key;
  // The length test also keeps the subtraction below from wrapping around.
  if (!SodiumReady() || stored.size() < kOverhead || !ReadKey(key)) return {};
  std::vector<std::uint8_t> bytes(stored.size() - kOverhead);
  const std::uint8_t* nonce = stored.data();
  const std::uint8_t* box = stored.data() + crypto_secretbox_NONCEBYTES;
  // The box includes the authenticator: 140 stored bytes make a box of 116 and a text of 100.
  const auto box_size = static_cast<unsigned long long>(stored.size() - crypto_secretbox_NONCEBYTES);
  if (crypto_secretbox_open_easy(bytes.data(), box, box_size, nonce, key.data()) != 0) return {};
  return bytes;
}

}  // namespace

std::vector<std::uint8_t>& AccountBytes() {
  static std::vector<std::uint8_t> bytes;
  return bytes;
}

std::u16string AccountKeyPath() { return platform::ConfigFolder() + u"/zerin/account.key"; }

void ReadUserAccount() {
  std::vector<std::uint8_t> stored(kAccountCapacity + kOverhead);
  DWORD size = 0;
  // Cleared before the read, so a failed read leaves no earlier account behind.
  AccountBytes().clear();
  if (!RegReadValue(kMainSection, kUserAccount, stored.data(), static_cast<DWORD>(stored.size()), 0, &size)) return;
  stored.resize(size);
  AccountBytes() = Open(stored);
}

bool WriteUserAccount(const std::vector<std::uint8_t>& bytes) {
  Key key;
  // The length is tested first, so an oversized account creates no key file.
  if (bytes.size() > kAccountCapacity || !SodiumReady() || !ReadOrCreateKey(key)) return false;
  std::vector<std::uint8_t> stored(bytes.size() + kOverhead);
  // A fresh nonce for each write: repeating one under the same key would break the encryption.
  randombytes_buf(stored.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(stored.data() + crypto_secretbox_NONCEBYTES, bytes.data(), bytes.size(), stored.data(),
                        key.data());
  if (!RegWriteValue(kMainSection, kUserAccount, REG_BINARY, stored.data(), static_cast<DWORD>(stored.size())))
    return false;
  // Reached only after the value is stored; a failed write leaves the account in memory as it was.
  AccountBytes() = bytes;
  return true;
}

// The memory is emptied even when the removal fails, and the key file stays.
bool RemoveUserAccount() {
  AccountBytes().clear();
  return RegRemoveValue(kMainSection, kUserAccount) != 0;
}

}  // namespace tovrane::shell
