#include "app/typed_text.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tovrane {
namespace {
std::string& History() {
  static std::string history;
  return history;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}
}  // namespace

void AppendTypedChar(const char c) {
  std::string& history = History();
  if (history.size() >= kTypedTextCapacity) history.erase(0, history.size() - kTypedTextCapacity + 1);
  history.push_back(c);
}

std::string_view TypedText() { return History(); }

void ClearTypedText() { History().clear(); }

bool TakeTypedKeyword(const std::string_view keyword) {
  const std::string_view history = History();
  if (keyword.empty() || keyword.size() > history.size()) return false;
  if (!EqualIgnoringCase(history.substr(history.size() - keyword.size()), keyword)) return false;
  ClearTypedText();
  return true;
}

}  // namespace tovrane
