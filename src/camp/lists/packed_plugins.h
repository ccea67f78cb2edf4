// The plug-ins of the lists over a stored item container (the belongings, the storage, the
// delivery box): ten items per page with page buttons, a caption "page/pages", the organize
// order, and the title "text n/capacity". Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "camp/lists/item_rows.h"
#include "camp/lists/itemlike.h"
#include "data/item/containers/item_tables.h"

namespace menu2 {
class CVirtual;
}

namespace tovrane::camp {

// A list that can sort its items.
class organizable_t {
 public:
  virtual ~organizable_t() = default;
  // Whether the list counts as organized already.
  virtual bool empty_label() = 0;
  // The items to organize; null when there are none.
  virtual std::vector<data::item_t>* organize_vector() = 0;
  virtual void organize() = 0;
};

// The paging state of a list.
class paged_item_plugin_t : public virtual itemlike_plugin_t {
 public:
  static constexpr std::int32_t kRowsPerPage = 10;

  bool is_paged() const override { return paged != 0; }
  std::int32_t page() const override { return current_page; }
  std::int32_t page_count() const override { return pages; }
  void prepare(bool organize_row_shown) override { organize_row = organize_row_shown ? 1 : 0; }

  std::int32_t current_page = 0;
  std::int32_t pages = 1;
  std::uint8_t paged = 1;
  std::uint8_t organize_row = 1;
  std::weak_ptr<node_t> list;  // the list menu, set when the menu takes the plug-in
};

class packed_itemlike_plugin_t : public organizable_t, public paged_item_plugin_t {
 public:
  packed_itemlike_plugin_t(system_t& system, data::item_box container);

  std::int32_t visible_rows() override;
  wstring_t caption() override;
  wstring_t row_prefix() override;
  void make_rows(list_widget_t& widget, itemlike_menu_t& menu) override;
  bool follows_active_player(itemlike_menu_t& menu) override;
  bool turn_page(std::int32_t step, bool repeat) override;

  bool empty_label() override { return false; }
  std::vector<data::item_t>* organize_vector() override;
  void organize() override;

  // "text n/capacity": the text of the id, the number of items and the container's capacity.
  wstring_t count_title(text_id id) const;
  // The row of one record; lists with their own rows override it.
  virtual std::unique_ptr<itemlike_data_t> make_row(const data::item_t& record, std::int32_t index);

  system_t* system;
  data::item_box container;
  // The page buttons' shared repeat state, kept so that a page button held down goes on
  // repeating across the rebuild its own page turn makes.
  std::shared_ptr<menu2::CVirtual> page_button_repeat;
  std::int32_t held_page_step = 0;  // the page button that fired last: -1 back, +1 on

 private:
  void make_page_buttons(list_widget_t& widget, itemlike_menu_t& menu);
};

class belongings_plugin_t : public packed_itemlike_plugin_t {
 public:
  explicit belongings_plugin_t(system_t& system) : packed_itemlike_plugin_t(system, data::item_box::belongings) {}
  bool digit_keys_register() override { return true; }
};

// The pages a container of `count` items fills: max(1, ceil(count / 10)).
std::int32_t page_count_for(std::size_t count);
// The record of `id` searched from `index` to the end of the belongings, then from the start:
// {found, index}, index -1 when absent.
std::pair<bool, std::int32_t> find_item_again(std::int32_t id, std::int32_t index);

}  // namespace tovrane::camp
