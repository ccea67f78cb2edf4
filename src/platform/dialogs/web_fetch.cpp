// Reading the web control's pages: local files within the page reader's limits, and online
// pages through the layer's HTTP calls on a thread of their own.
#include "platform/dialogs/web_fetch.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <utility>

#include <litehtml/url.h>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

namespace platform::dialogs {
namespace {

constexpr char kFileScheme[] = "file://";

int HexValue(const char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A % counts only with two hex digits after it: "%20" gives 2 * 16 + 0 = 32, a space. Anything
// else, such as "%2G" or a % at the end, is copied unchanged.
std::string PercentDecoded(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      plain += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

bool StartsWithFolded(const std::string& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool WebAddressText(const std::string& address) {
  return StartsWithFolded(address, "http://") || StartsWithFolded(address, "https://");
}

// A local file named by a file address, when it is no larger than the limit.
std::optional<std::string> ReadLocalFile(const std::string& address, const std::size_t limit) {
  if (!StartsWithFolded(address, kFileScheme)) return std::nullopt;
  const std::string path = PercentDecoded(litehtml::url(address).path());
  struct stat info{};
  if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(info.st_size) > limit) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The size is checked again because the file may have grown since stat.
  if (bytes.size() > limit) return std::nullopt;
  return bytes;
}

}  // namespace

bool IsWebAddress(const std::u16string& address) { return WebAddressText(Utf16ToUtf8(address)); }

std::string LocalPageAddress(const std::u16string& address) {
  std::string path = Utf16ToUtf8(address.substr(0, address.find_first_of(u"?#")));
  // Only a file address is decoded; in a plain path a % is part of the name. The query and
  // fragment were already cut off above.
  if (StartsWithFolded(path, kFileScheme)) path = PercentDecoded(litehtml::url(path).path());
  const std::string host = HostPath(path.c_str());
  // Characters a URL gives a meaning of its own are escaped; others stay as they are.
  std::string escaped = kFileScheme;
  // Escaping lets ReadLocalPage decode the address back to the same path: a file named "50%.htm"
  // becomes "50%25.htm" and decodes to "50%.htm" again.
  for (const char c : host) {
    if (c == '%' || c == '?' || c == '#' || c == ' ') {
      constexpr char kHex[] = "0123456789ABCDEF";
      escaped += '%';
      escaped += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      escaped += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

PageReading ReadLocalPage(const std::u16string& address) {
  const std::string file = LocalPageAddress(address);
  PageReading reading;
  struct stat info{};
  const std::string path = PercentDecoded(litehtml::url(file).path());
  // Only a path with no regular file behind it counts as missing. A file that is too large or
  // cannot be opened returns below with no page and the flag untouched.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    reading.missing = true;
    return reading;
  }
  const std::optional<std::string> text = ReadLocalFile(file, kHtmlPageBytes);
  if (!text) return reading;
  reading.page = HtmlPage::Read(*text, file, ReadLocalFile);
  return reading;
}

// ---- Online pages -----------------------------------------------------------------------------

WebPageFetch::WebPageFetch(std::string address, const HWND window, const UINT ready_message, const WPARAM tag) {
  // Opened before the thread starts, since Run uses it at once. If it is null, Get returns nothing
  // and Run still posts its message, so the control does not stay busy.
  root_ = InternetOpenA("zerin", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  thread_ = std::thread(&WebPageFetch::Run, this, std::move(address), window, ready_message, tag);
}

WebPageFetch::~WebPageFetch() {
  CloseRoot();  // aborts the transfer that runs; the page then ends soon
  if (thread_.joinable()) thread_.join();
}

// Called by the thread when it ends and by the destructor, perhaps at the same time. The exchange
// under the lock lets just one of them get the handle, so it is closed once.
void WebPageFetch::CloseRoot() {
  HINTERNET root = nullptr;
  {
    const std::lock_guard lock(mutex_);
    root = std::exchange(root_, nullptr);
  }
  if (root) InternetCloseHandle(root);
}

PageReading WebPageFetch::Take() {
  // The join makes the thread's writes to reading_ visible here. The reading is moved out, so it
  // can be taken once.
  if (thread_.joinable()) thread_.join();
  return std::move(reading_);
}

std::optional<std::string> WebPageFetch::Get(const std::string& address, const std::size_t limit) {
  if (!WebAddressText(address)) return std::nullopt;
  HINTERNET root = nullptr;
  {
    const std::lock_guard lock(mutex_);
    root = root_;
  }
  if (!root) return std::nullopt;
  const HINTERNET request =
      InternetOpenUrlA(root, address.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  if (!request) return std::nullopt;
  DWORD status = 0, size = sizeof status;
  std::optional<std::string> body;
  if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
      status == 200) {
    // Only status 200 gives a body, empty if the reply is. A reply of exactly the limit is still
    // accepted; one byte more discards it all.
    body.emplace();
    char buffer[16384];
    for (;;) {
      DWORD read = 0;
      // A failed read (an aborted or timed-out transfer) or a reply past the limit is no page.
      if (!InternetReadFile(request, buffer, sizeof buffer, &read) || body->size() + read > limit) {
        body.reset();
        break;
      }
      if (read == 0) break;
      body->append(buffer, read);
    }
  }
  InternetCloseHandle(request);
  return body;
}

void WebPageFetch::Run(const std::string address, const HWND window, const UINT ready_message, const WPARAM tag) {
  const std::optional<std::string> text = Get(address, kHtmlPageBytes);
  if (text)
    reading_.page = HtmlPage::Read(*text, address, [this](const std::string& resource, std::size_t limit) {
      return Get(resource, limit);
    });
  CloseRoot();
  // Posted last, once reading_ is complete, so the join in Take has next to nothing left to wait
  // for.
  PostMessageW(window, ready_message, tag, 0);
}

}  // namespace platform::dialogs
