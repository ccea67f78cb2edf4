// The title's hover balloon. A balloon deleted by someone else (the frame loop's end, a test) is
// forgotten, never deleted twice: the reference counts only while the balloon is listed.
#include "frontend/title/title_balloon.h"

#include <algorithm>

#include "device/ui/balloon.h"

namespace tovrane::frontend {
namespace {

CBalloon*& Balloon() {
  static CBalloon* balloon = nullptr;
  return balloon;
}

bool Listed(const CBalloon* const balloon) {
  const std::list<CBalloon*>& list = CBalloon::List();
  return std::find(list.begin(), list.end(), balloon) != list.end();
}

}  // namespace

CBalloon* title_balloon() {
  if (Balloon() && !Listed(Balloon())) Balloon() = nullptr;
  return Balloon();
}

bool title_balloon_open() { return title_balloon() != nullptr; }

void open_title_balloon(const int x, const int y, const std::u16string& text) {
  if (title_balloon_open()) return;
  Balloon() = CBalloon::Create(x, y, text.c_str(), nullptr, 0);
}

void close_title_balloon() {
  CBalloon* const balloon = title_balloon();
  Balloon() = nullptr;
  delete balloon;
}

}  // namespace tovrane::frontend
