// What makes an update server's reply a release the program may install: an Ed25519 signature
// of its lines by the key of "UpdatePublicKey", checked before the player is asked; https
// addresses; a SHA-256 digest for every file, checked before a downloaded file is trusted; and
// plain file names, so that nothing lands or starts outside the update folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web/update_reply.h"
#include "shell/web/web_query.h"

namespace tovrane::shell {

using UpdateKeyBytes = std::array<std::uint8_t, 32>;
using FileDigest = std::array<std::uint8_t, 32>;

// "UpdatePublicKey" of section "main" (Base64 of 32 bytes), else the built-in key: 32 zero
// bytes, with which no signature verifies until releases are published.
UpdateKeyBytes UpdatePublicKey();
// Whether the reply's last line is "signature=" with the Base64 Ed25519 signature, by the key,
// of the reply's bytes from its start (the status line included) up to that line: every byte
// the check acts on is signed.
bool UpdateReplySigned(std::string_view reply, const UpdateKeyBytes& key);

// Whether the release's version is higher than the running one: an update never goes back.
bool ReleaseNewerThan(const UpdateRelease& release, const ProgramVersion& running);

// A file address's name: the last part of its path, without query or fragment.
std::string UpdateFileName(std::string_view url);
// A name that may be a file of the update folder: not empty, "." or "..", and without "/" or "\".
bool PlainFileName(std::string_view name);
// 64 hexadecimal digits (either case) as 32 bytes.
bool ParseFileDigest(std::string_view text, FileDigest& digest);

struct UpdateFile {
  std::string url, name;
  FileDigest digest{};
  bool has_digest = false;
};
// The files to download in their order, each with the digest of the same position.
std::vector<UpdateFile> UpdateFiles(const UpdateValues& values);
// The first "exec" as the name of a file to download; empty when it names none (a value with
// a "." or ".." part, or whose file-name part is no downloaded file's name).
std::string UpdateInstallerName(const UpdateValues& values);
// Every file has an https address (loopback http while the tests allow it), a plain name and
// its digest, and the first "exec" names one of them.
bool UpdateManifestUsable(const UpdateValues& values);

// The SHA-256 of a file; false when it cannot be read.
bool DigestOfFile(const std::u16string& path, FileDigest& digest);

}  // namespace tovrane::shell
