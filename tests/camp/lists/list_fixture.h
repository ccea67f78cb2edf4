// Camp lists over fixture tables: an open camp with its balloon over a recording bridge (the
// dungeon switch, the overlays and equip questions it was asked), item masters of every kind
// the lists meet, category-0 texts for the list's own rows, and helpers that open a list,
// drive it (decide, cancel, left and right, a shortcut key) and read its rows back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "camp/describe/describe_fixture.h"
#include "camp/lists/itemlike_menu.h"
#include "camp/lists/packed_plugins.h"
#include "camp/lists/shortcut_keys.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_recorder.h"
#include "data/bridge/camp_io.h"
#include "data/config/key_config.h"
#include "data/item/containers/item_tables.h"
#include "data/state/tables/value_stores.h"
#include "data/state/tree/game_state_tree.h"
#include "device/input/input_state.h"
#include "gui/menu2/widgets/widgets.h"
#include "gui/widget/widget_records.h"

namespace list_test {

using tovrane::camp::itemlike_menu_t;
using tovrane::data::item_t;
using tovrane::wstring_t;

enum : std::int32_t {
  kHero = 10,      // the active character
  kAlly = 11,      // another wearer
  kSword = 700,    // weapon, order 6, family 1
  kAxe = 701,      // weapon, order 7, family 1
  kArmour = 702,   // armour, order 8, family 1
  kHerb = 600,     // usable, stacks of 5, order 2, family 2, identified by default
  kSeed = 601,     // usable, stacks of 9, order 3, family 2
  kStone = 602,    // usable, no stacks, order 4, family 3, skill value 5
  kScroll = 603,   // usable, order 1, family 4, unknown by default
  kTome = 604,     // usable, order 9, family 4
  kPebble = 605,   // as the stone, order 5, skill value 3
  kWhetstone = 606,  // usable, order 10: raises the worn weapon's level by 2
};

// The data bridge of the list tests: the camp's, with a dungeon switch and a record of the
// overlay and equip questions.
class list_test_io_t final : public tovrane::camp::camp_io_t {
 public:
  bool in_dungeon() override { return dungeon; }
  tovrane::camp::overlay_t* skill_range_overlay(tovrane::camp::overlay_t* out, const skill_t* skill) override {
    asked.push_back("skill " + std::to_string(skill ? skill->id() : 0));
    out->token = std::make_shared<int>(1);
    return out;
  }
  tovrane::camp::overlay_t* item_range_overlay(tovrane::camp::overlay_t* out, const skill_t* skill,
                                               const item_t* item) override {
    asked.push_back("item " + std::to_string(skill ? skill->id() : 0) + " " + std::to_string(item ? item->id : 0));
    out->token = std::make_shared<int>(2);
    return out;
  }
  bool can_equip(const std::int32_t& index, bool) override {
    asked.push_back("equip " + std::to_string(index));
    return true;
  }
  bool dungeon = false;
  std::vector<std::string> asked;
};

// A row that records its decides and answers a set result.
class answering_row_t final : public tovrane::camp::belongings_item_data_t {
 public:
  answering_row_t(tovrane::camp::system_t& system, const item_t& record, std::int32_t index, bool choosable,
                  tovrane::camp::io_t::result_id answer, std::shared_ptr<int> decides)
      : belongings_item_data_t(system, record, tovrane::data::item_box::belongings, index),
        choosable(choosable), answer(answer), decides(std::move(decides)) {}
  bool is_choosable() const override { return choosable; }
  tovrane::camp::io_t::result_id decide(itemlike_menu_t&, menu2::CMenu2Item&, const tovrane::inputter::state_t&,
                                        bool) const override {
    ++*decides;
    return answer;
  }
  std::unique_ptr<tovrane::camp::itemlike_data_t> clone() const override {
    return std::make_unique<answering_row_t>(*this);
  }
  bool choosable;
  tovrane::camp::io_t::result_id answer;
  std::shared_ptr<int> decides;
};

// The belongings list with rows that answer a set result.
class answering_plugin_t : public tovrane::camp::belongings_plugin_t {
 public:
  using belongings_plugin_t::belongings_plugin_t;
  std::unique_ptr<tovrane::camp::itemlike_data_t> make_row(const item_t& record, std::int32_t index) override {
    return std::make_unique<answering_row_t>(*system, record, index, index != refused_index, answer, decides);
  }
  bool has_close_command() override { return close; }
  wstring_t header_text() override { return header; }
  wstring_t title() override { return count_title(202); }
  bool close = true;
  std::int32_t refused_index = -1;
  tovrane::camp::io_t::result_id answer = tovrane::camp::io_t::done;
  std::shared_ptr<int> decides = std::make_shared<int>(0);
  wstring_t header;
};
using tovrane::wstring_t;

inline std::u16string Text(const wstring_t& text) { return std::u16string(tovrane::camp::text_view(text)); }

// A row as the list shows it.
struct shown_row_t {
  std::u16string text, count;
  std::uint32_t colour = 0;
  std::uint32_t flags = 0;
  std::int64_t integer = 0;  // an integer payload, else 0
  bool row = false;          // a row payload
  bool choosable = false;
};

class ListTest : public describe_test::DescribeTest {
 public:
  void SetUp() override {
    DescribeTest::SetUp();
    sort_mode_ = tovrane::Settings().BtlSortMode;
    tovrane::Settings().BtlSortMode = 2;
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
    // The order key of a master is its place in the file: the scroll 1, the herb 2, ... the tome 9.
    WriteMasters({describe_test::ItemMaster(kHero, 0, 0, 0).Set(20, 0x01),  // wields swords (class 1), not axes
                  describe_test::ItemMaster(kScroll, 10, 1, 0).Set(8, 4),
                  describe_test::ItemMaster(kHerb, 6, 5, 0x01).Set(8, 2),
                  describe_test::ItemMaster(kSeed, 6, 9, 0x01).Set(8, 2),
                  describe_test::ItemMaster(kStone, 10, 1, 0x01).Set(8, 3),
                  describe_test::ItemMaster(kPebble, 10, 1, 0x01).Set(8, 3),
                  describe_test::ItemMaster(kSword, 7, 1, 0).Set(8, 1),
                  describe_test::ItemMaster(kAxe, 7, 2, 0).Set(8, 1),
                  describe_test::ItemMaster(kArmour, 8, 0, 0).Set(8, 1),
                  describe_test::ItemMaster(kTome, 10, 1, 0x01).Set(8, 4),
                  describe_test::ItemMaster(kWhetstone, 10, 1, 0x01).Set(8, 3)});
    // The stone's and the pebble's values: their bases (flag 0x10), 5 and 3.
    WriteSkills({describe_test::EffectRow(0x10000020, 1, 0), describe_test::EffectRow(kStone, 2, 0x10, 0, 1.0f, 5.0f),
                 describe_test::EffectRow(kPebble, 2, 0x10, 0, 1.0f, 3.0f),
                 describe_test::EffectRow(kWhetstone, 14, 2, 7)});
    WriteTable("btChCode", {test_support::FldRecord(124).Set(0, 0x21100000 | kHero).Set(4, 0x0a)}, 124);
    items_ = {{kSword, "Sword"}, {kAxe, "Axe"},       {kArmour, "Armour"}, {kHerb, "Herb"},  {kSeed, "Seed"},
              {kStone, "Stone"}, {kScroll, "Scroll"}, {kTome, "Tome"},     {kPebble, "Pebble"},
              {kWhetstone, "Whetstone"}};
    WriteListTexts();
    tovrane::data::set_ivalue(0, kHero);
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).limit = 30;
    tovrane::data::KEYCFG::instance() = tovrane::data::KEYCFG::defaults();
  }
  void TearDown() override {
    list_.reset();
    tovrane::data::KEYCFG::instance() = tovrane::data::KEYCFG::defaults();
    tovrane::Settings().BtlSortMode = sort_mode_;
    DescribeTest::TearDown();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
  }

  // Category 0: the list's own rows and captions, each with its help line as a second text when
  // `help` names one; category 1: the item names.
  void WriteListTexts(const std::string& pages_caption = "%d/%d",
                      const std::vector<std::pair<int, std::string>>& help = {}) const {
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {43, "Close"}, {51, "Organize"}, {131, "Empty"}, {199, "%d/%d"}, {200, pages_caption}, {202, "Bag"}}) {
      std::string line;
      for (const auto& [help_id, help_line] : help)
        if (help_id == id) line = help_line;
      if (line.empty()) doc.Key(std::to_string(id)).String(text);
      else doc.Key(std::to_string(id)).OpenArray().String(text).String(line).Close();
    }
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : items_) doc.Key(std::to_string(id)).String(name);
    doc.Close();
    WriteFile("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
  }

  void OpenListCamp(const bool dungeon = false) {
    io_ = std::make_shared<list_test_io_t>();
    io_->dungeon = dungeon;
    ASSERT_EQ(tovrane::camp::start_camp_process(io_, std::make_shared<camp_test::balloon_facility_t>()), 1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    balloon_ = camp_->balloon_panel.get();
    sounds_.effects.clear();  // the test facility refuses to open a command menu
  }

  // Puts records into the belongings.
  static void Carry(const std::vector<item_t>& records) {
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records = records;
  }
  static const std::vector<item_t>& Carried() {
    return tovrane::data::item_table(tovrane::data::item_box::belongings).records;
  }
  // A record of the master: mode 1 unidentified, 2 identified, 0 as the master says.
  static item_t Item(const std::int32_t id, const std::int32_t mode = 0, const std::int32_t count = 1) {
    item_t item;
    tovrane::data::make_item_record(item, tovrane::master_table<tovrane::info::unitinf_t>().find(id), mode);
    if (!item.is_equipment()) item.set_stack(count);
    return item;
  }
  static item_t Worn(const std::int32_t id, const std::int32_t wearer) {
    item_t item = Item(id, 2);
    item.set_owner(wearer);
    return item;
  }

  // Opens a list over the plug-in as a root menu of the camp.
  itemlike_menu_t& Open(std::unique_ptr<tovrane::camp::itemlike_plugin_t> plugin) {
    list_ = tovrane::pre_shared::make<itemlike_menu_t>(*camp_, tovrane::camp::node_t::path_t{}, std::move(plugin),
                                                        itemlike_menu_t::decide_row_t(tovrane::camp::decide_row));
    menu2::CWidgets::instance().Refresh();  // the registry's pass of a frame gives the newest list the focus
    return *list_;
  }
  template <class Plugin = answering_plugin_t>
  Plugin& OpenBelongings(const std::function<void(Plugin&)>& set_up = {}) {
    auto plugin = std::make_unique<Plugin>(*camp_);
    Plugin& kept = *plugin;
    if (set_up) set_up(kept);
    Open(std::move(plugin));
    return kept;
  }

  std::vector<shown_row_t> Rows() const {
    std::vector<shown_row_t> rows;
    tovrane::widget::menu::menu_t& widget = *list_->widget;
    widget.for_each_item([&rows](const any::CAny& payload, menu2::CMenu2Item& left, menu2::CMenu2Item* right) {
      shown_row_t row;
      row.text = Trim(left.text);
      row.count = right ? Trim(right->text) : std::u16string();
      row.colour = left.color_active;
      row.flags = left.flags;
      if (payload.is_integer()) row.integer = payload.integer();
      if (const auto* pair = payload.get<tovrane::camp::row_payload_t>()) {
        row.row = true;
        row.choosable = pair->second;
      }
      rows.push_back(row);
      return true;
    });
    return rows;
  }
  std::vector<std::u16string> Texts() const {
    std::vector<std::u16string> texts;
    for (const shown_row_t& row : Rows()) texts.push_back(row.text);
    return texts;
  }
  // The item text without the separators the widget adds.
  static std::u16string Trim(const std::u16string& text) {
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return u"";
    return text.substr(first, text.find_last_not_of(u' ') - first + 1);
  }

  // Decides the row at `row` as the widget's decide would.
  void Decide(const std::int32_t row) {
    tovrane::widget::menu::menu_t& widget = *list_->widget;
    menu2::CMenu2Item* const item = widget.control().GetItemAt(0, row);
    ASSERT_NE(item, nullptr);
    const any::CAny* const payload = widget.get_payload(item);
    ASSERT_NE(payload, nullptr);
    state_ = InputState();
    widget.on_decide(state_, item, payload, false);
  }
  void Cancel() {
    state_ = InputState();
    list_->widget->on_cancel(state_, nullptr, nullptr, false);
  }
  // Left (-1) or right (+1) as the widget's raw input, fresh or repeated.
  menu2::Input_ID Turn(const std::int32_t step, const bool repeat) {
    return list_->filter_input(step < 0 ? menu2::Left : menu2::Right, repeat, false);
  }
  // The cursor row the next frame puts the cursor on (what the list reads as its current row).
  void PutCursor(const std::int32_t row) { list_->widget->pending_row = row; }

  // One input pass of the list's shortcut keys with the key of slot `slot` pressed now.
  void PressShortcut(const std::int32_t slot) {
    constexpr std::uint8_t kKeys[10] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
    tovrane::data::KEYCFG::instance().shortcuts[slot].binding.key = kKeys[slot];
    tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
    input.previous_keys[kKeys[slot]] = 0;
    input.keys[kKeys[slot]] = 0x80;
    state_ = InputState();
    list_->input(state_);
    input.keys[kKeys[slot]] = 0;
  }

  std::vector<std::u16string> Effects() const { return sounds_.effects; }

  // Writes the game state, forgets every table and reads the state back.
  static void SaveAndReload() {
    std::vector<std::uint8_t> saved;
    ASSERT_TRUE(tovrane::data::write_game_state(saved));
    data_test::GameStateTest::Forget();
    ASSERT_TRUE(tovrane::data::read_game_state(saved.data(), saved.data() + saved.size()));
  }

  std::shared_ptr<list_test_io_t> io_;
  std::shared_ptr<itemlike_menu_t> list_;
  tovrane::inputter::state_t state_;
  tovrane::core::test::RecordSoundPlays sounds_;
  std::int32_t sort_mode_ = 2;
};

}  // namespace list_test
