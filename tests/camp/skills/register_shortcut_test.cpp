// The shortcut registration menu: what may be registered, the entries and where the cursor
// starts, writing and clearing a slot (kept through a save), moving to another slot with its key,
// the dungeon's close button, and the opening from a list's digit key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/lists/shortcut_keys.h"
#include "camp/skills/shortcut_fixture.h"
#include "gui/widget/font_text.h"

namespace shortcut_test {
namespace {

using tovrane::camp::register_shortcut_menu_t;

// Drives the registration menu by direct calls to its input, cancel, describe and key methods,
// without running frames. The menu hangs below a skill list kept in list_, and menu_ holds a
// strong reference, so its widget can still be looked at after a decision has closed it.
class RegisterShortcut : public ShortcutTest {
 protected:
  void TearDown() override {
    // The test's own reference goes first, before the base fixture takes down the camp that the
    // menu was opened in.
    menu_.reset();
    ShortcutTest::TearDown();
  }
  // Opens the registration as a child of a skill list.
  register_shortcut_menu_t& OpenRegistration(const std::int32_t slot, const shortcut_pair_t candidate) {
    // An existing list is reused, so a second opening becomes a child of the same list. A test
    // that wants a fresh list resets list_ beforehand.
    if (!list_) {
      list_ = tovrane::pre_shared::make<itemlike_menu_t>(
          *camp_, tovrane::camp::node_t::path_t{}, std::make_unique<tovrane::camp::skill_menu_t::plugin_t>(*camp_),
          itemlike_menu_t::decide_row_t(tovrane::camp::decide_row));
    }
    state_ = InputState();
    EXPECT_TRUE(tovrane::camp::open_register_shortcut_child(*list_, slot, candidate, state_));
    // The opener's result is only checked for success; the menu itself is fetched as the newest
    // one of its type.
    menu_ = Newest<register_shortcut_menu_t>();
    menu2::CWidgets::instance().Refresh();
    return *menu_;
  }
  std::u16string Caption() const { return Trim(menu_->widget->control().groups[0].caption.text); }
  // The entries: "text|colour".
  std::vector<std::u16string> Entries() const {
    std::vector<std::u16string> entries;
    menu_->widget->for_each_item([&entries](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
      // Only full opaque white counts as white. Any other active colour is reported as grey, so
      // the suffix tells whether an entry can be decided.
      entries.push_back(Trim(item.text) + (item.color_active == 0xffffffff ? u"|white" : u"|grey"));
      return true;
    });
    return entries;
  }
  // Hands the entry and its payload straight to the menu, wherever the cursor is. Row 0 registers
  // and row 1 clears.
  void DecideEntry(const std::int32_t row) {
    menu2::CMenu2Item* const item = menu_->widget->control().GetItemAt(0, row);
    ASSERT_NE(item, nullptr);
    state_ = InputState();
    menu_->input(item, *menu_->widget->get_payload(item), state_, false);
  }
  // One frame's look at the shortcut keys with the key of `slot` pressed now.
  void PressSlotKey(const std::int32_t slot) {
    constexpr std::uint8_t kKeys[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    // The index is the slot and the value its key, so slot 0 answers to '1' and slot 9 to '0'.
    // Only the pressed slot gets its binding here.
    tovrane::data::KEYCFG::instance().shortcuts[slot].binding.key = kKeys[slot];
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    // Up in the previous state and down in the current one makes this a fresh press, not a held
    // key.
    input.previous_keys[kKeys[slot]] = 0;
    input.keys[kKeys[slot]] = 0x80;
    menu_->take_shortcut_keys(menu_->widget->control());
    // Released again, so that a later call for another slot does not find this key still down.
    input.keys[kKeys[slot]] = 0;
  }

  std::shared_ptr<register_shortcut_menu_t> menu_;
};

TEST_F(RegisterShortcut, WhatMayBeRegistered) {
  StartCamp();
  struct case_t {
    const char* name;
    shortcut_pair_t candidate;
    bool registrable;
  };
  // The player's record from the fixture names only kTaught, which is why kStranger is refused
  // while the group ids pass without being listed. For items, a weapon of class 2 is refused, yet
  // an id with no master record at all is accepted.
  for (const case_t& c : {case_t{"grouped", {0x10000001, 0}, true}, {"group 50", {0x10000050, 0}, true},
                          {"group 51", {0x10000051, 0}, true}, {"group 52", {0x10000052, 0}, true},
                          {"taught", {kTaught, 0}, true}, {"stranger", {kStranger, 0}, false},
                          {"wieldable", {kBlade, 2}, true}, {"not wieldable", {kCleaver, 0}, false},
                          {"no master", {kMissing, 0}, true}, {"devil art", {skill_test::kArt, 0}, true},
                          {"plain item", {list_test::kHerb, 0}, true}, {"nothing", {0, 0}, false}}) {
    EXPECT_EQ(tovrane::camp::shortcut_registrable(c.candidate), c.registrable) << c.name;
  }
  // Dropping the loaded table makes the next lookup read the new one, whose single record has id
  // 11 and so is not the player's.
  tovrane::master_table<tovrane::info::masterinf_t>().reset();
  WriteTable("btMaster", {test_support::FldRecord(128).Set(0, 11)}, 128);
  EXPECT_TRUE(tovrane::camp::shortcut_registrable({kStranger, 0})) << "without the player's record any skill";
}

TEST_F(RegisterShortcut, TheCaptionEntriesAndFirstCursorFollowTheSlot) {
  StartCamp(false);
  SetSlot(9, {kTaught, 0});
  register_shortcut_menu_t& held = OpenRegistration(9, {kTaught, 0});
  EXPECT_EQ(Caption(), u"0 Taught");
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Register for Hero|grey", u"Clear for Hero|white", u"L43|white"}));
  EXPECT_EQ(held.widget->pending_row, 1) << "the slot holds the candidate: the cursor starts on clear";
  EXPECT_EQ(Effects(), std::vector<std::u16string>{});
  held.close_chain();

  // With list_ empty, the next opening builds a new list instead of hanging the menu on the chain
  // just closed.
  list_.reset();
  OpenRegistration(0, {kTaught, 0});
  EXPECT_EQ(Caption(), u"1 Taught");
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Register for Hero|white", u"Clear for Hero|grey", u"L43|white"}));
  EXPECT_EQ(menu_->widget->pending_row, 0);
  menu_->close_chain();

  list_.reset();
  OpenRegistration(3, {kCleaver, 0});
  // The cleaver cannot be wielded and slot 3 is empty, so neither action applies. The cursor then
  // starts on no row, although the back entry is white.
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Register for Hero|grey", u"Clear for Hero|grey", u"L43|white"}));
  EXPECT_EQ(menu_->widget->pending_row, tovrane::widget::menu::menu_t::kNoRow);
}

TEST_F(RegisterShortcut, RegisteringWritesTheSlotWhichSurvivesASave) {
  StartCamp(false);
  OpenRegistration(2, {kBlade, 3});
  DecideEntry(0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  EXPECT_EQ(menu_->widget, nullptr);
  EXPECT_NE(list_->widget, nullptr) << "the list stays";
  SaveAndReload();
  EXPECT_EQ(Slot(2), (shortcut_pair_t{kBlade, 3}));
  // The pair is packed with its second number in the upper 32 bits and the id in the lower:
  // {0x02000700, 3} becomes 0x0000000302000700.
  EXPECT_EQ(tovrane::data::shortcut_table()[2],
            static_cast<std::int64_t>((std::uint64_t{3} << 32) | static_cast<std::uint32_t>(kBlade)));

  sounds_.effects.clear();
  OpenRegistration(2, {kBlade, 3});
  DecideEntry(0);  // the register entry is grey now
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  // Possible because the refused decision left the menu open; clearing plays the same sound as
  // registering.
  DecideEntry(1);
  EXPECT_EQ(Slot(2), (shortcut_pair_t{}));
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003", u"se001"}));
}

TEST_F(RegisterShortcut, AnotherSlotsKeyMovesTheRegistrationThere) {
  StartCamp(false);
  // This reference stays valid after the menu closes only because menu_ still owns the object.
  // Reassigning menu_ must wait until the last use of first.
  register_shortcut_menu_t& first = OpenRegistration(3, {kTaught, 0});
  ASSERT_TRUE(first.widget->control().IsFocused());
  PressSlotKey(3);
  EXPECT_EQ(Newest<register_shortcut_menu_t>().get(), &first) << "the slot's own key does nothing";
  EXPECT_TRUE(Effects().empty());
  PressSlotKey(7);
  const auto moved = Newest<register_shortcut_menu_t>();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->slot, 7);
  EXPECT_EQ(moved->candidate, (shortcut_pair_t{kTaught, 0}));
  EXPECT_EQ(first.widget, nullptr) << "the first menu went";
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // Two steps is the depth of a direct child of the list; a menu opened below the first
  // registration would lie deeper.
  EXPECT_EQ(moved->path.size(), 2u) << "a child of the list";
  menu_ = moved;
  DecideEntry(0);
  EXPECT_EQ(Slot(7), (shortcut_pair_t{kTaught, 0}));
  // Moving carries the candidate along but writes nothing, so the slot left behind is still empty.
  EXPECT_EQ(Slot(3), (shortcut_pair_t{}));
}

TEST_F(RegisterShortcut, InTheDungeonTheCloseButtonStandsForTheBackEntry) {
  StartCamp(true);
  OpenRegistration(1, {kTaught, 0});
  EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"Register for Hero|white", u"Clear for Hero|grey"}));
  EXPECT_NE(menu_->widget->close_button, nullptr);
  state_ = InputState();
  // Cancelling has its own sound and closes the menu without touching the slot.
  menu_->cancel(state_, false);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
  EXPECT_EQ(menu_->widget, nullptr);
  EXPECT_EQ(Slot(1), (shortcut_pair_t{}));
}

TEST_F(RegisterShortcut, TheDescriptionPreviewsTheEntryUnderTheCursor) {
  StartCamp(false);
  SetSlot(5, {kFire, 0});
  OpenRegistration(5, {kTaught, 0});
  const auto preview = [this](const std::int32_t row) {
    tovrane::camp::panel_list_t panels;
    menu_->describe(menu_->widget->control().GetItemAt(0, row), panels);
    std::vector<std::u16string> texts;
    // Rows other than back describe nothing but the panel's preview line, its label and its text.
    for (const auto& kept : panels) texts.push_back(Text(std::static_pointer_cast<tovrane::widget::font_text_t>(kept)->text()));
    return texts;
  };
  ASSERT_NE(menu_->panel, nullptr);
  EXPECT_EQ(preview(0), (std::vector<std::u16string>{u"6", u"Taught"})) << "register: the candidate";
  // Slot 5 is labelled "6", one more than its index. Clear is grey although the slot is filled,
  // because it holds Fire and not the candidate; the preview therefore shows Fire staying.
  EXPECT_EQ(preview(1), (std::vector<std::u16string>{u"6", u"Fire"})) << "clear is grey: the slot as it is";
}

}  // namespace
}  // namespace shortcut_test
