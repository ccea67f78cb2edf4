// The shortcut list: the player's ten shortcut slots as the rows of a list, in slot order, each
// labelled with its number key. Deciding a row does what deciding the same thing in its own
// list does: a skill, devil art, repositioning or summon row starts it; an item row uses,
// equips, takes off or acts with the carried item, or opens the appraise, extra or transfer
// list for it. Slots naming something not at hand show disabled. The list never writes the
// slots. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "camp/lists/item_rows.h"
#include "camp/lists/itemlike.h"
#include "camp/skills/skill_lists.h"
#include "camp/skills/summon_sweets.h"
#include "data/bridge/io_records.h"

namespace tovrane::camp {

// Where the shortcut list opens.
inline constexpr menu_point_t kShortcutListPosition{160, 140};

struct shortcuts_menu_t {
  // `cursor`: the slot to open on (taken once; -1 none).
  class plugin_t : public itemlike_plugin_t {
   public:
    static constexpr text_id kTitle = 50;
    static constexpr text_id kCaption = 128;

    plugin_t(system_t& system, std::int32_t cursor) : system(&system), cursor(cursor) {}

    void on_open(menu_point_t& position) override { position = kShortcutListPosition; }
    wstring_t title() override;
    wstring_t caption() override;
    std::int32_t visible_rows() override { return -1; }
    std::int32_t window_width() override { return -1; }
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    std::int32_t initial_cursor() override { return std::exchange(cursor, -1); }
    bool has_close_command() override { return true; }
    bool digit_keys_choose() override { return true; }
    bool follows_active_player(itemlike_menu_t&) override { return true; }
    bool digit_keys_register() override { return false; }
    bool uses_balloon() override { return false; }

    system_t* system;
    std::int32_t cursor;
  };

  // What the skill rows add to the rows of their own lists.
  struct common_data_t {
    std::int32_t digit = 0;
    std::uint8_t listed = 0;                        // the skill can be offered now
    const info::skillinf_t* cost_skill = nullptr;   // whose cost or rate the row shows
    mutable std::uint8_t no_cost = 0;               // the difficulty's waiver, read once
    mutable std::uint8_t no_cost_known = 0;
  };

  // A skill row of list M (skill, devil, repositioning or summon) in a slot.
  template <class M>
  class skill_data_t : public M::data_t, public common_data_t {
   public:
    template <class... Args>
    explicit skill_data_t(const common_data_t& common, Args&&... args)
        : M::data_t(std::forward<Args>(args)...), common_data_t(common) {}

    wstring_t name() const override;
    wstring_t count_text() const override;
    bool is_choosable() const override { return listed != 0 && M::data_t::is_choosable(); }
    void describe(panel_list_t&, std::int32_t) const override {}
    void describe_detail(panel_list_t& requests) const override {
      if (listed) M::data_t::describe_detail(requests);
    }
    std::unique_ptr<itemlike_data_t> clone() const override {
      auto copy = std::make_unique<skill_data_t>(*this);
      copy->no_cost_known = 0;
      return copy;
    }
  };

  // A slot whose item the party carries: a copy of the record and its index in the belongings.
  class have_data_t : public item_data_t {
   public:
    have_data_t(system_t& system, const data::item_t& record, std::int32_t index, std::int32_t digit)
        : item_data_t(system, record), item_index(index), digit(digit) {}

    wstring_t name() const override;
    // The identified pieces of the item carried in all, for a stackable item.
    wstring_t count_text() const override;
    bool is_choosable() const override { return state() != 1; }
    void describe_detail(panel_list_t& requests) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override {
      auto copy = std::make_unique<have_data_t>(*this);
      copy->item_state = 0;
      return copy;
    }

    // What deciding does, worked out on first need: 1 nothing (the row is disabled), 2 appraise
    // list, 3 use, 4 extra list, 5 use, 6 equip, 7 take off, 8-10 act modes 0-2, 11 transfer list.
    std::int32_t state() const;

    data::item_box source = data::item_box::belongings;
    std::int32_t item_index;
    std::int32_t digit;
    mutable std::int32_t item_state = 0;

   private:
    std::int32_t work_out_state() const;
  };

  // A slot naming an item the party no longer carries, shown from a fresh record of its master
  // (equipment with the slot's plus level); disabled.
  class devoid_data_t : public item_data_t {
   public:
    devoid_data_t(system_t& system, const data::item_t& record, std::int32_t digit)
        : item_data_t(system, record), digit(digit) {}

    wstring_t name() const override;
    wstring_t count_text() const override { return wstring_t(); }
    bool is_choosable() const override { return false; }
    void describe_detail(panel_list_t& requests) const override;
    io_t::result_id decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&, bool) const override {
      return io_t::refused;
    }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<devoid_data_t>(*this); }

    std::int32_t digit;
  };

  // An empty slot (or one whose item has no master); disabled.
  class empty_data_t : public itemlike_data_t {
   public:
    empty_data_t(system_t& system, std::int32_t digit) : system(&system), digit(digit) {}

    key_t key() const override { return {0, 0}; }
    wstring_t name() const override;
    wstring_t count_text() const override { return wstring_t(); }
    bool is_choosable() const override { return false; }
    void describe(panel_list_t&, std::int32_t) const override {}
    void describe_detail(panel_list_t&) const override {}
    io_t::result_id decide(itemlike_menu_t&, menu2::CMenu2Item&, const inputter::state_t&, bool) const override {
      return io_t::refused;
    }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<empty_data_t>(*this); }

    system_t* system;
    std::int32_t digit;
  };
};

// Opens the shortcut list on `slot` as a root menu of the camp; the list, or null (with "se003")
// when its widget could not be made.
std::shared_ptr<itemlike_menu_t> open_shortcut_list(system_t& system, std::int32_t slot);

}  // namespace tovrane::camp
