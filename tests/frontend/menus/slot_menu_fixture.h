// The slot menus' test environment on top of the save and load operations': the software device at 1280 x
// 720, the slot menus' pictures of the project's data beside the program, saves in the private
// user folder (written by the save slots' test helpers, with exact file times), and a slot menu
// over the slot table that records what it is asked to execute.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/menus/message_box.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/slot_view.h"
#include "frontend/menus/save_load_fixture.h"
#include "script/save/slot_fixture.h"

namespace toplevel_test {

// A slot menu over the slot table: the load menu's rule of choosing (a slot with data up to the
// interrupt slot) or the save menu's (an ordinary slot); execute only records.
class recording_slot_menu_t : public tovrane::frontend::save_load_menu_t {
 public:
  explicit recording_slot_menu_t(int kind = kLoad, bool family = true, int initial_page = -1);

  void execute(int slot) override { executed.push_back(slot); }
  bool get_slot_info(int slot, tovrane::frontend::save_slot_info_t& info) override;
  bool is_selectable(int slot, const tovrane::frontend::save_slot_info_t& info) override;

  std::vector<int> executed;
};

// The save slots' file helpers.
struct Saves : save_test::SlotTest {
  using SlotTest::Exists;
  using SlotTest::Read;
  using SlotTest::Reset;
  using SlotTest::SetTime;
  using SlotTest::Write;
  using SlotTest::WriteSave;
  using SlotTest::WriteThumbnail;
};

class SlotMenuTest : public SaveLoadTest {
 protected:
  // The back buffer's size the device starts with.
  explicit SlotMenuTest(UINT width = 1280, UINT height = 720) : width_(width), height_(height) {}

  void SetUp() override;
  void TearDown() override;

 public:
  // A menu built and opened.
  std::shared_ptr<recording_slot_menu_t> Open(int kind = tovrane::frontend::save_load_menu_t::kLoad,
                                              int initial_page = -1);
  // A save in the slot written `seconds` after the base time, with a thumbnail of a small
  // landscape (its hue chosen by the slot) carrying `line` unless the line is null.
  static void SaveWithThumbnail(int slot, const std::u16string& title, const char16_t* line, int seconds = 0);
  // The time zone and the thread's locale the dates are written in, put back after the test.
  void UseZone(const char* zone, LCID locale);
  // The view of a slot item made so far, or null.
  static const tovrane::frontend::slot_view_t* View(const recording_slot_menu_t& menu, int slot);

 protected:
  UINT width_, height_;

 private:
  bool zone_set_ = false, had_zone_ = false;
  std::string saved_zone_;
};

class FullHighDefinitionSlotMenuTest : public SlotMenuTest {
 protected:
  FullHighDefinitionSlotMenuTest() : SlotMenuTest(1920, 1080) {}
};

}  // namespace toplevel_test
