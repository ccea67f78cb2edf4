// The swap list: the belongings offered in exchange for the item the player holds in hand.
// Choosing a row asks the data bridge to swap the two; only the dungeon's bridge can, so in the
// camp every row is refused. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "camp/lists/item_rows.h"
#include "camp/lists/packed_plugins.h"

namespace tovrane::camp {

struct swap_menu_t {
  // A carried item the held one may be swapped for.
  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index,
           std::shared_ptr<const data::item_t> held)
        : belongings_item_data_t(system, record, data::item_box::belongings, index), held(std::move(held)) {}

    bool is_choosable() const override;
    // "se001" or "se003" by the bridge's answer, unless the bridge gave its own feedback.
    io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                           bool by_pointer) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::shared_ptr<const data::item_t> held;
  };

  // The belongings under the held item's name.
  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t& system, std::shared_ptr<const data::item_t> held);

    wstring_t title() override { return title_text; }
    bool marked_cursor() override { return false; }
    bool follows_active_player(itemlike_menu_t&) override { return true; }
    bool digit_keys_register() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;

    wstring_t title_text;
    std::shared_ptr<const data::item_t> held;
  };
};

}  // namespace tovrane::camp
