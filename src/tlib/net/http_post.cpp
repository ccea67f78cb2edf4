// Posting a form: multipart with a random boundary when it has file fields (every part's
// length counted first, so the declared Content-Length is exact), URL-encoded otherwise.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/format.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/localized_path.h"
#include "tlib/net/http_client.h"
#include "tlib/net/url_encoding.h"
#include "tlib/sys/random.h"
#include "tlib/text/trans_code.h"

namespace {

// Sends a form as an HTTP POST over WinINet. PostForm opens the connection if there is none, opens
// the request, adds the fixed headers and then picks one of two bodies. A form with files goes to
// PostMultipart, which builds all part headers and texts first and streams them afterwards; any
// other form goes to PostUrlEncoded, which sends one short body in a single call. Both work on
// request_, which PostForm must have opened before. The first step that fails ends the post with
// FALSE, and nothing here closes the request.
constexpr DWORD kReplaceHeader = HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE;
constexpr const char* kRequestHeaders[] = {"Accept:*/*\r\n", "Accept-Language: ja-JP\r\n",
                                           "Connection: Keep-Alive\r\n", "Cache-Control: no-cache\r\n"};

bool AddHeader(HINTERNET request, const std::string& header) {
  return HttpAddRequestHeadersA(request, header.c_str(), static_cast<DWORD>(header.size()), kReplaceHeader) != 0;
}

// Sends the block in pieces of at most 1 GiB, because WinINet counts bytes in a DWORD while size
// can be wider. A piece written only in part counts as failure, since the declared Content-Length
// could no longer be met. Size 0 writes nothing and succeeds.
bool Write(HINTERNET request, const void* bytes, const std::size_t size) {
  const auto* at = static_cast<const BYTE*>(bytes);
  for (std::size_t left = size; left > 0;) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!InternetWriteFile(request, at, piece, &written) || written != piece) return false;
    at += piece;
    left -= piece;
  }
  return true;
}

bool Write(HINTERNET request, const std::string& text) { return Write(request, text.data(), text.size()); }

// The name a file part shows the server: the file's own name, never the folders it lies in.
std::string BaseName(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// A file in the system's code page, its language marker resolved, loaded whole.
bool WriteFileData(HINTERNET request, const std::string& path) {
  WCHAR* const wide = TRANS_CODE::NarrowToWideArray(path.c_str());
  if (!wide) return false;
  DWORD size = 0;
  // Two allocations with different owners' rules meet here: the wide path goes back with delete[]
  // once LoadFile has returned, the loaded data with LocalFree after it has been written.
  BYTE* const data = LoadFile(LocalizePath(wide, nullptr), &size, 0);
  delete[] wide;
  if (!data) return false;
  const bool written = Write(request, data, size);
  LocalFree(data);
  return written;
}

// A file part whose header is already formatted. The field pointer refers into the caller's form,
// so the form must not change until the post ends.
struct FilePart {
  std::string header;
  const HttpForm::FileField* field;
};

}  // namespace

BOOL HttpClient::PostForm(const char* const url, const HttpForm& form) {
  // A URL or an object name that does not fit the work text is not sent at all (cut, it
  // would ask another address).
  if (!url || std::strlen(url) >= kWorkTextSize) return FALSE;
  std::string object_name = url;
  // An open connection is reused and the given URL text itself becomes the object name. Only
  // without a connection is the URL split; the object name is then the path plus the extra info,
  // and its length is checked again.
  if (!connection_) {
    if (!CrackUrl(url) || !Connect(host_name_, port_, user_name_, password_)) return FALSE;
    object_name = std::string(url_path_) + extra_info_;
    if (object_name.size() >= kWorkTextSize) return FALSE;
  }
  if (!OpenPostRequest(object_name.c_str())) return FALSE;
  for (const char* header : kRequestHeaders) {
    if (!AddHeader(request_, header)) return FALSE;
  }
  return form.files.empty() ? PostUrlEncoded(form) : PostMultipart(form);
}

BOOL HttpClient::PostMultipart(const HttpForm& form) {
  // The three numbers are drawn into variables first and printed in reverse order, each padded to
  // at least four hex digits: r1 = 1, r2 = 2, r3 = 0x3abc end the boundary with "3abc00020001".
  const int r1 = crt_rand(), r2 = crt_rand(), r3 = crt_rand();
  const std::string boundary = platform::Format("---------------------------%04x%04x%04x", r3, r2, r1);
  if (!AddHeader(request_, platform::Format("Content-Type: multipart/form-data; boundary=%s\r\n", boundary.c_str()))) {
    return FALSE;
  }
  std::uint64_t total = 0;
  std::vector<FilePart> files;
  for (const HttpForm::FileField& field : form.files) {
    // The size alone decides between memory and disk. A part from memory has no file name, so the
    // low 32 bits of its address in hex stand in for one.
    const bool in_memory = field.size != 0;
    const std::string file_name =
        in_memory ? platform::Format("%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(field.data)))
                  : BaseName(field.path);
    std::uint64_t data_length = field.size;
    if (!in_memory) {
      FileInfo info;
      // A file that cannot be found stops the post here, before any byte of the body is sent. The
      // length found now must still hold when WriteFileData loads the file.
      if (!FindFileInfoA(field.path.c_str(), &info)) return FALSE;
      data_length = info.size;
    }
    std::string header = platform::Format(
        "--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n",
        boundary.c_str(), field.name.c_str(), file_name.c_str());
    // The 2 is the CR LF written after the data in the send loop below: a header of 150 bytes and
    // 1000 bytes of data add 1152. The text parts carry their CR LF inside the formatted text and
    // need no such extra.
    total += header.size() + data_length + 2;
    files.push_back({std::move(header), &field});
  }
  std::vector<std::string> texts;
  for (const HttpForm::TextField& field : form.texts) {
    texts.push_back(platform::Format("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n",
                                     boundary.c_str(), field.name.c_str(), field.value.c_str()));
    total += texts.back().size();
  }
  texts.push_back(platform::Format("--%s--\r\n", boundary.c_str()));
  total += texts.back().size();
  if (!AddHeader(request_, "Content-Length: " + std::to_string(total) + "\r\n")) return FALSE;

  // The body length is given by the header added above, so dwBufferTotal stays 0. The sends below
  // must follow the counted pieces exactly: files, then texts, then the closing boundary, which is
  // the last entry of texts.
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof(buffers);
  if (!HttpSendRequestExA(request_, &buffers, nullptr, 0, 0)) return FALSE;
  for (const FilePart& part : files) {
    const HttpForm::FileField& field = *part.field;
    if (!Write(request_, part.header)) return FALSE;
    if (field.size != 0 ? !Write(request_, field.data, field.size) : !WriteFileData(request_, field.path)) return FALSE;
    if (!Write(request_, std::string("\r\n"))) return FALSE;
  }
  for (const std::string& text : texts) {
    if (!Write(request_, text)) return FALSE;
  }
  return HttpEndRequestA(request_, nullptr, 0, 0);
}

BOOL HttpClient::PostUrlEncoded(const HttpForm& form) {
  std::string body;
  for (const HttpForm::TextField& field : form.texts) {
    // Even a field with empty name and value leaves "=" in the body, so a non-empty body reliably
    // means that a field came before.
    if (!body.empty()) body += '&';
    body += UrlEncode(field.name.c_str());
    body += '=';
    body += UrlEncode(field.value.c_str());
    // Checked after each field: a body of 2084 characters or more is refused whole, not cut.
    if (body.size() >= kWorkTextSize) return FALSE;
  }
  static constexpr char kFormType[] = "Content-Type: application/x-www-form-urlencoded\r\n";
  return HttpSendRequestA(request_, kFormType, static_cast<DWORD>(std::strlen(kFormType)), body.data(),
                          static_cast<DWORD>(body.size()));
}
