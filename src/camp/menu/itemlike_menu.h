// The item-list menus of the camp and their plug-in: what a list's kind changes in the common
// list (paging, the cursor row to select, quantities). The camp's menu base reads the plug-in's
// quantity hooks when it saves and restores a list's position; the defaults below describe a
// plain list of one page without quantities. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/menu/menu_node.h"

namespace tovrane::camp {

class itemlike_menu_t;

class itemlike_plugin_t {
 public:
  virtual ~itemlike_plugin_t() = default;

  virtual bool is_paged() const { return false; }
  virtual std::int32_t page() const { return 0; }
  virtual std::int32_t page_count() const { return 1; }
  // The row to select when the list is built (`first_build`) or rebuilt at `remembered_row`.
  virtual std::int32_t cursor_row_for(itemlike_menu_t& /*menu*/, bool /*first_build*/, std::int32_t remembered_row) {
    return remembered_row;
  }
  virtual bool has_quantity() const { return false; }
  virtual std::int32_t quantity_min() const { return 0; }
  virtual std::int32_t quantity_max() const { return 1; }
  // The row to put the cursor on (`reset`: the list was reset); negative: none.
  virtual std::int32_t adjust_cursor(itemlike_menu_t& /*menu*/, bool /*reset*/, std::int32_t proposed_row) {
    return proposed_row;
  }
};

class itemlike_menu_t : public menu_node_t {
 public:
  using menu_node_t::menu_node_t;
  // The plug-in goes first, before the menu base lets its panels and widget go.
  ~itemlike_menu_t() override { plugin.reset(); }

  std::unique_ptr<itemlike_plugin_t> plugin;
};

// The build-up lists' flags, newest last: the command menu appends one (true) each time it opens
// the build-up list; a flag lives as long as that list's plug-in.
std::vector<std::weak_ptr<bool>>& buildup_flag_list();

}  // namespace tovrane::camp
