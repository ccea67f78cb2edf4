// The update check: the update server asked whether a newer release exists, its signed answer
// checked, the player asked, the release's files downloaded by dialog 147 into the update
// folder, and its installer started once every file matched its digest. Modal on the caller's
// thread; one check at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

class HttpClient;

namespace tovrane::shell {

// The most reply bytes the check reads.
inline constexpr std::size_t kUpdateReplyBytes = 2084;

// Asks the update server (root + "?" + the server query without account) through the client:
// true exactly when it answers status 101. Without a root handle or an update root nothing is
// asked; a failure to connect or read logs "Connect failed(%d) : %s". The reply stays in
// LastUpdateReply until this thread's next check.
bool CheckUpdateOnServer(HttpClient& client);
// This thread's last reply (at most kUpdateReplyBytes bytes).
std::string_view LastUpdateReply();

// 1 when an update was accepted, downloaded whole with every digest matching, and its
// installer started (the caller ends the program); 0 otherwise. owner may be null. A release
// is offered only when its reply is signed (status line included) and its version is higher
// than the running program's.
int RunUpdateCheck(HWND owner);
// The scripts' CheckUpdate: whether the update server reports a newer release, signed as the
// check wants it.
bool CheckUpdateForScript();

// The update folder: "zerin_1" in the system's temporary folder (no separator at the end).
std::u16string UpdateFolder();
// Deletes the files (not the folders) of the update folder; errors are ignored.
void ClearUpdateFolder();

namespace test {
// How many update checks ran in this process.
int UpdateChecksRun();
}  // namespace test

}  // namespace tovrane::shell
