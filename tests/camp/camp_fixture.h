// Camp tests: a scene environment with processes, a test facility that opens a recording root
// menu, and recording menus of every base kind (plain, command, item list) that build a widget
// of numbered rows, remember what they were told and may open children.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "camp/facilities/facilitator.h"
#include "camp/commands/command_menu.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/menu/menu_node.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/process/adapters.h"
#include "core/scene/scene_fixture.h"
#include "core/sound/sound_recorder.h"
#include "data/bridge/camp_io.h"

namespace camp_test {

using tovrane::camp::menu_node_t;
using tovrane::camp::menu_position_t;
using tovrane::camp::system_t;

// A camp menu of numbered rows (payload = row) that records what it is told.
template <class Base>
class recording_menu_t : public Base {
 public:
  using path_t = tovrane::camp::node_t::path_t;

  // Callers do not pass self: pre_shared::make supplies it ahead of the arguments it is given.
  // Construction only stores the settings, and the rows appear when build() is called.
  recording_menu_t(const std::weak_ptr<recording_menu_t>& self, system_t& system, const path_t& path,
                   const int rows = 3, const bool two_columns = false)
      : Base(self, system, path), rows(rows), two_columns(two_columns) {}

  // May run more than once. It reads rows, position, width and two_columns afresh, so a test can
  // change them and build again, while builds and taken_positions go on growing.
  void build() override {
    ++builds;
    // Base depends on the template parameter, so its members must be reached through this-> to be
    // found.
    this->make_widget_menu(25, position, -1, width, two_columns,
                           [this](tovrane::widget::menu::menu_t& widget, menu_position_t& taken) {
                             // Copied before any row is added, so it holds the position as it was
                             // handed to the callback.
                             taken_positions.push_back(taken);
                             for (int row = 0; row < rows; ++row) {
                               const tovrane::wstring_t text = tovrane::to_basic_string_t(u"Row");
                               if (two_columns) {
                                 widget.add_item_pair(text, tovrane::to_basic_string_t(u"1"), any::CAny(row),
                                                      0xffffffff, 0, 0);
                               } else {
                                 widget.add_item(text, any::CAny(row), 0xffffffff, 0);
                               }
                             }
                           });
  }
  // Expects an integer payload, as build() gives its rows. The input is recorded before on_input
  // runs, so the hook already finds its own entry in inputs.
  void input(menu2::CMenu2Item*, const any::CAny& data, const tovrane::inputter::state_t& state, bool) override {
    inputs.push_back(static_cast<int>(data.integer()));
    if (on_input) on_input(state);
  }
  // Counts the call and then leaves the actual cancelling to the base kind, so closing works as in
  // a real menu.
  void cancel(const tovrane::inputter::state_t& state, const bool by_pointer) override {
    ++cancels;
    Base::cancel(state, by_pointer);
  }
  void describe(menu2::CMenu2Item* item, tovrane::camp::panel_list_t& panels) override {
    // Without an item or a widget the row is recorded as -1. Each call adds one entry to both
    // described and described_columns, which keeps their indices in step.
    const any::CAny* const payload = item && this->widget ? this->widget->get_payload(item) : nullptr;
    described.push_back(payload ? static_cast<int>(payload->integer()) : -1);
    described_columns.push_back(this->widget ? this->widget->control().GetCursor().x : -1);
    // The panel holds the running number of the call, 1 for the first, so a test can tell which
    // describe call a shown panel came from.
    panels.push_back(std::make_shared<int>(static_cast<int>(described.size())));
  }
  // Ignores the key and both flags and returns filter_answer, which is None until a test sets it.
  menu2::Input_ID filter_input(const menu2::Input_ID, bool, bool) override {
    ++filter_calls;
    return filter_answer;
  }

  // Opens a child menu of this one and builds it.
  template <class Child>
  std::shared_ptr<Child> open(const int child_rows = 3) {
    auto child = tovrane::pre_shared::make<Child>(*this->system, this->path, child_rows);
    // make only constructs the child; its widget and rows come from this call.
    child->build();
    return child;
  }

  int rows;
  bool two_columns;
  tovrane::camp::menu_point_t position{70, 133};
  std::int32_t width = 200;
  int builds = 0, cancels = 0, filter_calls = 0;
  menu2::Input_ID filter_answer = menu2::None;
  std::vector<int> inputs, described, described_columns;
  std::vector<menu_position_t> taken_positions;
  std::function<void(const tovrane::inputter::state_t&)> on_input;
};

using test_menu_t = recording_menu_t<menu_node_t>;
using test_command_menu_t = recording_menu_t<tovrane::camp::command_menu_t>;
using test_list_menu_t = recording_menu_t<tovrane::camp::itemlike_menu_t>;

// A facility that opens a recording command menu, or refuses.
class test_facility_t : public tovrane::camp::facilitator_t {
 public:
  // Counts refused calls too. A refusal returns before a menu is made, so root stays empty.
  bool activate(system_t& system) override {
    ++activations;
    if (refuse) return false;
    auto menu = tovrane::pre_shared::make<test_command_menu_t>(system, tovrane::camp::node_t::path_t{});
    menu->build();
    // Held weakly, so the facility does not keep the menu alive and a test can see from root
    // whether the camp still does.
    root = menu;
    return true;
  }
  bool refuse = false;
  int activations = 0;
  std::weak_ptr<test_command_menu_t> root;
};

class CampTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The stack is shared by all tests of the program, so entries left by an earlier one must not
    // be found here.
    tovrane::camp::active_menu_stack().clear();
  }
  void TearDown() override {
    // A test may have released the camp itself, and then there is no body left. The release comes
    // before the base tear-down, while the scene the process runs in still stands.
    if (auto* body = tovrane::process::immediate::owner().body) body->Release();
    tovrane::camp::active_menu_stack().clear();
    SceneTest::TearDown();
  }

  // Starts the camp over a new camp bridge; the facility is kept by the camp only.
  std::shared_ptr<test_facility_t> StartCamp(const std::function<void(test_facility_t&)>& set_up = {}) {
    auto facility = std::make_shared<test_facility_t>();
    // Runs before the camp starts, because activate() is where refuse is read.
    if (set_up) set_up(*facility);
    EXPECT_EQ(tovrane::camp::start_camp_process(std::make_shared<tovrane::camp::camp_io_t>(), facility), 1);
    return facility;
  }
  static tovrane::CProcess* CampBody() { return tovrane::process::immediate::owner().body; }
  static tovrane::inputter::state_t InputState() {
    tovrane::inputter::state_t state;
    state.accepts_input = true;
    return state;
  }
};

}  // namespace camp_test
