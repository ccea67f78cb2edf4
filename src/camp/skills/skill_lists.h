// The three skill lists of the command menu: the active character's skills with their costs,
// the devil arts the party's valets lend with their rates, and the repositioning skills of the
// skill table. A row shows the skill's name and its right-hand text, describes the skill in the
// balloon with its range on the floor, and deciding it starts the skill as the player's action
// through the data bridge (the summoning skill and the sweets skill open a further list).
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "camp/lists/itemlike.h"
#include "data/bridge/io_records.h"
#include "data/info/skill_records.h"

namespace tovrane::camp {

inline constexpr std::int32_t kSummonSkill = 0x1000002c;
inline constexpr std::int32_t kSweetsSkill = 0x100000a1;
// The key every grouped skill (bit 7 of byte 84) registers under.
inline constexpr std::int32_t kGroupedSkillKey = 0x10000001;

// The prefix of the lists' own right-hand texts.
inline constexpr char16_t kCostPrefix[] = u" ";

// The skill list's right-hand text: " 0" after the prefix and a space without a record or when
// `no_cost`, text 169 for a negative cost, else the cost after the prefix and a space.
wstring_t skill_cost_text(const info::skillinf_t* skill, bool no_cost, const char16_t* prefix = kCostPrefix);
// The devil list's right-hand text: empty without a record or for rate 0, text 137 for an art
// that costs nothing, else the rate right-aligned in three places with "%" after the prefix.
wstring_t devil_rate_text(const info::skillinf_t* skill, const char16_t* prefix = kCostPrefix);
// Bit 1 of the current difficulty's flag byte; false while "Difficulty" is 0.
bool difficulty_waives_costs();

// What the rows of the three lists share: the skill, its name, and its balloon text.
class skill_list_row_t : public itemlike_data_t {
 public:
  skill_list_row_t(system_t& system, std::int32_t skill_id, const info::skillinf_t* skill)
      : system(&system), skill_id(skill_id), skill(skill) {}

  key_t key() const override { return {skill_id, 0}; }
  wstring_t name() const override;
  bool is_marked() const override { return true; }
  void describe(panel_list_t&, std::int32_t) const override {}

  system_t* system;
  std::int32_t skill_id;
  const info::skillinf_t* skill;  // null when the table lacks the id

 protected:
  // The skill's balloon text (when the camp has a balloon) and, with `overlay`, its range.
  void describe_skill(panel_list_t& requests, const info::skillinf_t* overlay) const;
};

// What the three plug-ins share: the camp system, the row to open on (-1: none; taken once),
// all rows visible at the automatic width, the close command, and the digit keys registering
// the row under the cursor.
class skill_list_plugin_t : public itemlike_plugin_t {
 public:
  skill_list_plugin_t(system_t& system, std::int32_t cursor) : system(&system), cursor(cursor) {}

  std::int32_t visible_rows() override { return -1; }
  std::int32_t window_width() override { return -1; }
  std::int32_t initial_cursor() override { return std::exchange(cursor, -1); }
  bool has_close_command() override { return true; }
  bool digit_keys_register() override { return true; }

  system_t* system;
  std::int32_t cursor;
};

struct skill_menu_t {
  class data_t : public skill_list_row_t {
   public:
    data_t(system_t& system, std::int32_t skill_id);

    key_t key() const override;
    wstring_t count_text() const override { return skill_cost_text(skill, no_cost != 0); }
    // The summoning skill can always be chosen: its list tells which valets can come.
    bool is_choosable() const override;
    void describe_detail(panel_list_t& requests) const override { describe_skill(requests, skill); }
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::uint8_t no_cost;
    std::uint8_t opens_summon;
  };

  class plugin_t : public skill_list_plugin_t {
   public:
    static constexpr std::int32_t kMostVisibleRows = 15;

    explicit plugin_t(system_t& system, std::int32_t cursor = -1) : skill_list_plugin_t(system, cursor) {}

    wstring_t title() override;
    wstring_t caption() override;
    // One per skill, with one more for the close row outside the dungeon, at most 15.
    std::int32_t visible_rows() override;
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    bool follows_active_player(itemlike_menu_t&) override { return true; }

    // Each character's skills as first shown, kept while the list lives.
    std::map<std::int32_t, std::vector<skill_row_t>> skill_lists;

   private:
    const std::vector<skill_row_t>& active_list();
  };
};

struct devil_menu_t {
  class data_t : public skill_list_row_t {
   public:
    data_t(system_t& system, std::int32_t skill_id, bool available)
        : skill_list_row_t(system, skill_id, info::skillinf_find(skill_id)), available(available ? 1 : 0) {}

    wstring_t count_text() const override { return devil_rate_text(skill); }
    bool is_choosable() const override;
    void describe_detail(panel_list_t& requests) const override { describe_skill(requests, skill); }
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::uint8_t available;
  };

  class plugin_t : public skill_list_plugin_t {
   public:
    explicit plugin_t(system_t& system, std::int32_t cursor = -1) : skill_list_plugin_t(system, cursor) {}

    wstring_t title() override;
    wstring_t caption() override;
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    bool follows_active_player(itemlike_menu_t&) override { return true; }
  };
};

struct repos_menu_t {
  class data_t : public skill_list_row_t {
   public:
    using skill_list_row_t::skill_list_row_t;

    wstring_t count_text() const override { return wstring_t(); }
    bool is_choosable() const override;
    // The range of the repositioning it makes, shown only while the row can be chosen.
    void describe_detail(panel_list_t& requests) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  class plugin_t : public skill_list_plugin_t {
   public:
    explicit plugin_t(system_t& system, std::int32_t cursor = -1) : skill_list_plugin_t(system, cursor) {}

    wstring_t title() override;
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
  };
};

}  // namespace tovrane::camp
