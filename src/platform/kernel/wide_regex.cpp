// UTF-16 <-> UTF-32 copies around std::wregex.
#include "platform/kernel/wide_regex.h"

#include <regex>

static_assert(sizeof(wchar_t) == 4, "std::wregex works on UTF-32 here");

namespace platform {
namespace {

std::wstring to_utf32(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(unit));  // a lone surrogate stays as it is
    }
  }
  return out;
}

std::u16string to_utf16(const std::wstring& text) {
  std::u16string out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    const auto code = static_cast<char32_t>(c);
    if (code >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace

struct WideRegex::Compiled {
  std::wregex expression;
};

WideRegex::WideRegex(std::u16string_view pattern)
    : compiled_(std::make_unique<const Compiled>(Compiled{std::wregex(to_utf32(pattern))})) {}
WideRegex::WideRegex(WideRegex&&) noexcept = default;
WideRegex& WideRegex::operator=(WideRegex&&) noexcept = default;
WideRegex::~WideRegex() = default;

std::u16string WideRegex::ReplaceAll(std::u16string_view text, std::u16string_view format) const {
  return to_utf16(std::regex_replace(to_utf32(text), compiled_->expression, to_utf32(format)));
}

}  // namespace platform
