// The storage's and the delivery counter's lists: entrust (the belongings, a chosen item goes
// into the storage), withdraw (the storage, a chosen item comes back into the belongings) and
// delivery (the delivery box, a chosen item comes into the belongings, or everything that fits
// goes into the storage through the receive-all row). One unit of a stack moves, the whole stack
// while a Control key is held. Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "camp/lists/item_rows.h"
#include "camp/lists/packed_plugins.h"

namespace tovrane::camp {

// A row of a container's list whose item moves to `destination` when chosen.
class moving_item_data_t : public belongings_item_data_t {
 public:
  moving_item_data_t(system_t& system, const data::item_t& record, data::item_box source, std::int32_t index,
                     data::item_box destination)
      : belongings_item_data_t(system, record, source, index), destination(destination) {}
  // "se003" and -1 when the bridge refuses; else "se001" and the bridge's answer (the list
  // rebuilds).
  io_t::result_id decide(itemlike_menu_t& menu, menu2::CMenu2Item& item, const inputter::state_t& state,
                         bool by_pointer) const override;
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<moving_item_data_t>(*this); }

  data::item_box destination;
};

// The header of a storage list: the text of `id` read with the numbers and capacities of the
// containers in order; a text that does not read them stands as written.
wstring_t container_counts_header(text_id id, std::initializer_list<data::item_box> containers);

struct entrust_menu_t {
  class data_t : public moving_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index)
        : moving_item_data_t(system, record, data::item_box::belongings, index, data::item_box::storage) {}
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };
  class plugin_t : public belongings_plugin_t {
   public:
    using belongings_plugin_t::belongings_plugin_t;
    std::int32_t window_width() override { return 337; }
    void on_open(menu_point_t& position) override;
    wstring_t title() override;
    // The storage's count and capacity.
    wstring_t header_text() override { return container_counts_header(145, {data::item_box::storage}); }
    bool has_close_command() override { return true; }
    bool marked_cursor() override { return true; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;
  };
};

struct withdraw_menu_t {
  class data_t : public moving_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index)
        : moving_item_data_t(system, record, data::item_box::storage, index, data::item_box::belongings) {}
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };
  class plugin_t : public packed_itemlike_plugin_t {
   public:
    explicit plugin_t(system_t& system) : packed_itemlike_plugin_t(system, data::item_box::storage) {}
    std::int32_t window_width() override { return 337; }
    void on_open(menu_point_t& position) override;
    wstring_t title() override;
    // The belongings' count and capacity.
    wstring_t header_text() override { return container_counts_header(144, {data::item_box::belongings}); }
    bool has_close_command() override { return true; }
    bool marked_cursor() override { return true; }
    bool follows_active_player(itemlike_menu_t&) override { return false; }
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;
  };
};

struct delivery_menu_t {
  static constexpr text_id kReceiveAll = 52;
  static constexpr text_id kBoxEmptyNotice = 184, kStorageFullNotice = 185;
  static constexpr text_id kFitsQuestion = 180, kFitsNotice = 181, kPartlyQuestion = 182, kPartlyNotice = 183;

  class data_t : public moving_item_data_t {
   public:
    data_t(system_t& system, const data::item_t& record, std::int32_t index)
        : moving_item_data_t(system, record, data::item_box::delivery, index, data::item_box::belongings) {}
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };
  class plugin_t : public packed_itemlike_plugin_t {
   public:
    // `opened_count`: the records the delivery box held when the list opened.
    plugin_t(system_t& system, std::int32_t opened_count)
        : packed_itemlike_plugin_t(system, data::item_box::delivery), opened_count(opened_count) {}
    std::int32_t visible_rows() override { return packed_itemlike_plugin_t::visible_rows() + 1; }
    std::int32_t window_width() override { return 374; }
    void on_open(menu_point_t& position) override;
    wstring_t title() override;
    // The belongings' count and capacity, then the storage's.
    wstring_t header_text() override {
      return container_counts_header(146, {data::item_box::belongings, data::item_box::storage});
    }
    // The receive-all row, then the box's items.
    void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
    bool has_close_command() override { return true; }
    bool marked_cursor() override { return true; }
    bool follows_active_player(itemlike_menu_t&) override { return false; }
    // The receive-all row; any other command row goes to the base.
    io_t::result_id on_decide(text_id id, bool enabled, const inputter::state_t& state) override;
    std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index) override;

    // Moves everything that fits from the box into the storage, shows the list again and tells
    // whether it all went.
    void receive_all(bool fits);

    std::int32_t opened_count;
  };

  // The delivery box holds nothing.
  static bool box_empty();
  // The storage holds at least its capacity and nothing of the box would merge into it.
  static bool storage_full();
};

}  // namespace tovrane::camp
