// The update download's worker: a size pass over the release's files, then each file fetched into
// the update folder with its SHA-256 taken on the way and compared at its end. It reaches the
// dialog only through the link's posted messages.
#include <sodium.h>

#include <algorithm>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/files/private_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/format.h"
#include "shell/dialogs/update_download_dialog.h"
#include "shell/web/update_check.h"
#include "shell/web/update_manifest.h"
#include "shell/web/update_reply.h"
#include "shell/web/web_query.h"
#include "tlib/files/cfile.h"
#include "tlib/language/text_table.h"
#include "tlib/net/http_client.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

enum : std::uint32_t { kDownloadFailed = 154, kCreateFailed = 155, kDownloadingFile = 156 };
constexpr int kThreadComplete = 1, kThreadFailed = 3;
constexpr DWORD kPauseAfterOpen = 100;
constexpr DWORD kPauseBeforeEnd = 1000;
constexpr DWORD kTextInterval = 100;
// The read buffer when the server has nothing ready at first.
constexpr std::size_t kFirstBufferBytes = 64 * 1024;
constexpr DWORD kLengthTextBytes = 128;

struct Download {
  Download(HWND window, UpdateDownloadLink& shared) : dialog(window), link(shared) {}
  HWND dialog;
  UpdateDownloadLink& link;
  HttpClient client;
  std::vector<UpdateFile> files;
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0, received = 0;
  std::vector<std::uint8_t> buffer;  // grows to what a file's server has ready, never shrinks
  std::u16string error;              // the error ending's text
};

std::u16string Wide(const std::string& text) { return TRANS_CODE::Utf8StringToWstring(text); }

// The error ending: the text formatted and logged, kept for the dialog's box. A download the
// player stopped ends without one.
bool Fail(Download& download, std::uint32_t text, const std::u16string& argument) {
  if (download.link.cancelled()) return false;
  download.error = platform::Format(GetLocalizedFormatAt(SystemTexts(), text, "W"), argument.c_str());
  LogPrintfW(u"%s", download.error.c_str());
  return false;
}

// The reply's Content-Length as a decimal number.
bool ContentLength(HttpClient& client, std::uint64_t& size) {
  char text[kLengthTextBytes] = {};
  DWORD length = sizeof(text) - 1;
  if (!HttpQueryInfoA(client.request(), HTTP_QUERY_CONTENT_LENGTH, text, &length, nullptr)) return false;
  const std::string_view digits(text, std::min<DWORD>(length, sizeof(text) - 1));
  if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  size = 0;
  for (const char c : digits) size = size * 10 + static_cast<std::uint64_t>(c - '0');
  return true;
}

// The size pass: every file asked once for its length, in order.
bool MeasureFiles(Download& download) {
  for (const UpdateFile& file : download.files) {
    if (download.link.cancelled()) return false;
    std::uint64_t size = 0;
    if (!download.client.OpenUrl(file.url.c_str()) || !ContentLength(download.client, size)) {
      LogPrintfA("Connect failed(%d) : %s", static_cast<int>(GetLastError()), MaskAccount(file.url).c_str());
      return false;
    }
    download.sizes.push_back(size);
    download.total = download.total + size < download.total ? UINT64_MAX : download.total + size;
  }
  return true;
}

int Permille(const Download& download) {
  if (download.total == 0) return 0;
  const auto share = static_cast<unsigned __int128>(download.received) * 1000 / download.total;
  return static_cast<int>(std::min<unsigned __int128>(share, 1000));
}

std::u16string ProgressText(const Download& download, std::size_t index, std::uint64_t here) {
  const int permille = Permille(download);
  const std::u16string received = Wide(format_byte_size_unsigned(here));
  const std::u16string size = Wide(format_byte_size_unsigned(download.sizes[index]));
  return platform::Format(GetLocalizedFormatAt(SystemTexts(), kDownloadingFile, "WWWii"),
                          Wide(download.files[index].name).c_str(), received.c_str(), size.c_str(), permille / 10,
                          permille % 10);
}

// Sizes the read buffer from what the server has ready once the file's address is open.
void SizeBuffer(Download& download) {
  Sleep(kPauseAfterOpen);
  DWORD available = 0;
  download.client.ReadResponse(nullptr, 0, &available, false);
  const std::size_t wanted = available > 0 ? available : kFirstBufferBytes;
  if (wanted > download.buffer.size()) download.buffer.resize(wanted);
}

// One file into the update folder; false on an error ending or the player's cancel.
bool FetchFile(Download& download, std::size_t index) {
  const UpdateFile& file = download.files[index];
  const std::u16string folder = UpdateFolder();
  const std::u16string path = folder + u'\\' + Wide(file.name);
  _CFile out;
  if (!platform::EnsurePrivateFolder(folder) ||
      !out.open(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY))
    return Fail(download, kCreateFailed, platform::DisplayPath(path));
  if (!download.client.OpenUrl(file.url.c_str())) return Fail(download, kDownloadFailed, Wide(file.url));
  SizeBuffer(download);
  crypto_hash_sha256_state digest;
  crypto_hash_sha256_init(&digest);
  std::uint64_t here = 0;
  DWORD shown_at = timeGetTime();
  for (bool brought = true; !download.link.cancelled();) {
    if (const DWORD now = timeGetTime(); now - shown_at >= kTextInterval || !brought) {
      shown_at = now;
      download.link.show_text(download.dialog, ProgressText(download, index, here));
    }
    download.link.show_position(download.dialog, Permille(download));
    if (!brought) break;  // the file is complete
    DWORD read = 0;
    if (!download.client.ReadResponse(download.buffer.data(), static_cast<DWORD>(download.buffer.size()), &read, true))
      return Fail(download, kDownloadFailed, Wide(file.url));
    brought = read > 0;
    if (!brought) continue;
    DWORD written = 0;
    if (!out.write(download.buffer.data(), read, &written) || written != read)
      return Fail(download, kCreateFailed, platform::DisplayPath(path));
    crypto_hash_sha256_update(&digest, download.buffer.data(), read);
    here += read;
    download.received += read;
  }
  if (download.link.cancelled()) return false;
  if (!out.flush()) return Fail(download, kCreateFailed, platform::DisplayPath(path));
  out.close(false);
  FileDigest found{};
  crypto_hash_sha256_final(&digest, found.data());
  if (!file.has_digest || found != file.digest) return Fail(download, kDownloadFailed, Wide(file.url));
  return true;
}

int DownloadAll(Download& download) {
  if (download.files.empty() || !download.client.root() || !MeasureFiles(download)) return kThreadFailed;
  for (std::size_t index = 0; index < download.files.size(); ++index)
    if (download.link.cancelled() || !FetchFile(download, index)) return kThreadFailed;
  return kThreadComplete;
}

}  // namespace

void UpdateDownloadThread(HWND dialog, UpdateDownloadLink& link) {
  Download download(dialog, link);
  download.files = UpdateFiles(UpdateReplyValues());
  link.set_root(download.client.root());
  int result = DownloadAll(download);
  link.set_root(nullptr);
  download.client.Close();
  if (link.cancelled()) {
    ClearUpdateFolder();
    result = kThreadFailed;
    download.error.clear();
  } else if (result == kThreadComplete) {
    Sleep(kPauseBeforeEnd);
  }
  UpdateReplyValues().clear();
  link.finish(dialog, result, download.error);
}

}  // namespace tovrane::shell
