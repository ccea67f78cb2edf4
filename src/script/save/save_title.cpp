// The plain form of a save title. Each pass is one walk over the text: once a search for a
// closing character fails, no later opening can be closed either, so the rest is copied.
#include "script/save/save_title.h"

namespace tovrane::script {
namespace {

std::u16string ReduceRuby(const std::u16string_view text) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(u'{', at);
    const std::size_t slash = open == text.npos ? text.npos : text.find(u'/', open + 1);
    const std::size_t close = slash == text.npos ? text.npos : text.find(u'}', slash + 1);
    if (close == text.npos) break;
    out.append(text.substr(at, open - at));
    out.append(text.substr(open + 1, slash - open - 1));
    at = close + 1;
  }
  if (at < text.size()) out.append(text.substr(at));
  return out;
}

std::u16string DropColourCodes(const std::u16string_view text) {
  std::u16string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find(u'[', at);
    const std::size_t close = open == text.npos ? text.npos : text.find(u']', open + 1);
    if (close == text.npos) break;
    out.append(text.substr(at, open - at));
    at = close + 1;
  }
  if (at < text.size()) out.append(text.substr(at));
  return out;
}

}  // namespace

std::u16string strip_save_title_markup(const std::u16string_view text) {
  std::u16string plain = DropColourCodes(ReduceRuby(text));
  std::erase_if(plain, [](const char16_t c) { return c == u'\r' || c == u'\n'; });
  return plain;
}

}  // namespace tovrane::script
