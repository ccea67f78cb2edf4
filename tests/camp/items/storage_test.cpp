// The storage and delivery lists: entrusting into a full storage, withdrawing one unit or (with
// Control held) the whole stack, the headers' numbers, and the delivery box's receive-all row:
// grey and refused for an empty box, asking and telling whether everything fits, leaving the rest.
#include "camp/items/storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/facilities/facilitator.h"
#include "data/item/containers/item_tables.h"

namespace command_test {
namespace {

using tovrane::camp::delivery_menu_t;
using tovrane::camp::itemlike_menu_t;
using tovrane::data::item_box;

// The high bit of a key's state byte marks the key as held down.
constexpr std::uint8_t kKeyDown = 0x80;
// The Windows virtual-key code of the left Control key, used as an index into the application's
// key array.
constexpr int kLeftControl = 0xA2;

// The tests set up the bag, the storage and the delivery box directly, open a list with OpenList
// and then decide rows. Row 0 is the header, so the first entry is row 1.
class StorageTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    general_texts_ = {{47, {"Entrust"}},        {48, {"Withdraw"}},         {49, {"Delivery"}},
                      {52, {"Receive all"}},    {144, {"Bag %d/%d"}},       {145, {"Store %d/%d"}},
                      {146, {"%d/%d %d/%d"}},   {180, {"All fits"}},        {181, {"All stored"}},
                      {182, {"Part fits"}},     {183, {"Part stored"}},     {184, {"Box empty"}},
                      {185, {"Storage full"}}};
    WriteCommandTexts();
    // The limit is set for every test, so one that lowers it does not affect the next.
    Table(item_box::storage).limit = 5;
    // The tables are reached through free functions and outlive the fixture, so they are emptied
    // both here and in TearDown.
    Table(item_box::storage).records.clear();
    Table(item_box::delivery).records.clear();
  }
  void TearDown() override {
    // The key array belongs to a shared instance. A Control key left down would make later
    // withdrawals move whole stacks.
    tovrane::DIApplication::Instance()->keys[kLeftControl] = 0;
    list_.reset();
    Table(item_box::storage).records.clear();
    Table(item_box::delivery).records.clear();
    CommandTest::TearDown();
  }

  static tovrane::data::item_container_t& Table(const item_box box) {
    return tovrane::data::item_table_for_change(box);
  }
  // Checks read through the plain accessor, while Table returns a container that can be changed.
  static const std::vector<item_t>& Held(const item_box box) { return tovrane::data::item_table(box).records; }

  // Opens the facility and its list for `command`.
  void OpenList(std::shared_ptr<tovrane::camp::facilitator_t> facility, const std::int32_t command) {
    const std::shared_ptr<command_menu_t> menu = StartCommands(std::move(facility));
    ASSERT_NE(menu, nullptr);
    Choose(*menu, command);
    list_ = Newest<itemlike_menu_t>();
    ASSERT_NE(list_, nullptr);
  }
  // The delivery list's receive-all row: its text, enabled flag and colour.
  list_test::shown_row_t ReceiveAllRow() const { return Rows().at(1); }
  std::vector<std::u16string> Questions() const {
    std::vector<std::u16string> texts;
    for (const auto& box : Boxes<tovrane::Interface::query_msgbox_t>()) {
      // A box without a menu has no caption to read and is skipped.
      if (box->menu) texts.push_back(Trim(box->menu->control().groups[0].caption.text));
    }
    return texts;
  }
};

TEST_F(StorageTest, EntrustingIntoAFullStorageIsRefused) {
  Carry({Item(kSword, 2), Item(kHerb, 0, 2)});
  // One stone in a storage limited to one entry leaves no room, so the sword must stay in the bag.
  Table(item_box::storage).limit = 1;
  Table(item_box::storage).records = {Item(kStone, 0, 1)};
  OpenList(std::make_shared<tovrane::camp::storage_t>(), 47);
  EXPECT_EQ(Text(list_->plugin->title()), u"Entrust");
  EXPECT_EQ(Text(list_->plugin->header_text()), u"Store 1/1");
  EXPECT_EQ(list_->position.x, 422);
  sounds_.effects.clear();
  Decide(1);  // the sword, below the header
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(Carried().size(), 2u);
  EXPECT_EQ(Held(item_box::storage).size(), 1u);

  // The limit rises while the list is open, and the same row then succeeds. The room is therefore
  // checked when the row is decided, not when the list is built.
  Table(item_box::storage).limit = 2;
  sounds_.effects.clear();
  Decide(1);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  ASSERT_EQ(Held(item_box::storage).size(), 2u);
  // The sword is added behind the stone already stored.
  EXPECT_EQ(Held(item_box::storage)[1].id, kSword);
  EXPECT_EQ(Text(list_->plugin->header_text()), u"Store 2/2");
  EXPECT_NE(Texts()[1].find(u"Herb"), std::u16string::npos) << "the list rebuilt without the sword";
}

TEST_F(StorageTest, WithdrawingMovesOneUnitAndTheWholeStackWhileControlIsHeld) {
  Carry({});
  Table(item_box::storage).records = {Item(kHerb, 0, 4)};
  OpenList(std::make_shared<tovrane::camp::storage_t>(), 48);
  EXPECT_EQ(Text(list_->plugin->title()), u"Withdraw");
  EXPECT_EQ(Text(list_->plugin->header_text()), u"Bag 0/30");
  Decide(1);
  ASSERT_EQ(Carried().size(), 1u);
  // One unit leaves the stack of four, so one is carried and three stay stored.
  EXPECT_EQ(Carried()[0].stack(), 1);
  ASSERT_EQ(Held(item_box::storage).size(), 1u);
  EXPECT_EQ(Held(item_box::storage)[0].stack(), 3);
  EXPECT_EQ(Rows()[1].count, u"x3") << "the rest stays listed";

  // The state is written straight into the key array and must be in place before the decision. The
  // three units left then join the one carried, making four.
  tovrane::DIApplication::Instance()->keys[kLeftControl] = kKeyDown;
  Decide(1);
  EXPECT_TRUE(Held(item_box::storage).empty());
  ASSERT_EQ(Carried().size(), 1u);
  EXPECT_EQ(Carried()[0].stack(), 4) << "the whole stack joined the carried one";
}

TEST_F(StorageTest, TheDeliveryHeaderShowsFourNumbersAndAnEmptyBoxGreysReceiveAll) {
  Carry({Item(kHerb, 0, 1), Item(kSword, 2)});
  Table(item_box::storage).records = {Item(kStone, 0, 1)};
  OpenList(std::make_shared<tovrane::camp::delivery_t>(), 49);
  EXPECT_EQ(Text(list_->plugin->title()), u"Delivery");
  // The first pair is the bag, two of 30, and the second the storage, one of five.
  EXPECT_EQ(Text(list_->plugin->header_text()), u"2/30 1/5");
  EXPECT_EQ(list_->position.x, 403);
  const list_test::shown_row_t row = ReceiveAllRow();
  EXPECT_EQ(row.text, u"{00}{00}Receive all") << "the list's row prefix first";
  EXPECT_EQ(row.colour, tovrane::camp::kDimmedRowColour);
  sounds_.effects.clear();
  // The grey row can still be decided. It answers with the refusal sound and a notice, without
  // asking a question.
  Decide(1);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(Notices(), (std::vector<std::u16string>{u"Box empty"}));
}

TEST_F(StorageTest, ReceivingAllWhenOnlyPartFitsAsksTellsAndLeavesTheRest) {
  Carry({});
  // One place is free. The three herbs fill it as a single stack, so the sword and the armour have
  // to stay in the box.
  Table(item_box::storage).limit = 2;
  Table(item_box::storage).records = {Item(kStone, 0, 1)};
  Table(item_box::delivery).records = {Item(kHerb, 0, 3), Item(kSword, 2), Item(list_test::kArmour, 2)};
  OpenList(std::make_shared<tovrane::camp::delivery_t>(), 49);
  // The opened count belongs to the delivery plugin itself, so the list's general plugin pointer
  // is cast first.
  auto* const plugin = dynamic_cast<delivery_menu_t::plugin_t*>(list_->plugin.get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->opened_count, 3);
  EXPECT_EQ(ReceiveAllRow().colour, tovrane::camp::kRowColour);
  EXPECT_EQ(Rows().size(), 6u) << "header, receive all, three items, close";
  sounds_.effects.clear();
  Decide(1);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  // Deciding the row just asks. Items move when the question's callback receives true.
  EXPECT_EQ(Questions(), (std::vector<std::u16string>{u"Part fits"}));
  const auto queries = Boxes<tovrane::Interface::query_msgbox_t>();
  ASSERT_EQ(queries.size(), 1u);
  // Calling the callback stands in for the player's answer. The queries vector keeps the box
  // alive, so the test can answer no and then yes on the same one.
  queries[0]->close_callback(false);
  EXPECT_EQ(Held(item_box::delivery).size(), 3u) << "no: nothing moves";
  queries[0]->close_callback(true);
  ASSERT_EQ(Held(item_box::storage).size(), 2u);
  EXPECT_EQ(Held(item_box::storage)[1].id, kHerb);
  ASSERT_EQ(Held(item_box::delivery).size(), 2u);
  EXPECT_EQ(Held(item_box::delivery)[0].id, kSword);
  EXPECT_EQ(Notices(), (std::vector<std::u16string>{u"Part stored"}));
  // Row 1 is receive all, so the first item left in the box is at row 2.
  EXPECT_NE(Texts()[2].find(u"Sword"), std::u16string::npos) << "the list shows the rest";
  // Two items are still waiting here, so a full storage greys the row just as an empty box does.
  EXPECT_EQ(ReceiveAllRow().colour, tovrane::camp::kDimmedRowColour) << "the storage is full now";
}

TEST_F(StorageTest, ReceivingAllThatFitsEmptiesTheBox) {
  Carry({});
  Table(item_box::storage).records = {Item(kHerb, 0, 2)};
  Table(item_box::delivery).records = {Item(kHerb, 0, 3), Item(kSword, 2)};
  OpenList(std::make_shared<tovrane::camp::delivery_t>(), 49);
  Decide(1);
  EXPECT_EQ(Questions(), (std::vector<std::u16string>{u"All fits"}));
  Boxes<tovrane::Interface::query_msgbox_t>()[0]->close_callback(true);
  EXPECT_TRUE(Held(item_box::delivery).empty());
  // The delivered herbs join the stored stack, 2 + 3 = 5, and take no place of their own. The
  // sword takes the second place, well within the limit of five.
  ASSERT_EQ(Held(item_box::storage).size(), 2u);
  EXPECT_EQ(Held(item_box::storage)[0].stack(), 5) << "the herbs merged";
  EXPECT_EQ(Notices(), (std::vector<std::u16string>{u"All stored"}));
}

}  // namespace
}  // namespace command_test
