// The top-level menus' test environment: the menu toolkit's program folder (frame pictures and
// metrics), a shown main window with its input object, the software device at 1280 x 720, and the
// menus, processes, framed menus and listeners of a test gone before the next. Also a test menu
// that records what it is told, and a listener that writes the notices into one event log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menus/toplevel_menu.h"
#include "frontend/menus/toplevel_process.h"
#include "support/golden_picture.h"
#include "support/program_folder.h"

namespace toplevel_test {

// What happened, in order: "opened:final", "closed:final", "deferred", and what tests add.
std::vector<std::string>& Events();

class test_menu_t : public tovrane::frontend::toplevel_menu_ex {
 public:
  explicit test_menu_t(bool family = false, std::string name = "menu");
  ~test_menu_t() override;

  void decide(menu2::CMenu2& widget, bool confirmed, const menu2::GridT<int, int>* position, bool alternate) override;
  bool on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

  std::string name;
  std::vector<UINT> messages;
  std::vector<bool> decisions;
  // The answer to each message (true: pass it on); may close the menu.
  std::function<bool(test_menu_t&, UINT)> answer;
};

// A menu made and pushed onto the stack.
std::shared_ptr<test_menu_t> OpenTestMenu(bool family = false, const std::string& name = "menu");

class ToplevelTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the software device at this size.
  void StartDevice(UINT width = 1280, UINT height = 720);
  // The back buffer as a picture.
  test_support::Picture Frame();
  // The "SystemMenu" process on the stack, or null.
  static tovrane::frontend::toplevel_t* Process();
  // Diagonal bands of three colours on the back buffer: something for the menus' backdrop to blur.
  static void DrawBands(UINT width = 1280, UINT height = 720);
  // Two frames of the open menus over the process's backdrop (the first settles the layout).
  test_support::Picture DrawMenus();

  HWND window_ = nullptr;
};

}  // namespace toplevel_test
