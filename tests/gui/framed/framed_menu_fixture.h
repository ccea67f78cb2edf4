// The framed menus' test environment: the menu toolkit's (program folder with the project's
// frame pictures and metrics, window, input, settings), the framed menus' state reset before
// and after each test, menus that record their owner's messages, and key and frame helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "gui/framed/framed_menu.h"
#include "gui/menu2_fixture.h"

namespace framed_test {

// One message an owner was told.
struct told_t {
  int message;
  std::intptr_t argument;
};

// What a test's owner does: it records every message and answers through `answer` (0 when
// empty).
struct owner_t {
  std::vector<told_t> told;
  std::function<int(CMenu*, int, std::intptr_t)> answer;

  int Count(int message) const;
  static int Callback(CMenu* menu, int message, std::intptr_t argument, void* user);
};

class FramedMenuTest : public menu2_test::Menu2Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A menu opened at the top third with `count` items ("Item 0"...) and the given flags,
  // reporting to owner_.
  CMenu* OpenMenu(int count, std::uint32_t flags = framed_menu::kNoKeyWait, std::int32_t item_height = 30);
  // Sets a key down or up for the next frame; the frame before is remembered as previous.
  void Key(UINT vk, bool down);
  // One framed-menu advance: this frame's keys become the previous ones afterwards.
  void Advance(double seconds = 1.0 / 60.0);

  owner_t owner_;
};

}  // namespace framed_test
