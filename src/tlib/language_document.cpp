// Reading language documents: one strict CBOR item per file, failures turned into one
// message by the error-to-text convention, and the scan of every "lang_*.bin".
#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/codepage.h"
#include "tlib/language_errors.h"
#include "tlib/localize.h"
#include "tlib/trans_code.h"
#include "tlib/trans_code_errors.h"

namespace INTERNATIONAL {
namespace {

// Reads language documents from disk and reports failure as text instead of throwing.
// ReadDocumentFile loads the whole file, parses it as CBOR, and on an exception asks
// MessageOfCurrentException for a line to return in place of the document. System codes get their
// wording from the fixed table behind FormatErrorText. ScanLanguageDocuments runs the same reader
// over the matching files of a folder and keeps either the settings object or a message for each.
std::string ToUtf8(const std::u16string& text) {
  std::u8string out;
  TRANS_CODE::StringWriter<char8_t> writer(&out);
  TRANS_CODE::WideToUtf8Writer({text.c_str(), static_cast<int>(text.size()), 0}, writer);
  return std::string(out.begin(), out.end());
}

// Passing char8_t makes the path constructor read the bytes as UTF-8, where plain char would be
// taken in the native narrow encoding.
std::filesystem::path PathOf(const std::u16string& text) {
  const std::string utf8 = ToUtf8(text);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Comparison with std::errc goes through the portable conditions, so it doesn't depend on the
// platform's own error numbers. A code not listed becomes a read fault.
DWORD Win32ErrorOf(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return ERROR_FILE_NOT_FOUND;
  if (error == std::errc::permission_denied) return ERROR_ACCESS_DENIED;
  if (error == std::errc::is_a_directory) return ERROR_ACCESS_DENIED;
  if (error == std::errc::not_a_directory) return ERROR_PATH_NOT_FOUND;
  return ERROR_READ_FAULT;
}

}  // namespace

// Rethrows the exception being handled, so it must be called inside a catch block.
// std::system_error derives from std::exception and must be caught first to get the wording of its
// code. A success code, a null message or an unknown type leaves the text empty and ends as the
// E_FAIL text.
std::string MessageOfCurrentException() {
  std::string text;
  try {
    throw;
  } catch (const std::system_error& e) {
    text = FormatErrorText(TRANS_CODE::CurrentExceptionHResult());
    if (text.empty()) text = e.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (HRESULT hr) {
    if (FAILED(hr)) text = FormatErrorText(hr);
  } catch (const Win32Error& e) {
    if (e.code != 0) text = FormatErrorText(HRESULT_FROM_WIN32(e.code));
  } catch (const char* message) {
    if (message != nullptr) text = message;
  } catch (...) {
  }
  return text.empty() ? FormatErrorText(E_FAIL) : text;
}

namespace {

std::vector<std::uint8_t> ReadWholeFile(const std::u16string& path) {
  if (path.empty()) throw HRESULT{E_INVALIDARG};
  const std::filesystem::path file = PathOf(path);
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  // A failed status call counts as missing; the parent folder then decides between path not found
  // and file not found.
  if (error || !std::filesystem::exists(status)) {
    const bool folder_missing = !std::filesystem::exists(file.parent_path(), error);
    throw Win32Error{folder_missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND};
  }
  if (std::filesystem::is_directory(status)) throw Win32Error{ERROR_ACCESS_DENIED};
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw Win32Error{Win32ErrorOf(error)};
  // Refused before the buffer is allocated: 4294967294 bytes is the largest size accepted.
  if (size >= 0xFFFFFFFFull) throw std::runtime_error("File size is too large.");
  std::ifstream input(file, std::ios::binary);
  if (!input) throw Win32Error{ERROR_ACCESS_DENIED};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  input.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  // A file that shrank after its size was taken ends here instead of passing on zero bytes at the
  // tail.
  if (static_cast<std::uintmax_t>(input.gcount()) != size) throw std::runtime_error("The file could not be read to the end.");
  return bytes;
}

bool MatchesDocumentPattern(const std::string& name) {
  // Nine is the length of "lang_" plus ".bin", so the two can't overlap and the size minus 4 can't
  // wrap; lang_.bin itself matches. Case is folded for ASCII letters alone, so LANG_EN.BIN matches
  // too.
  if (name.size() < 9) return false;
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower.rfind("lang_", 0) == 0 && lower.compare(lower.size() - 4, 4, ".bin") == 0;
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

// A code outside the table still gets a word, Error or Success by its sign, so the result is never
// empty.
std::string FormatErrorText(HRESULT code) {
  for (const SystemMessage& message : kSystemMessages)
    if (message.code == code) return message.text;
  return code < 0 ? "Error" : "Success";
}

std::variant<nlohmann::json, std::string> ReadDocumentFile(const std::u16string& path) {
  try {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    // Strict parsing rejects bytes left over after the first item, and a tagged item is an error
    // too.
    return nlohmann::json::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/true,
                                     nlohmann::json::cbor_tag_handler_t::error);
  } catch (...) {
    return MessageOfCurrentException();
  }
}

// Returns at least one record: a folder that can't be listed or has no match gives one named
// lang_*.bin with the reason. A document that can't be read doesn't stop the scan; its record
// carries the message.
std::vector<LanguageDocument> ScanLanguageDocuments(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  if (error) {
    return {{u"lang_*.bin", std::nullopt, FormatErrorText(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))}};
  }
  for (const auto& entry : listing) {
    const std::u8string name = entry.path().filename().u8string();
    const std::string narrow(name.begin(), name.end());
    std::error_code kind_error;
    // If the type can't be determined the entry is kept, and the attempt to read it decides.
    if (MatchesDocumentPattern(narrow) && !entry.is_directory(kind_error)) names.push_back(narrow);
  }
  if (names.empty()) return {{u"lang_*.bin", std::nullopt, FormatErrorText(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND))}};
  // Directory order is unspecified; sorting gives the caller a steady one.
  std::sort(names.begin(), names.end());
  std::vector<LanguageDocument> documents;
  for (const std::string& name : names) {
    LanguageDocument document{TRANS_CODE::Utf8StringToWstring(name), std::nullopt, {}};
    const std::u8string full = (folder / std::filesystem::path(std::u8string(name.begin(), name.end()))).u8string();
    auto read = ReadDocumentFile(TRANS_CODE::Utf8StringToWstring(std::string(full.begin(), full.end())));
    if (auto* message = std::get_if<std::string>(&read)) {
      document.message = *message;
    } else {
      const nlohmann::json& root = std::get<nlohmann::json>(read);
      const auto settings = root.is_object() ? root.find("settings") : root.end();
      // A root that isn't an object and an object without the member share one message.
      if (!root.is_object() || settings == root.end()) document.message = "Language settings not found.";
      else if (!settings->is_object()) document.message = "Language setting is not object.";
      else document.settings = *settings;
    }
    documents.push_back(std::move(document));
  }
  return documents;
}

}  // namespace INTERNATIONAL
