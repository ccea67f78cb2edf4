// The stored web-service account ("UserAccount" of section "main"): in memory the account
// bytes (a compressed buffer of the account text, or empty); at rest encrypted with a key of
// this user that lives in an owner-only file beside the settings, never in them. A stored
// value that does not decrypt counts as empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovrane::shell {

// The account byte buffer's capacity.
inline constexpr std::size_t kAccountCapacity = 33792;

// The account bytes in memory.
std::vector<std::uint8_t>& AccountBytes();
// Reads "UserAccount" into the account bytes (empty when absent, oversized or undecryptable).
void ReadUserAccount();
// Stores the bytes encrypted (creating the key when there is none) and keeps them in memory.
// False when they are too long or cannot be stored.
bool WriteUserAccount(const std::vector<std::uint8_t>& bytes);
// Empties the account and removes the stored value.
bool RemoveUserAccount();

// The key file's path.
std::u16string AccountKeyPath();

}  // namespace tovrane::shell
