// The framed menus' test environment.
#include "gui/framed/framed_menu_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "gui/menu2/test_controls.h"

namespace framed_test {

// Feeds menus simulated input and keeps what they report. OpenMenu hands owner_ to each menu as
// the callback's user pointer, so Callback can append every message to told, where Count and the
// tests read it. Key changes the simulated keyboard, and Advance then runs one frame on it, so
// keys must be set first.
int owner_t::Count(const int message) const {
  return static_cast<int>(
      std::count_if(told.begin(), told.end(), [message](const told_t& t) { return t.message == message; }));
}

int owner_t::Callback(CMenu* const menu, const int message, const std::intptr_t argument, void* const user) {
  auto* const owner = static_cast<owner_t*>(user);
  owner->told.push_back({message, argument});
  // The message is already recorded here, so a refused one still shows in told.
  return owner->answer ? owner->answer(menu, message, argument) : 0;
}

void FramedMenuTest::SetUp() {
  Menu2Test::SetUp();
  menu2::test::ResetFramedMenus();
  ASSERT_TRUE(GdiplusStartupShared());
  StartDevice();
}

// Each deletion must take the menu out of OpenMenus, or the loop would not end.
void FramedMenuTest::TearDown() {
  while (!CMenu::OpenMenus().empty()) delete CMenu::OpenMenus().back();
  menu2::test::ResetFramedMenus();
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
  Menu2Test::TearDown();
}

CMenu* FramedMenuTest::OpenMenu(const int count, const std::uint32_t flags, const std::int32_t item_height) {
  CMenu* const menu = CMenu::Open(new CMenu, 200, item_height, owner_t::Callback, &owner_, flags);
  for (int i = 0; i < count; ++i) {
    // The digit is i % 10, so item 12 reads "Item 2" again.
    const std::u16string text = u"Item " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    CMenu::ItemDesc desc;
    desc.text = text.c_str();
    menu->AddItem(desc);
  }
  return menu;
}

void FramedMenuTest::Key(const UINT vk, const bool down) { Input().keys[vk] = down ? 0x80 : 0; }

void FramedMenuTest::Advance(const double seconds) {
  CMenu::AdvanceCurrent(seconds);
  std::memcpy(Input().previous_keys, Input().keys, sizeof Input().keys);
  Input().previous_mouse = Input().mouse_state;
  // Cleared after the copy: previous_mouse keeps this frame's wheel and the next frame starts
  // without it.
  Input().mouse_state.wheel = 0;
}

}  // namespace framed_test
