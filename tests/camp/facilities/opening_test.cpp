// Opening the camp on a facility: its command menu, the camp's own backdrop outside the dungeon,
// a refused second camp, and the dungeon menu's kinds.
#include "camp/facilities/opening.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/camp_fixture.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/skills/shortcuts.h"
#include "gui/widget/frame_boxes.h"
#include "script/variables/script_variables.h"

namespace opening_test {
namespace {

using camp_test::CampTest;
using tovrane::camp::system_t;

// A camp bridge that says it is in the dungeon.
class dungeon_io_t : public tovrane::camp::camp_io_t {
 public:
  bool in_dungeon() override { return true; }
};

// Making a camp can change the global frame switch, so the fixture saves it before each test and
// puts it back afterwards, even when a test stops early.
class OpeningTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    saved_switch_ = tovrane::widget::frame_variant_switch;
  }
  void TearDown() override {
    tovrane::widget::frame_variant_switch = saved_switch_;
    CampTest::TearDown();
    // Variables are cleared last, since a facility writes "Result" as it is released and could do
    // so as late as the base class's teardown.
    tovrane::script::clear_script_vars();
  }

  // Compares plain addresses, so the caller must pass the pointer cast to draw::node_t. With
  // several base classes, the address of the whole object may differ from that of its node part.
  // It returns a count so that a double entry shows up as 2.
  static std::size_t DrawListHolds(system_t& system, const void* node) {
    std::size_t count = 0;
    system.draw_list().for_each(
        [&count, node](const std::shared_ptr<tovrane::draw::node_t>& entry) { count += entry.get() == node ? 1 : 0; });
    return count;
  }

  // The facilities whose command menus are open, from the active-menu stack.
  static std::vector<const void*> OpenedFor() {
    std::vector<const void*> facilities;
    for (const auto& entry : tovrane::camp::active_menu_stack()) {
      // The stack holds weak pointers. An expired entry locks to null, the cast of null is null
      // again, and the check below skips it along with menus of other types.
      const auto* menu = dynamic_cast<const tovrane::camp::command_menu_t*>(entry.lock().get());
      if (menu && menu->commands) facilities.push_back(menu->commands);
    }
    return facilities;
  }

  // The shortcut lists open now: (x, y, the row the cursor goes to).
  static std::vector<std::array<std::int32_t, 3>> ShortcutLists() {
    std::vector<std::array<std::int32_t, 3>> lists;
    for (const auto& entry : tovrane::camp::active_menu_stack()) {
      const auto* list = dynamic_cast<const tovrane::camp::itemlike_menu_t*>(entry.lock().get());
      // The same menu class can carry different plugins, so the type of the plugin decides whether
      // a list is a shortcut list.
      if (!list || !dynamic_cast<tovrane::camp::shortcuts_menu_t::plugin_t*>(list->plugin.get())) continue;
      // A row of -1 means that the list has no widget yet, which keeps it apart from a real row
      // such as 0.
      lists.push_back({list->position.x, list->position.y, list->widget ? list->widget->pending_row : -1});
    }
    return lists;
  }
  std::uint8_t saved_switch_ = 0;
};

TEST_F(OpeningTest, TheScriptsCampOpensItsCommandMenuAndItsBackdropOverTheStory) {
  const std::shared_ptr<tovrane::camp::camp_t> camp = tovrane::camp::make_camp(false);
  EXPECT_EQ(camp->opened_by_script, 1);
  EXPECT_EQ(camp->over_script, 1);
  // The switch is already 1 after make_camp, before the camp is opened, so merely making a camp
  // has a global effect.
  EXPECT_EQ(tovrane::widget::frame_variant_switch, 1);
  const std::weak_ptr<tovrane::camp::camp_t> watched = camp;
  ASSERT_TRUE(tovrane::camp::open_camp(camp));
  const std::shared_ptr<system_t> system = tovrane::camp::current_camp_system();
  ASSERT_NE(system, nullptr);
  EXPECT_NE(dynamic_cast<tovrane::camp::camp_io_t*>(system->io.get()), nullptr) << "no battle runs";
  // The cast picks the same base class that the menu's commands pointer has. The addresses are
  // compared as void pointers and could differ without it.
  EXPECT_EQ(OpenedFor(), (std::vector<const void*>{static_cast<tovrane::camp::command_facilitator_t*>(camp.get())}));
  EXPECT_EQ(camp->registered, 1);
  EXPECT_EQ(DrawListHolds(*system, static_cast<tovrane::draw::node_t*>(camp.get())), 1u);
  EXPECT_NE(system->status_panel, nullptr);
  EXPECT_NE(system->amount_panel, nullptr);
  EXPECT_NE(system->balloon_panel, nullptr);
  EXPECT_EQ(CampBody()->name, std::string("Camp"));
}

TEST_F(OpeningTest, TheCampFromTheDungeonNeitherDrawsABackdropNorWritesAResult) {
  // 77 is a marker the camp does not write, so it shows at the end whether "Result" was touched.
  tovrane::script::set_script_var("Result", 77);
  const std::shared_ptr<system_t> system =
      tovrane::camp::open_camp_from_dungeon(std::make_shared<dungeon_io_t>(), 1, 0);
  ASSERT_NE(system, nullptr);
  auto* const camp = dynamic_cast<tovrane::camp::camp_t*>(system->facility.get());
  ASSERT_NE(camp, nullptr);
  EXPECT_EQ(camp->opened_by_script, 0);
  EXPECT_EQ(camp->over_script, 0);
  // A camp that does not lie over a script is not registered for drawing, in contrast to the
  // script's camp in the test above.
  EXPECT_EQ(camp->registered, 0);
  EXPECT_EQ(OpenedFor().size(), 1u);
  // Ending the camp is the moment when a result could be written, so the variable is read only
  // after this.
  CampBody()->Release();
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 77);
}

TEST_F(OpeningTest, ASecondCampIsRefusedAndItsShopStillLeavesItsResult) {
  ASSERT_TRUE(tovrane::camp::open_camp(tovrane::camp::make_shop(0, {})));
  const std::shared_ptr<system_t> first = tovrane::camp::current_camp_system();
  tovrane::script::set_script_var("Result", 77);
  // The test keeps its own pointer to the shop, so the refusal does not destroy it and its release
  // cannot disturb the "Result" checked below.
  const std::shared_ptr<tovrane::camp::shop_t> second = tovrane::camp::make_shop(2, {4});
  const std::weak_ptr<tovrane::camp::shop_t> watched = second;
  EXPECT_FALSE(tovrane::camp::open_camp(second));
  EXPECT_FALSE(watched.expired()) << "still held here";
  EXPECT_EQ(tovrane::camp::current_camp_system(), first);
  // The refinery is a temporary with no other owner. It dies within this statement and, being
  // unused, changes "Result" from 77 to 0.
  EXPECT_FALSE(tovrane::camp::open_camp(std::make_shared<tovrane::camp::refinery_t>()));
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 0) << "the refused refinery is released at once";
  // From the dungeon menu the refused start answers the running camp.
  EXPECT_EQ(tovrane::camp::open_camp_from_dungeon(std::make_shared<dungeon_io_t>(), 1, 0), first);
  EXPECT_EQ(OpenedFor().size(), 1u);
}

TEST_F(OpeningTest, TheDungeonMenuOpensTheShortcutListAtItsPlaceOrRefusesOtherKinds) {
  tovrane::core::test::RecordSoundPlays sounds;
  // Kind 5 is turned down with a sound and a null answer, and no camp body is left behind, so the
  // next call can start freely.
  EXPECT_EQ(tovrane::camp::open_camp_from_dungeon(std::make_shared<dungeon_io_t>(), 5, 0), nullptr);
  EXPECT_EQ(sounds.effects, (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(CampBody(), nullptr);

  // For kind 10 the last argument is the row the cursor goes to: the 7 passed here comes back as
  // the third number of the list below.
  const std::shared_ptr<system_t> system = tovrane::camp::open_camp_from_dungeon(std::make_shared<dungeon_io_t>(), 10, 7);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(ShortcutLists(), (std::vector<std::array<std::int32_t, 3>>{{160, 140, 7}}));
  EXPECT_TRUE(OpenedFor().empty());
  // The shortcut list gets the balloon panel only. Code that runs in this kind of camp must expect
  // the status and amount panels to be null.
  EXPECT_EQ(system->status_panel, nullptr);
  EXPECT_EQ(system->amount_panel, nullptr);
  EXPECT_NE(system->balloon_panel, nullptr);
  auto* const board = dynamic_cast<tovrane::camp::shortcut_t*>(system->facility.get());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->opened_by_script, 0);
  EXPECT_EQ(board->over_script, 0);
}

TEST_F(OpeningTest, TheBarnOpensWithOrWithoutABackgroundName) {
  ASSERT_TRUE(tovrane::camp::open_barn(std::nullopt));
  auto* barn = dynamic_cast<tovrane::camp::barn_t*>(tovrane::camp::current_camp_system()->facility.get());
  ASSERT_NE(barn, nullptr);
  // A missing background name is stored as an empty one, so the barn itself does not tell the two
  // apart.
  EXPECT_TRUE(barn->bg_name().empty());
  EXPECT_EQ(barn->opened_by_script, 1);
  // The first camp has to end here, because a second one is refused while it runs.
  CampBody()->Release();
  ASSERT_TRUE(tovrane::camp::open_barn(tovrane::to_basic_string_t(u"barn_bg")));
  // The barn is looked up again because the earlier pointer belonged to the camp that was just
  // released.
  barn = dynamic_cast<tovrane::camp::barn_t*>(tovrane::camp::current_camp_system()->facility.get());
  ASSERT_NE(barn, nullptr);
  EXPECT_EQ(barn->bg_name(), tovrane::to_basic_string_t(u"barn_bg"));
}

}  // namespace
}  // namespace opening_test
