// Reading the update server's reply.
#include "shell/web/update_reply.h"

#include <array>

#include "platform/kernel/codepage.h"
#include "tlib/files/file_names.h"

namespace tovrane::shell {
namespace {

// Turns the reply text into a multimap of recognised lines and reads the release back out of it.
// ParseUpdateReply stores a line under its key's index in this table, so the table must keep the
// order of the UpdateKey numbers. UpdateStatus reads the status token separately, and
// ParseUpdateReply skips that line without judging it.
constexpr std::array<std::string_view, 8> kKeys{"name", "major", "minor", "revision",
                                                "file", "exec",  "sha256", "signature"};

bool ReplyStartsWithCaseless(std::string_view line, std::string_view key) {
  if (line.size() < key.size()) return false;
  // Letters of the line alone are folded, so the keys in the table must be lower case to match.
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char c = line[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != key[i]) return false;
  }
  return true;
}

// A number's low 16 bits, from its leading sign and digits (no digits: 0).
int Low16Bits(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
  unsigned value = 0;
  // Masking after each digit keeps the value below 65536, so a long number cannot overflow:
  // "65537" gives 1. A trailing CR ends the digits.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = (value * 10 + (text[at] - '0')) & 0xFFFF;
  // A negative number wraps as 16 bits do: "-1" gives 0x10000 - 1 = 65535, and "-0" is masked back
  // to 0.
  return static_cast<int>((negative ? 0x10000 - value : value) & 0xFFFF);
}

std::string LastUpdateValue(const UpdateValues& values, UpdateKey key) {
  const auto [first, end] = values.equal_range(key);
  // The multimap adds equal keys at the end of their range, so the element before its end is the
  // reply's last line.
  return first == end ? std::string() : std::prev(end)->second;
}

}  // namespace

UpdateValues& UpdateReplyValues() {
  static UpdateValues values;
  return values;
}

int UpdateStatus(std::string_view reply) {
  const std::string_view token = reply.substr(0, reply.find_first_of(" \r\n"));
  // Nine digits fit an int; a tenth could overflow it below.
  if (token.empty() || token.size() > 9) return -1;
  int value = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

void ParseUpdateReply(std::string_view reply, UpdateValues& values) {
  const std::size_t status_end = reply.find('\n');
  if (status_end == std::string_view::npos) return;
  reply.remove_prefix(status_end + 1);
  while (!reply.empty()) {
    const std::size_t end = reply.find('\n');
    const std::string_view line = reply.substr(0, end);
    // A last line without LF takes the whole rest, which ends the loop.
    reply.remove_prefix(end == std::string_view::npos ? reply.size() : end + 1);
    for (std::size_t key = 0; key < kKeys.size(); ++key) {
      if (!ReplyStartsWithCaseless(line, kKeys[key])) continue;
      // "names=x" starts with "name" but has no "=" right after it, so it is dropped.
      if (line.size() > kKeys[key].size() && line[kKeys[key].size()] == '=')
        values.emplace(static_cast<int>(key), std::string(line.substr(kKeys[key].size() + 1)));
      break;  // the first key of the table that starts the line decides
    }
  }
}

std::string FirstUpdateValue(const UpdateValues& values, UpdateKey key) {
  const auto found = values.find(key);
  return found == values.end() ? std::string() : found->second;
}

UpdateRelease ReadUpdateRelease(const UpdateValues& values) {
  UpdateRelease release;
  release.name = MultiByteToWideAlloc(CP_THREAD_ACP, FirstUpdateValue(values, kUpdateName).c_str());
  release.major = Low16Bits(LastUpdateValue(values, kUpdateMajor));
  release.minor = Low16Bits(LastUpdateValue(values, kUpdateMinor));
  release.revision = Low16Bits(LastUpdateValue(values, kUpdateRevision));
  release.letter = release.revision == 0 ? u' ' : static_cast<char16_t>(0x60 + release.revision);
  return release;
}

}  // namespace tovrane::shell
