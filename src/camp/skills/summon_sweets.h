// The two lists a skill opens to pick its subject: the summon list (the party's valets; deciding
// one calls it to the floor with the summoning skill) and the sweets list (the belongings;
// deciding a food applies the sweets skill to it). Both act through the data bridge, which
// refuses them outside the dungeon. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "camp/lists/item_rows.h"
#include "camp/lists/itemlike.h"
#include "camp/lists/packed_plugins.h"
#include "data/bridge/io_records.h"
#include "data/info/skill_records.h"

namespace tovrane::camp {

struct summon2_menu_t {
  // A valet of the table; the skill is set only when the bridge lets it be used.
  class data_t : public itemlike_data_t {
   public:
    static constexpr std::uint32_t kOnFloorColour = 0xffffff00;

    data_t(system_t& system, std::int32_t valet_id, const info::skillinf_t* skill)
        : system(&system), valet_id(valet_id), skill(skill) {}

    key_t key() const override;
    wstring_t name() const override;
    // Text 130 with the valet's level.
    wstring_t count_text() const override;
    bool is_choosable() const override;
    // A valet already on the floor is yellow, whether or not it can be summoned.
    std::uint32_t text_colour(bool enabled) const override;
    void describe(panel_list_t&, std::int32_t) const override {}
    void describe_detail(panel_list_t& requests) const override;
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    system_t* system;
    std::int32_t valet_id;
    const info::skillinf_t* skill;
  };

  // The valets for a summoning skill (`skill` null when the table lacks it). While the list is
  // open the radar keeps showing the youkai.
  class plugin_t : public itemlike_plugin_t {
   public:
    static constexpr text_id kCaption = 129;

    plugin_t(system_t& system, std::int32_t skill_id, const info::skillinf_t* skill);

    double list_width(double left, double, double) override { return left + 68; }
    void on_cursor(itemlike_menu_t& menu, list_widget_t& widget, menu_position_t& store) override;
    wstring_t title() override;
    wstring_t caption() override;
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    bool has_close_command() override { return true; }
    bool follows_active_player(itemlike_menu_t&) override { return true; }

    system_t* system;
    std::int32_t skill_id;
    const info::skillinf_t* skill;
    token_t radar;
  };
};

struct food2sweets_menu_t {
  // A carried item; foods of the sweets class can be chosen.
  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index, std::int32_t skill_id,
           const info::skillinf_t* skill)
        : belongings_item_data_t(system, record, data::item_box::belongings, index), skill_id(skill_id), skill(skill) {}

    bool is_choosable() const override;
    bool is_marked() const override { return false; }
    void describe_detail(panel_list_t& requests) const override { describe(requests, kCompare); }
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::int32_t skill_id;
    const info::skillinf_t* skill;
  };

  // The belongings for the sweets skill, always in their organized order.
  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t& system, const info::skillinf_t* skill)
        : belongings_plugin_t(system), skill_id(skill ? skill->id() : 0), skill(skill) {}

    double list_width(double left, double, double) override { return left + 68; }
    wstring_t title() override;
    bool follows_active_player(itemlike_menu_t&) override { return true; }
    bool digit_keys_register() override { return false; }
    bool empty_label() override { return true; }
    std::int32_t organize_mode() override { return 2; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;

    std::int32_t skill_id;
    const info::skillinf_t* skill;
  };
};

}  // namespace tovrane::camp
