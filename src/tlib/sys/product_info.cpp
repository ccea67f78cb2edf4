// Version and product texts over the language document, the version block and the built-in
// values, in that order of preference.
#include "tlib/sys/product_info.h"

#include <cstdarg>
#include <initializer_list>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kernel/format.h"
#include "platform/kernel/version_info.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace {

constexpr std::size_t kProductBufferUnits = 4096;
constexpr std::size_t kVersionBufferUnits = 32768;

// The program's version block, or an empty one when it has none.
std::vector<BYTE> ReadVersionBlock() {
  DWORD handle = 0;
  // A size of 0 means there is no version block; callers test for the empty vector before using
  // its data.
  const DWORD size = GetFileVersionInfoSizeW(GetModulePath(), &handle);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(GetModulePath(), handle, size, block.data())) return {};
  return block;
}

// Formats into a buffer of the given size, which must not be 0 as one unit goes to the terminator.
std::u16string FormatBounded(std::size_t units, const WCHAR* pattern, ...) {
  std::vector<WCHAR> buffer(units);
  va_list args;
  va_start(args, pattern);
  const int written = _vsnwprintf_s(buffer.data(), units, _TRUNCATE, pattern, args);
  va_end(args);
  // Truncation also returns a negative number, but the cut text is kept; only a negative result
  // with nothing written becomes an empty string.
  return written < 0 && buffer[0] == 0 ? std::u16string() : std::u16string(buffer.data());
}

}  // namespace

std::u16string QueryVersionString(const void* block, WORD language, WORD code_page, const WCHAR* name) {
  // Language 0x0409 with code page 1200 gives "\StringFileInfo\040904b0\" followed by the name.
  const std::u16string key = platform::Format(u"\\StringFileInfo\\%04x%04x\\%s", language, code_page, name);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block, key.c_str(), &value, &length) || value == nullptr) return {};
  // The value points into the block, so it is copied. The reported length includes the terminator,
  // which is trimmed to let callers test for empty and join texts.
  std::u16string text(static_cast<const WCHAR*>(value), length);
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

// Tries the interface language, then language 0, both with code page 1200, and last each pair the
// block's translation table lists. The language is fixed at the first call.
std::u16string FindVersionString(const void* block, const WCHAR* name) {
  static const WORD language = get_localize_info().langid;
  for (const WORD first : {language, WORD{0}}) {
    std::u16string text = QueryVersionString(block, first, 1200, name);
    if (!text.empty()) return text;
  }
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block, u"\\VarFileInfo\\Translation", &value, &length) || value == nullptr) return {};
  const WORD* pairs = static_cast<const WORD*>(value);
  // The length is in bytes and a pair takes two words: 8 bytes give 4 words and the pairs at 0 and
  // 2. The i + 1 test skips an unpaired last word.
  for (UINT i = 0; i + 1 < length / sizeof(WORD); i += 2) {
    std::u16string text = QueryVersionString(block, pairs[i], pairs[i + 1], name);
    if (!text.empty()) return text;
  }
  return {};
}

std::u16string ReadVersionString(const WCHAR* name) {
  const std::vector<BYTE> block = ReadVersionBlock();
  return block.empty() ? std::u16string() : FindVersionString(block.data(), name);
}

// A missing document, a missing key and a value of the wrong type all give an empty text, which
// callers take as the sign to try the next source.
std::u16string ReadProductString(const char* key) {
  const nlohmann::json* document = GetUIDocument();
  if (document == nullptr) return {};
  const auto product = document->find("product");
  if (product == document->end() || !product->is_object()) return {};
  const auto value = product->find(key);
  if (value == product->end() || !value->is_string()) return {};
  return TRANS_CODE::Utf8StringToWstring(value->get<std::string>());
}

std::u16string BuildProductTitle() {
  std::u16string title = ReadProductString("title");
  if (title.empty()) title = ReadVersionString(u"ProductName");
  if (title.empty()) title = GetProgramName();
  return title;
}

std::u16string BuildProductBrand() {
  std::u16string brand = ReadProductString("brand");
  if (brand.empty()) brand = ReadVersionString(u"CompanyName");
  if (brand.empty()) brand = MakerFolder;
  return brand;
}

std::u16string BuildProductInfoString() {
  const nlohmann::json* document = GetUIDocument();
  const auto product = document ? document->find("product") : nlohmann::json::const_iterator{};
  // The null test must come first, since without a document the iterator belongs to no container
  // and may not be compared. Once a product object exists, the version block's file description is
  // not used, though the title may still come from that block.
  if (document != nullptr && product != document->end() && product->is_object()) {
    const std::u16string edition = ReadProductString("edition");
    const std::u16string title = BuildProductTitle();
    return edition.empty() ? title : title + u" " + edition;
  }
  std::u16string name = ReadVersionString(u"FileDescription");
  if (name.empty()) name = GetProgramName();
  const WCHAR* suffix = GetLocalizedTextAt(SystemTexts(), 148);
  if (*suffix == 0) return name;
  return FormatBounded(kProductBufferUnits, u"%s %s", name.c_str(), suffix);
}

const std::u16string& GetProductTitle() {
  static const std::u16string title = BuildProductTitle();
  return title;
}

const std::u16string& GetProductBrand() {
  static const std::u16string brand = BuildProductBrand();
  return brand;
}

const std::u16string& GetProductInfoString() {
  static const std::u16string info = BuildProductInfoString();
  return info;
}

const std::u16string& GetVersionSuffix() {
  static const std::u16string suffix = ReadVersionString(u"VersionSuffix");
  return suffix;
}

VersionInfo GetVersionInfo() {
  VersionInfo info;
  const std::vector<BYTE> block = ReadVersionBlock();
  if (block.empty()) return info;
  const std::u16string year = FindVersionString(block.data(), u"CopyrightYear");
  if (!year.empty())
    info.copyright = FormatBounded(kProductBufferUnits, GetLocalizedFormatAt(SystemTexts(), 250, "WW"), year.c_str(),
                                   GetProductBrand().c_str());
  else
    info.copyright = FindVersionString(block.data(), u"LegalCopyright");
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(block.data(), u"\\", &value, &length) && value != nullptr && length >= sizeof(VS_FIXEDFILEINFO)) {
    const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Product version words 0x00010002 and 0x00030004 give major 1, minor 2 and revision 3; the
    // last word is not used. Major and minor keep only their low 8 bits.
    info.major = static_cast<std::uint16_t>((fixed->dwProductVersionMS >> 16) & 0xFF);
    info.minor = static_cast<std::uint16_t>(fixed->dwProductVersionMS & 0xFF);
    info.revision = static_cast<std::uint16_t>(fixed->dwProductVersionLS >> 16);
  }
  return info;
}

std::u16string BuildVersionText(const VersionInfo& info) {
  // Revision 1 becomes "a" and 3 becomes "c", up to "z" for 26; revision 0 gives an empty string,
  // so no letter appears.
  const WCHAR letter[2] = {info.revision == 0 ? u'\0' : static_cast<WCHAR>(0x60 + info.revision), u'\0'};
  return FormatBounded(kVersionBufferUnits, GetLocalizedFormatAt(SystemTexts(), 53, "WiiWWW"),
                       GetProductInfoString().c_str(),
                       int{info.major}, int{info.minor}, letter, u"\r\n", info.copyright.c_str());
}

std::u16string GetVersionText() {
  static const VersionInfo info = GetVersionInfo();
  return BuildVersionText(info);
}
