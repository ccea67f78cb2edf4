// Reading language documents: one strict CBOR item per file, failures turned into one
// message by the error-to-text convention, and the scan of every "lang_*.bin".
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files/files.h"
#include "tlib/language/language_errors.h"
#include "tlib/language/language_document.h"
#include "tlib/language/localize.h"
#include "tlib/text/bounded_json.h"
#include "tlib/text/trans_code_errors.h"

namespace INTERNATIONAL {

std::string MessageOfCurrentException() {
  std::string text;
  try {
    throw;
  } catch (const std::system_error&) {
    text = FormatErrorText(TRANS_CODE::CurrentExceptionHResult());
  } catch (const std::exception& e) {
    text = e.what();
  } catch (HRESULT hr) {
    if (FAILED(hr)) text = FormatErrorText(hr);
  } catch (long hr) {
    if (hr < 0) text = FormatErrorText(static_cast<HRESULT>(hr));
  } catch (const Win32Error& e) {
    if (e.code != 0) text = FormatErrorText(HRESULT_FROM_WIN32(e.code));
  } catch (const char* message) {
    if (message != nullptr) text = message;
  } catch (...) {
  }
  return text.empty() ? FormatErrorText(E_FAIL) : text;
}

namespace {

// Closes a kernel handle when the read is over, whichever way it ends.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

std::vector<std::uint8_t> ReadWholeFile(const std::u16string& path) {
  if (path.empty()) throw HRESULT{E_INVALIDARG};
  const HandleCloser file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) throw Win32Error{GetLastError()};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.handle, &size)) throw Win32Error{GetLastError()};
  if (size.QuadPart >= 0xFFFFFFFFll) throw std::runtime_error("File size is too large.");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!ReadFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
    throw Win32Error{GetLastError()};
  if (read < bytes.size()) throw std::runtime_error("The file could not be read to the end.");
  return bytes;
}

struct SystemMessage {
  HRESULT code;
  const char* text;
};

// English system texts of the codes these services report.
constexpr SystemMessage kSystemMessages[] = {
    {S_OK, "The operation completed successfully."},
    {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified."},
    {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified."},
    {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "Access is denied."},
    {HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY), "Not enough memory resources are available to process this command."},
    {E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation."},
    {HRESULT_FROM_WIN32(ERROR_READ_FAULT), "The system cannot read from the specified device."},
    {HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), "The process cannot access the file because it is being used by another process."},
    {HRESULT_FROM_WIN32(ERROR_HANDLE_EOF), "Reached the end of the file."},
    {E_INVALIDARG, "The parameter is incorrect."},
    {STRSAFE_E_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION), "No mapping for the Unicode character exists in the target multi-byte code page."},
    {E_FAIL, "Unspecified error"},
    {E_NOTIMPL, "Not implemented"},
    {E_BOUNDS, "The operation attempted to access data outside the valid range"},
};

}  // namespace

std::string FormatErrorText(HRESULT code) {
  for (const SystemMessage& message : kSystemMessages)
    if (message.code == code) return message.text;
  return code < 0 ? "Error" : "Success";
}

namespace {

// One strict CBOR item (trailing bytes and tags are errors), nested at most the JSON limit deep.
nlohmann::json DecodeDocument(const std::vector<std::uint8_t>& bytes) {
  return tovrane::text::parse_bounded_json(bytes, nlohmann::json::input_format_t::cbor);
}

}  // namespace

std::variant<nlohmann::json, std::string> ReadDocumentFile(const std::u16string& path) {
  try {
    return DecodeDocument(ReadWholeFile(path));
  } catch (...) {
    return MessageOfCurrentException();
  }
}

std::vector<LanguageDocument> ScanLanguageDocuments(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + u"lang_*.bin").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return {{u"lang_*.bin", std::nullopt, FormatErrorText(error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL)}};
  }
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.emplace_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::vector<LanguageDocument> documents;
  for (const std::u16string& name : names) {
    LanguageDocument document{name, std::nullopt, {}};
    auto read = ReadDocumentFile(folder + name);
    if (auto* message = std::get_if<std::string>(&read)) {
      document.message = *message;
    } else {
      const nlohmann::json& root = std::get<nlohmann::json>(read);
      const auto settings = root.is_object() ? root.find("settings") : root.end();
      if (!root.is_object() || settings == root.end()) document.message = "Language settings not found.";
      else if (!settings->is_object()) document.message = "Language setting is not object.";
      else document.settings = *settings;
    }
    documents.push_back(std::move(document));
  }
  return documents;
}

}  // namespace INTERNATIONAL
