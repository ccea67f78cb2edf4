// Small files only their owner may read: secrets kept beside the settings (keys), never in
// them. Written whole through a temporary file and a rename, created with owner-only access.
// And folders only their owner may change (what a downloaded program waits in before it runs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The file's bytes; false when it does not exist or cannot be read.
bool ReadPrivateFile(const std::u16string& path, std::vector<std::uint8_t>& bytes);
// Creates the folders, writes the bytes to a temporary file that only the owner may read and
// write, and renames it over the path. False on any failure (nothing is left behind).
bool WritePrivateFile(const std::u16string& path, const std::vector<std::uint8_t>& bytes);
// True when only the owner may read or write the file.
bool IsPrivateFile(const std::u16string& path);
// An engine path (backslashes allowed) of a folder, made with owner-only access when missing
// (its parents as usual). True when it is a folder (not a link) of this user that nobody else
// may write.
bool EnsurePrivateFolder(const std::u16string& path);

}  // namespace platform
