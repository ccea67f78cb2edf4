// The checks of an update release.
#include "shell/web/update_manifest.h"

#include <sodium.h>

#include "app/settings/settings_values.h"
#include "platform/files/files.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/handles.h"
#include "platform/net/wininet.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

// Decides whether an update reply may be acted on. UpdateReplySigned tests the reply's raw text
// against the stored key, while UpdateManifestUsable tests the parsed values: addresses, file
// names, digests and the installer's name. Both it and UpdateInstallerName build on UpdateFiles,
// which pairs addresses with digests by position. DigestOfFile later supplies the SHA-256 of a
// file on disk for comparison. Whatever needs libsodium asks ManifestSodiumReady first and fails
// when the library did not start.
constexpr std::string_view kSignatureKey = "signature=";
constexpr std::size_t kReadChunk = 64 * 1024;

bool ManifestSodiumReady() {
  // sodium_init answers 0 the first time, 1 when it had already run and -1 on failure. The static
  // keeps the answer, so the call is made once.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t size) {
  std::size_t written = 0;
  const char* end = nullptr;
  // The decoder may stop early at a foreign character, so the end is compared with the end of the
  // text. The size must match exactly as well: a shorter key or signature is refused.
  return ManifestSodiumReady() &&
         sodium_base642bin(out, size, text.data(), text.size(), nullptr, &written, &end,
                           sodium_base64_VARIANT_ORIGINAL) == 0 &&
         end == text.data() + text.size() && written == size;
}

bool StartsWithCaseless(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    // Only the text is lowered, and only in ASCII, so the prefix must be given in lower case.
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i]) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether one of the value's parts (between "/" and "\") is "." or "..".
bool HasDotPart(std::string_view value) {
  while (true) {
    // Whole parts are compared: "a/../b" splits into "a", ".." and "b" and is caught, while "a..b"
    // is one harmless part.
    const std::size_t end = value.find_first_of("/\\");
    const std::string_view part = value.substr(0, end);
    if (part == "." || part == "..") return true;
    if (end == std::string_view::npos) return false;
    value.remove_prefix(end + 1);
  }
}

}  // namespace

UpdateKeyBytes UpdatePublicKey() {
  UpdateKeyBytes key{};
  WCHAR stored[128] = {};
  if (!RegReadValue(kMainSection, u"UpdatePublicKey", stored, sizeof(stored) - sizeof(WCHAR))) return key;
  const std::string text = TRANS_CODE::WstringToCodePageString(stored, CP_UTF8, false);
  // Decoded into an array of its own, so a text that fails halfway leaves no partial key in the
  // result.
  UpdateKeyBytes decoded{};
  return DecodeBase64(text, decoded.data(), decoded.size()) ? decoded : key;
}

bool UpdateReplySigned(std::string_view reply, const UpdateKeyBytes& key) {
  const std::size_t status_end = reply.find('\n');
  if (status_end == std::string_view::npos || !ManifestSodiumReady()) return false;
  const std::string_view body = reply.substr(status_end + 1);
  std::string_view rest = body;
  while (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);  // the last line's end
  const std::size_t last_start = rest.rfind('\n') == std::string_view::npos ? 0 : rest.rfind('\n') + 1;
  const std::string_view last = rest.substr(last_start);
  if (!StartsWithCaseless(last, kSignatureKey)) return false;
  std::uint8_t signature[crypto_sign_BYTES];
  if (!DecodeBase64(last.substr(kSignatureKey.size()), signature, sizeof signature)) return false;
  // The signed text runs up to the signature line and includes the line end before it. For a body
  // of "a=1\nb=2\nsignature=...\n", last_start is 8 and "a=1\nb=2\n" is verified.
  const std::string_view signed_part = body.substr(0, last_start);
  return crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(signed_part.data()),
                                     signed_part.size(), key.data()) == 0;
}

std::string UpdateFileName(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  url.remove_prefix(scheme + 3);
  // The query goes before the last "/" is sought, since it may hold one: "host/dir/a.bin?v=1/2"
  // gives "a.bin". An address ending in "/" gives an empty name, which PlainFileName refuses.
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t path = url.find('/');
  if (path == std::string_view::npos) return {};
  return std::string(url.substr(url.rfind('/') + 1));
}

bool PlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

bool ParseFileDigest(std::string_view text, FileDigest& digest) {
  // Two hex digits make a byte, the high one first: "1f" is 1 * 16 + 15 = 31. After a failure the
  // digest may be partly written, so only the returned value counts.
  if (text.size() != digest.size() * 2) return false;
  for (std::size_t i = 0; i < digest.size(); ++i) {
    const int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

std::vector<UpdateFile> UpdateFiles(const UpdateValues& values) {
  std::vector<UpdateFile> files;
  for (auto [at, end] = values.equal_range(kUpdateFile); at != end; ++at)
    files.push_back({at->second, UpdateFileName(at->second), {}, false});
  std::size_t index = 0;
  // The first digest belongs to the first file, the second to the second. A file without a partner
  // keeps has_digest false; surplus digests are dropped here.
  for (auto [at, end] = values.equal_range(kUpdateDigest); at != end && index < files.size(); ++at, ++index)
    files[index].has_digest = ParseFileDigest(at->second, files[index].digest);
  return files;
}

std::string UpdateInstallerName(const UpdateValues& values) {
  const std::string exec = FirstUpdateValue(values, kUpdateExec);
  // Tested on the whole value, before the folders are cut off: "x/../setup" is refused although
  // its last part is a plain name.
  if (HasDotPart(exec)) return {};
  const std::size_t folders = exec.find_last_of("/\\");
  const std::string name = folders == std::string::npos ? exec : exec.substr(folders + 1);
  if (!PlainFileName(name)) return {};
  // The name must be that of a listed file, because the digest checked before the start comes from
  // that list.
  for (const UpdateFile& file : UpdateFiles(values))
    if (file.name == name) return name;
  return {};
}

bool UpdateManifestUsable(const UpdateValues& values) {
  const std::vector<UpdateFile> files = UpdateFiles(values);
  // Needed because UpdateFiles passes over surplus digests without a sign.
  if (values.count(kUpdateDigest) != files.size()) return false;
  for (const UpdateFile& file : files)
    if (!file.has_digest || !PlainFileName(file.name) || !platform::WebAddressAllowed(file.url.c_str())) return false;
  // Also refuses a release that lists no files: the loop has nothing to reject then, but no
  // installer name can match.
  return !UpdateInstallerName(values).empty();
}

bool DigestOfFile(const std::u16string& path, FileDigest& digest) {
  if (!ManifestSodiumReady()) return false;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<std::uint8_t> chunk(kReadChunk);
  DWORD read = 0;
  bool ok = true;
  // A successful read of 0 bytes is the end of the file, while a failed read ends the loop with ok
  // false. The digest is written in both cases and is valid only when the function returns true.
  while ((ok = ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr) != FALSE) && read > 0)
    crypto_hash_sha256_update(&state, chunk.data(), read);
  CloseHandle(file);
  crypto_hash_sha256_final(&state, digest.data());
  return ok;
}

}  // namespace tovrane::shell
