// The update server's reply: a status token (101: a newer release exists), then lines of a key,
// "=" and a value. Keys are matched without regard to case as the start of a line, in the
// order of their table; other lines are ignored. The recognised lines of the last check wait in
// UpdateReplyValues for the download.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// The keys in the order they are matched.
enum UpdateKey : int {
  kUpdateName = 0,
  kUpdateMajor = 1,
  kUpdateMinor = 2,
  kUpdateRevision = 3,
  kUpdateFile = 4,       // the address of one file to download, in the order of download
  kUpdateExec = 5,       // the file to start afterwards (its file-name part)
  kUpdateDigest = 6,     // "sha256": the SHA-256 of the file of the same position, 64 hex digits
  kUpdateSignature = 7,  // the signature of the lines before it (Base64)
};

// Recognised lines by key, the lines of one key in the order of the reply.
using UpdateValues = std::multimap<int, std::string>;
// The values of the last check (written by the check, emptied by the download's end and by
// every check). The check and the download never run at once.
UpdateValues& UpdateReplyValues();

// The decimal status at the start of the reply (to the first space, CR or LF); -1 when it is
// none.
int UpdateStatus(std::string_view reply);
// Adds the recognised lines after the status line (separated by LF; a CR before it stays part
// of the value) to values.
void ParseUpdateReply(std::string_view reply, UpdateValues& values);
// The first value of a key, or empty.
std::string FirstUpdateValue(const UpdateValues& values, UpdateKey key);

// The release the messages name: the first "name" (in the system's code page), the last
// "major", "minor" and "revision" (decimal, their low 16 bits; missing: 0), and the revision's
// letter (a space for 0, else 'a' for 1, 'b' for 2 ...).
struct UpdateRelease {
  std::u16string name;
  int major = 0, minor = 0, revision = 0;
  char16_t letter = u' ';
};
UpdateRelease ReadUpdateRelease(const UpdateValues& values);

}  // namespace tovrane::shell
