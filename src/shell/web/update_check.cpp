// The update check and the start of the installer.
#include "shell/web/update_check.h"

#include <array>
#include <vector>

#include "device/d3d/shell_globals.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/private_file.h"
#include "platform/kernel/format.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/dialogs/update_download_dialog.h"
#include "shell/web/server_roots.h"
#include "shell/web/update_manifest.h"
#include "shell/web/update_reply.h"
#include "shell/web/web_query.h"
#include "tlib/files/file_names.h"
#include "tlib/language/text_table.h"
#include "tlib/net/http_client.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

// Takes an update from the question to the server up to the start of its installer. RunUpdateCheck
// empties the update folder, fetches the reply, fills the shared value table and tests signature
// and manifest; OfferRelease then asks the player and runs the download dialog, and StartInstaller
// launches the result. The reply sits in a buffer of the asking thread, so LastUpdateReply has to
// be called on that same thread. A release that is refused, by a test or by the player, leaves the
// value table empty.
enum : std::uint32_t {
  kUpdateFound = 150,
  kCheckUpdateSwitchHint = 151,
  kDownloadingCaption = 152,
  kCheckErrorCaption = 235,
  kCheckQuestionCaption = 237,
  kCheckInformationCaption = 238,
};

// The update folder's path is built in a buffer of the longest path the system takes.
constexpr std::size_t kPathUnits = 32768;

// Counts the runs of RunUpdateCheck; the scripts' check does not add to it.
int update_checks = 0;

// The reply buffer of this thread's check, terminated.
std::array<char, kUpdateReplyBytes + 1>& ReplyBuffer() {
  thread_local std::array<char, kUpdateReplyBytes + 1> buffer{};
  return buffer;
}

std::u16string ReleaseText(std::uint32_t text, const UpdateRelease& release) {
  // The "Wiii" has to match the arguments behind it in number and order: the wide name, then three
  // integers, which is why the letter is cast to int.
  return platform::Format(GetLocalizedFormatAt(SystemTexts(), text, "Wiii"), release.name.c_str(), release.major,
                          release.minor, static_cast<int>(release.letter));
}

// The installer, checked once more against its digest right before it is made executable, starts
// from the update folder; a failure shows its path.
int StartInstaller(HWND owner, const std::string& name, const UpdateValues& values) {
  const std::u16string folder = UpdateFolder();
  const std::u16string path = folder + u'\\' + TRANS_CODE::Utf8StringToWstring(name);
  FileDigest expected{}, found{};
  for (const UpdateFile& file : UpdateFiles(values))
    if (file.name == name) expected = file.digest;
  // The order matters: the folder must pass first, then the file is hashed, and only a file whose
  // digest matches goes on to be made executable and started.
  const bool intact = platform::EnsurePrivateFolder(folder) && DigestOfFile(path, found) && found == expected;
  const HINSTANCE started = intact && platform::MakeExecutableForOwner(path.c_str())
                                ? ShellExecuteW(nullptr, u"open", path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL)
                                : nullptr;
  // ShellExecuteW reports success with a value above 32. The null pointer of a failed test counts
  // as 0 and so ends in the same error message.
  if (reinterpret_cast<ULONG_PTR>(started) <= 32) {
    MessageBoxW(owner, platform::DisplayPath(path).c_str(), SystemText(kCheckErrorCaption), MB_OK | MB_ICONERROR);
    return 0;
  }
  return 1;
}

// Asks the player about the release; on consent downloads it and starts its installer.
int OfferRelease(HWND owner, HttpClient& client, UpdateValues& values) {
  const UpdateRelease release = ReadUpdateRelease(values);
  const std::u16string question = ReleaseText(kUpdateFound, release);
  if (MessageBoxW(owner, question.c_str(), SystemText(kCheckQuestionCaption), MB_YESNO | MB_ICONQUESTION) != IDYES) {
    MessageBoxW(owner, SystemText(kCheckUpdateSwitchHint), SystemText(kCheckInformationCaption),
                MB_OK | MB_ICONINFORMATION);
    values.clear();
    return 0;
  }
  client.Close();
  // Worked out before the dialog runs, because the name is looked up in the value table.
  const std::string installer = UpdateInstallerName(values);
  const UpdateValues release_values = values;  // the download empties the table when it ends
  const std::u16string caption = ReleaseText(kDownloadingCaption, release);
  // The call returns only when the dialog has closed, so the caption's text outlives its use
  // there. Any result but IDOK, including a dialog that could not be created, starts nothing.
  const INT_PTR result = DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kUpdateDownloadDialogId),
                                         owner, UpdateDownloadDialogProc, reinterpret_cast<LPARAM>(caption.c_str()));
  return result == IDOK ? StartInstaller(owner, installer, release_values) : 0;
}

}  // namespace

bool CheckUpdateOnServer(HttpClient& client) {
  std::array<char, kUpdateReplyBytes + 1>& reply = ReplyBuffer();
  // Emptied first, so that an early return does not leave the previous check's reply to be read as
  // this one's.
  reply[0] = 0;
  const std::string root = UpdateServerRoot();
  if (!client.root() || root.empty()) return false;
  char query[kQueryBufferSize];
  if (!BuildServerQuery(query, false, QueryEncoding())) return false;
  const std::string url = root + "?" + query;
  if (url.size() >= kQueryBufferSize) return false;
  DWORD count = 0;
  if (!client.OpenUrl(url.c_str()) || !client.request() ||
      !client.ReadResponse(reply.data(), static_cast<DWORD>(kUpdateReplyBytes), &count, false)) {
    LogPrintfA("Connect failed(%d) : %s", static_cast<int>(GetLastError()), MaskAccount(root).c_str());
    reply[0] = 0;
    return false;
  }
  // At most kUpdateReplyBytes were read and the buffer has one byte more, so the terminator fits
  // even after a full read.
  reply[count] = 0;
  return UpdateStatus(LastUpdateReply()) == 101;
}

// The view ends at the first zero byte, so status, parsing and signature test all see the same
// text.
std::string_view LastUpdateReply() { return ReplyBuffer().data(); }

int RunUpdateCheck(HWND owner) {
  ++update_checks;
  // Files left by an earlier update are removed before anything new is asked for.
  ClearUpdateFolder();
  UpdateValues& values = UpdateReplyValues();
  values.clear();
  HttpClient client;
  if (!CheckUpdateOnServer(client)) return 0;
  // Parsing only fills the table; nothing here acts on the values until the signature and the
  // manifest have both passed.
  ParseUpdateReply(LastUpdateReply(), values);
  if (!UpdateReplySigned(LastUpdateReply(), UpdatePublicKey())) {
    LogPrintfA("error: update: the release's signature does not verify");
    values.clear();
    return 0;
  }
  if (!UpdateManifestUsable(values)) {
    LogPrintfA("error: update: the release names an unsafe file or lacks a digest");
    values.clear();
    return 0;
  }
  return OfferRelease(owner, client, values);
}

bool CheckUpdateForScript() {
  HttpClient client;
  const bool newer = CheckUpdateOnServer(client);
  client.Close();
  return newer;
}

std::u16string UpdateFolder() {
  std::vector<WCHAR> name(kPathUnits);
  if (FAILED(CreateUserFileNameTo(name.data(), name.size(), UserFileNames, 3, u"zerin_1", u""))) return {};
  // Cuts the path at its last separator, so callers add their own before a file name.
  PathRemoveFileSpecW(name.data());
  return name.data();
}

void ClearUpdateFolder() {
  const std::u16string folder = UpdateFolder();
  // This return is vital: with an empty folder the pattern below would be "\*", and the files in
  // the root of the current drive would be deleted.
  if (folder.empty()) return;
  // The names are collected first and deleted after the search is closed, so that the deletions do
  // not disturb the listing.
  std::vector<std::u16string> files;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + u"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + u'\\' + found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::u16string& file : files) DeleteFileW(file.c_str());
}

namespace test {
int UpdateChecksRun() { return update_checks; }
}  // namespace test

}  // namespace tovrane::shell
