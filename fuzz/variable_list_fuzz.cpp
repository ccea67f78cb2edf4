// The variable viewer's list "_variable.esc": the bytes as UTF-16 text and as bytes widened one
// to one, parsed after the heading; every name and comment must lie inside the text.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "script/viewer/variable_viewer.h"

namespace {

void Parse(const std::u16string& text) {
  std::vector<std::string> names;
  std::vector<std::u16string_view> comments;
  tovrane::script::parse_variable_list(text, u"[variables]", names, comments);
  if (names.size() != comments.size()) std::abort();
  const char16_t* const begin = text.data();
  const char16_t* const end = begin + text.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) std::abort();
    const std::u16string_view comment = comments[i];
    if (!comment.empty() && (comment.data() < begin || comment.data() + comment.size() > end)) std::abort();
    fuzz::Consume(names[i].data(), names[i].size());
    fuzz::Consume(comment.data(), comment.size() * sizeof(char16_t));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string wide(size / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  Parse(wide);
  Parse(std::u16string(data, data + size));
  return 0;
}
