// The list's hold on the camp's balloon (with the blur and dim in the dungeon) and the balloon
// help of the rows that carry no item: the list's own organize, empty and close rows and the
// command rows of other lists.
#include <gtest/gtest.h>

#include "camp/lists/list_fixture.h"
#include "camp/panels/balloon_viewer.h"

namespace {

using list_test::ListTest;
using tovrane::camp::balloon_viewer_t;

// A list of two command rows (texts 43 and 51), with or without the balloon.
class balloon_command_plugin_t final : public tovrane::camp::itemlike_plugin_t {
 public:
  explicit balloon_command_plugin_t(const bool balloon) : balloon(balloon) {}
  void make_rows(tovrane::camp::list_widget_t& widget, tovrane::camp::itemlike_menu_t&) override {
    widget.add_item(tovrane::to_basic_string_t(u"Off"), any::CAny(tovrane::camp::command_payload_t{43, false}),
                    0xff808080, 0x200);
    widget.add_item(tovrane::to_basic_string_t(u"On"), any::CAny(tovrane::camp::command_payload_t{51, true}),
                    0xffffffff, 0x200);
  }
  bool uses_balloon() override { return balloon; }
  bool balloon;
};

class ListBalloonTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    WriteListTexts("%d/%d", {{43, "Leaves the list"}, {51, "Sorts the items"}, {131, "Nothing here"}});
  }
  // What the list appends for the balloon while the cursor is on `row`.
  tovrane::camp::panel_list_t DescribeRow(const std::int32_t row) {
    tovrane::camp::panel_list_t panels;
    list_->describe(list_->widget->control().GetItemAt(0, row), panels);
    return panels;
  }
  // The texts of the balloon entry that `owner` keeps.
  std::vector<std::u16string> EntryTexts(const std::shared_ptr<void>& owner) const {
    std::vector<std::u16string> texts;
    for (const auto& [serial, entry] : balloon_->entries) {
      if (entry->owner.lock() != owner) continue;
      for (const auto& part : entry->parts) {
        if (const auto* text = dynamic_cast<const balloon_viewer_t::text_part_t*>(part.get()))
          texts.push_back(list_test::Text(text->text));
      }
    }
    return texts;
  }
  std::int32_t RowWithInteger(const std::int64_t id) const {
    const std::vector<list_test::shown_row_t> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].integer == id) return static_cast<std::int32_t>(i);
    return -1;
  }
  static bool Sheer(const balloon_viewer_t& balloon) {
    for (const auto& sheer : balloon.sheers)
      if (!sheer.expired()) return true;
    return false;
  }
};

TEST_F(ListBalloonTest, TheOrganizeAndCloseRowsShowTheirHelpInTheBalloon) {
  OpenListCamp();
  Carry({Item(list_test::kHerb), Item(list_test::kStone)});
  OpenBelongings();
  const std::int32_t organize = RowWithInteger(tovrane::camp::kOrganizeRow);
  const std::int32_t close = RowWithInteger(tovrane::camp::kCloseRow);
  ASSERT_GE(organize, 0);
  ASSERT_GE(close, 0);
  const tovrane::camp::panel_list_t organize_help = DescribeRow(organize);
  ASSERT_EQ(organize_help.size(), 1u);
  EXPECT_EQ(EntryTexts(organize_help.front()), (std::vector<std::u16string>{u"Organize", u"Sorts the items"}));
  const tovrane::camp::panel_list_t close_help = DescribeRow(close);
  ASSERT_EQ(close_help.size(), 1u);
  EXPECT_EQ(EntryTexts(close_help.front()), (std::vector<std::u16string>{u"Close", u"Leaves the list"}));
  // An item row describes its item instead: no help entry of a text id.
  const tovrane::camp::panel_list_t item = DescribeRow(organize + 1);
  ASSERT_FALSE(item.empty());
  EXPECT_NE(EntryTexts(item.back()), (std::vector<std::u16string>{u"Organize", u"Sorts the items"}));
}

TEST_F(ListBalloonTest, TheEmptyRowShowsItsHelp) {
  OpenListCamp();
  OpenBelongings();
  const std::int32_t empty = RowWithInteger(tovrane::camp::kEmptyRow);
  ASSERT_GE(empty, 0);
  const tovrane::camp::panel_list_t help = DescribeRow(empty);
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(EntryTexts(help.front()), (std::vector<std::u16string>{u"Empty", u"Nothing here"}));
}

TEST_F(ListBalloonTest, ACommandRowShowsTheHelpOfItsTextOnlyInAListThatUsesTheBalloon) {
  OpenListCamp();
  Open(std::make_unique<balloon_command_plugin_t>(true));
  const tovrane::camp::panel_list_t off = DescribeRow(0);
  ASSERT_EQ(off.size(), 1u);  // a disabled command is described all the same
  EXPECT_EQ(EntryTexts(off.front()), (std::vector<std::u16string>{u"Close", u"Leaves the list"}));
  list_.reset();
  Open(std::make_unique<balloon_command_plugin_t>(false));
  EXPECT_TRUE(DescribeRow(1).empty());
}

TEST_F(ListBalloonTest, InTheCampTheListOnlyShowsTheBalloon) {
  OpenListCamp();
  OpenBelongings();
  ASSERT_NE(list_->balloon, nullptr);
  EXPECT_FALSE(balloon_->show_token.expired());
  EXPECT_FALSE(Sheer(*balloon_));
  EXPECT_TRUE(balloon_->bokeh.expired());
  Cancel();
  list_.reset();
  EXPECT_TRUE(balloon_->show_token.expired());
}

TEST_F(ListBalloonTest, InTheDungeonTheListAlsoBlursAndDimsTheBalloonWhileItIsOpen) {
  OpenListCamp(true);
  Carry({Item(list_test::kHerb)});
  OpenBelongings();
  ASSERT_NE(list_->balloon, nullptr);
  EXPECT_FALSE(balloon_->show_token.expired());
  EXPECT_TRUE(Sheer(*balloon_));
  EXPECT_FALSE(balloon_->bokeh.expired());
  Cancel();
  EXPECT_EQ(list_->widget, nullptr);
  list_.reset();
  EXPECT_TRUE(balloon_->show_token.expired());
  EXPECT_FALSE(Sheer(*balloon_));
  EXPECT_TRUE(balloon_->bokeh.expired());
}

}  // namespace
