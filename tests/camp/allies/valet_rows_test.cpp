// The allies rows and their plug-in base: the order of the valets, the row texts, and the
// descriptions a row keeps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camp/allies/valet_rows.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/skills/skill_fixture.h"

namespace skill_test {
namespace {

using list_test::Text;
using tovrane::camp::base_valets_menu_t;

// The smallest row that can be created from the base: it can be chosen, but deciding on it is
// refused. What the tests see of its texts and descriptions comes from the base class.
class test_valet_row_t final : public base_valets_menu_t::data_t {
 public:
  using base_valets_menu_t::data_t::data_t;
  bool is_choosable() const override { return true; }
  io_t::result_id decide(itemlike_menu_t&, menu2::CMenu2Item&, const tovrane::inputter::state_t&, bool) const override {
    return io_t::refused;
  }
  // Copies the row as its own type, so a clone keeps these overrides.
  std::unique_ptr<tovrane::camp::itemlike_data_t> clone() const override {
    return std::make_unique<test_valet_row_t>(*this);
  }
};

class test_allies_plugin_t final : public base_valets_menu_t::plugin_t {
 public:
  using base_valets_menu_t::plugin_t::plugin_t;
  // Gives the base one row for a valet id; which valets are listed, and in what order, is not
  // settled here.
  std::unique_ptr<tovrane::camp::itemlike_data_t> make_row(std::int32_t valet_id) override {
    return std::make_unique<test_valet_row_t>(*system, owner(), valet_id, 2);
  }
};

using AlliesRows = SkillListTest;

TEST_F(AlliesRows, ValetsFollowTheUnitOrderThoseWithoutARecordLast) {
  // Added out of order on purpose. kWisp goes in first and must come out last, and kHidden must
  // not come out at all.
  AddValets({kWisp, kFox, kGhost, kBear, kHidden, kCrow});
  EXPECT_EQ(tovrane::camp::allies_in_order(), (std::vector<std::int32_t>{kBear, kCrow, kFox, kGhost, kWisp}));
}

TEST_F(AlliesRows, TheListShowsNamesAndLevels) {
  AddValets({kFox, kBear}, 9);
  auto menu = StartSkills(false);
  Open(std::make_unique<test_allies_plugin_t>(*camp_));
  const std::vector<list_test::shown_row_t> rows = Rows();
  // At least two, since the list may hold rows other than the valets.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, u"Bear");
  EXPECT_EQ(rows[0].count, u"9");
  EXPECT_EQ(rows[1].text, u"Fox");
  using key_t = tovrane::camp::itemlike_data_t::key_t;
  EXPECT_EQ(RowAt<test_valet_row_t>(1)->key(), key_t(kFox, 0));
}

TEST_F(AlliesRows, AnEmptyListSaysSo) {
  auto menu = StartSkills(false);
  Open(std::make_unique<test_allies_plugin_t>(*camp_));
  EXPECT_EQ(Texts().front(), u"No allies");
}

TEST_F(AlliesRows, AValetWithoutRecordHasNoLevelText) {
  AddValets({kFox});
  auto menu = StartSkills(false);
  EXPECT_EQ(Text(test_valet_row_t(*camp_, {}, kFox, 2).count_text()), u"4");
  // The crow was not added as a valet, and id 0 names none, so both texts are empty instead of a
  // level of 0.
  EXPECT_EQ(Text(test_valet_row_t(*camp_, {}, kCrow, 2).count_text()), u"");
  EXPECT_EQ(Text(test_valet_row_t(*camp_, {}, 0, 2).count_text()), u"");
  EXPECT_FALSE(test_valet_row_t(*camp_, {}, kFox, 2).is_marked());
}

TEST_F(AlliesRows, TheRowKeepsWhatItsLastDescriptionAsked) {
  AddValets({kFox});
  auto menu = StartSkills(false);
  const test_valet_row_t row(*camp_, camp_->weak_from_this(), kFox, 2);
  tovrane::camp::panel_list_t requests;
  row.describe_detail(requests);
  ASSERT_EQ(requests.size(), 1u);
  // The row is const, yet describing it stores the requests in it, a copy equal to what the caller
  // received.
  EXPECT_EQ(row.lines, requests);
  // Without a panel nothing is asked, and the kept list is replaced all the same.
  tovrane::camp::panel_list_t none;
  row.describe_quantity(none, nullptr);
  EXPECT_TRUE(none.empty());
  const test_valet_row_t unknown(*camp_, {}, 0, 2);
  // Filled beforehand, so that the empty list at the end can come only from describe replacing it.
  unknown.lines = requests;
  tovrane::camp::panel_list_t empty;
  unknown.describe(empty, 0);
  EXPECT_TRUE(unknown.lines.empty());
}

}  // namespace
}  // namespace skill_test
