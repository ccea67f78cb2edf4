// The item row's description with the status panel open: the comparison modes (what is worn,
// a comparison, a raised copy), the equip questions they ask, and the level preview of an item
// that raises the worn weapon.
#include <gtest/gtest.h>

#include "camp/lists/item_rows.h"
#include "camp/lists/list_fixture.h"
#include "camp/panels/status_viewer.h"

namespace {

using list_test::ListTest;
using tovrane::camp::belongings_item_data_t;

// A belongings row whose cursor hook sets the comparison mode.
class mode_row_t final : public belongings_item_data_t {
 public:
  mode_row_t(tovrane::camp::system_t& system, const tovrane::data::item_t& record, std::int32_t index,
             std::int32_t mode)
      : belongings_item_data_t(system, record, tovrane::data::item_box::belongings, index), mode(mode) {}
  void on_cursor(std::int32_t& level) const override { level = mode; }
  std::int32_t mode;
};

class ListDescriptionTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    OpenListCamp();
    camp_->status_panel = tovrane::camp::make_status_viewer(*camp_);
    Carry({Worn(list_test::kSword, list_test::kHero), Item(list_test::kAxe, 2), Item(list_test::kWhetstone)});
  }
  std::size_t Described(const tovrane::camp::itemlike_data_t& row, const std::int32_t level = 3) {
    tovrane::camp::panel_list_t requests;
    row.describe(requests, level);
    return requests.size();
  }
};

TEST_F(ListDescriptionTest, AWornPieceShowsWhatIsWornWithoutAskingTheEquipRule) {
  const belongings_item_data_t worn(*camp_, Carried()[0], tovrane::data::item_box::belongings, 0);
  EXPECT_EQ(Described(worn), 2u);  // the worn piece, the balloon
  EXPECT_TRUE(io_->asked.empty());
}

TEST_F(ListDescriptionTest, AnUnwornPieceIsComparedWhenTheBridgeLetsTheActiveCharacterEquipIt) {
  const belongings_item_data_t axe(*camp_, Carried()[1], tovrane::data::item_box::belongings, 1);
  EXPECT_EQ(Described(axe), 2u);  // the comparison, the balloon
  EXPECT_EQ(io_->asked, std::vector<std::string>{"equip 1"});
}

TEST_F(ListDescriptionTest, ARowOutsideTheBelongingsIsComparedByTheEquipRule) {
  const belongings_item_data_t sword(*camp_, Item(list_test::kSword, 2), tovrane::data::item_box::storage, 0);
  const belongings_item_data_t axe(*camp_, Item(list_test::kAxe, 2), tovrane::data::item_box::storage, 0);
  EXPECT_EQ(Described(sword), 2u);  // the hero wields swords
  EXPECT_EQ(Described(axe), 1u);    // but not axes
  EXPECT_TRUE(io_->asked.empty());
}

TEST_F(ListDescriptionTest, ANegativeModeComparesARaisedCopyAndDescribesIt) {
  Carry({Item(list_test::kSword, 2)});
  const mode_row_t raised(*camp_, Carried()[0], 0, -2);
  EXPECT_EQ(Described(raised), 3u);  // the raised copy's comparison and description, the balloon
  EXPECT_TRUE(io_->asked.empty());   // a copy is not a belongings record
}

TEST_F(ListDescriptionTest, ModesOtherThanOneAndTwoCompareNothing) {
  const mode_row_t other(*camp_, Carried()[1], 1, 5);
  EXPECT_EQ(Described(other), 1u);
}

TEST_F(ListDescriptionTest, AnItemThatRaisesTheWornWeaponPreviewsIt) {
  const belongings_item_data_t whetstone(*camp_, Carried()[2], tovrane::data::item_box::belongings, 2);
  EXPECT_EQ(Described(whetstone), 3u);  // its own skill's range, the level preview, the balloon
  Carry({Item(list_test::kAxe, 2), Item(list_test::kWhetstone)});  // nothing worn: no preview
  const belongings_item_data_t alone(*camp_, Carried()[1], tovrane::data::item_box::belongings, 1);
  EXPECT_EQ(Described(alone), 2u);
}

}  // namespace
