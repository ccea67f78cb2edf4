// The camp's facilities (the camp itself, the shop, the refinery, the storage, the delivery
// counter, the barn, the shortcut board): the panels each gives the camp system, the commands
// of its command list, what happens when the camp becomes active, and the value the script
// reads back from "Result" when the facility is released. Owned by the camp system through a
// shared pointer for the whole visit. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/node/draw_node.h"
#include "data/bridge/io_records.h"
#include "data/info/unit_records.h"
#include "tlib/text/basic_string.h"

namespace menu2 {
class CVirtual;
}

namespace tovrane::camp {

class system_t;
class io_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;

// A command of a command list: a label of the text tables (category 0).
using text_id = std::int32_t;

// Command colours (ARGB).
inline constexpr unsigned long command_white = 0xffffffffUL;
inline constexpr unsigned long command_yellow = 0xffffff00UL;
inline constexpr unsigned long command_grey = 0xff808080UL;

class facilitator_t {
 public:
  virtual ~facilitator_t() = default;

  // The facility's panels, asked once each by the camp system while it is built; null: none.
  virtual std::shared_ptr<status_viewer_t> make_status_panel(system_t& /*system*/) { return nullptr; }
  virtual std::shared_ptr<money_viewer_t> make_amount_panel(system_t& /*system*/) { return nullptr; }
  virtual std::shared_ptr<balloon_viewer_t> make_balloon_panel(system_t& /*system*/) { return nullptr; }
  // Opens the facility's first menu; false when none came back (the system then plays the
  // refusal sound and the camp ends with no menu).
  virtual bool activate(system_t& system) = 0;
  virtual bool allows_close() { return true; }
  // Whether the command menu holds the balloon help while it is open.
  virtual bool uses_balloon() const { return true; }

  // The facility draws its own background: the scene behind the camp does not advance.
  std::uint8_t own_background = 0;
  // Opened over a story scene: that scene keeps animating while its script waits.
  std::uint8_t over_script = 0;
  // Opened by the script's camp call rather than from the dungeon menu (the status panel then
  // shows the best level).
  std::uint8_t opened_by_script = 0;

  // Sets the two flags that tell a script's facility from one opened in the dungeon: a script's
  // facility keeps no battle moving behind it.
  void set_opened_by_script(const bool by_script) { opened_by_script = own_background = by_script ? 1 : 0; }
};

// A facility that shows a picture of its own behind the camp's menus.
class has_bg_name_t {
 public:
  virtual const wstring_t& bg_name() const = 0;

 protected:
  ~has_bg_name_t() = default;
};

// What lay on the player's cell when the camp's command list was filled in the dungeon.
struct pending_lists_t {
  std::vector<data::item_t> items;
  std::vector<const info::unitinf_t*> others;
};

// A facility that opens a command menu on activation.
class command_facilitator_t : public facilitator_t {
 public:
  using add_command_t = std::function<void(text_id, bool, unsigned long)>;

  std::shared_ptr<status_viewer_t> make_status_panel(system_t& system) override;
  std::shared_ptr<balloon_viewer_t> make_balloon_panel(system_t& system) override;
  bool activate(system_t& system) override;

  // Calls `add` once per command in display order. `several_players`: the player table holds
  // more than one player.
  virtual void fill_commands(io_t& io, bool several_players, const add_command_t& add) = 0;
  // The lists taken from the player's cell, or null when there are none.
  virtual const pending_lists_t* pending_results() const { return nullptr; }
  virtual void clear_pending() {}
};

class static_money_facilitator_t : public command_facilitator_t {
 public:
  std::shared_ptr<money_viewer_t> make_amount_panel(system_t& system) override;
};

class dynamic_money_facilitator_t : public command_facilitator_t {
 public:
  std::shared_ptr<money_viewer_t> make_amount_panel(system_t& system) override;
  // Read by the dynamic money panel: the shop's mode, 0 for the refinery.
  std::int32_t money_mode = 0;
};

class static_youkon_facilitator_t : public command_facilitator_t {
 public:
  std::shared_ptr<money_viewer_t> make_amount_panel(system_t& system) override;
};

class dynamic_youkon_facilitator_t : public command_facilitator_t {
 public:
  std::shared_ptr<money_viewer_t> make_amount_panel(system_t& system) override;
};

// The camp itself. Outside the dungeon it draws a blurred copy of the scene behind it under
// everything else of the camp.
class camp_t : public std::enable_shared_from_this<camp_t>, public draw::node_t, public static_youkon_facilitator_t {
 public:
  static constexpr draw::priority_id draw_priority = static_cast<draw::priority_id>(0x80000002u);

  camp_t();
  ~camp_t() override;

  bool activate(system_t& system) override;
  bool uses_balloon() const override { return false; }
  void fill_commands(io_t& io, bool several_players, const add_command_t& add) override;
  const pending_lists_t* pending_results() const override;
  void clear_pending() override;
  void draw(const draw::state_t& state) override;

  std::uint8_t registered = 0;
  std::shared_ptr<menu2::CVirtual> backdrop;
  // Left for the script in "Result" by a camp the script opened: 1 saved, 2 loaded, 3 the
  // options menu ended the camp.
  std::int32_t result = 0;
  pending_lists_t pending;

 private:
  void fill_dungeon_commands(io_t& io, const add_command_t& add);
};

// What a shop offers: pointers into the unit table, and the extra unit when the script gave a
// limit (a copy the shop owns, also pointed to from `units`).
struct shop_goods_t {
  std::vector<const info::unitinf_t*> units;
  std::int32_t extra_limit = 0;
  std::shared_ptr<info::unitinf_t> extra_unit;  // the goods list writes its unlock mask
};

// The unit offered with a limit when the script names a negative number in a selling shop.
inline constexpr std::int32_t shop_extra_unit_id = 0x080200ff;

// The offer of a shop of `mode` for the script's list of numbers: shop ids, unit ids and, in
// mode 0, negative limits.
shop_goods_t build_shop_goods(std::int32_t mode, const std::vector<std::int32_t>& numbers);
// Drops repeated records (the first stays) and orders the rest by the unit table's order key,
// equal keys in the order given.
void order_shop_goods(std::vector<const info::unitinf_t*>& units);

class shop_t : public dynamic_money_facilitator_t {
 public:
  shop_t(std::int32_t mode, const std::vector<std::int32_t>& numbers);
  ~shop_t() override;
  void fill_commands(io_t& io, bool several_players, const add_command_t& add) override;

  // 0 the selling and buying shop, 1 or 2 the exchange.
  std::int32_t mode = 0;
  // The player bought goods (set by the goods list after a purchase that changed the funds).
  std::uint8_t sold = 0;
  // The player sold belongings (set by the belongings list after a sale).
  std::uint8_t bought = 0;
  shop_goods_t goods;
};

class refinery_t : public dynamic_money_facilitator_t {
 public:
  refinery_t();
  ~refinery_t() override;
  void fill_commands(io_t& io, bool several_players, const add_command_t& add) override;
  std::uint8_t refined = 0;
};

class storage_t : public static_money_facilitator_t {
 public:
  storage_t();
  void fill_commands(io_t& io, bool several_players, const add_command_t& add) override;
};

class delivery_t : public static_money_facilitator_t {
 public:
  delivery_t();
  void fill_commands(io_t& io, bool several_players, const add_command_t& add) override;
};

class barn_t : public dynamic_youkon_facilitator_t, public has_bg_name_t {
 public:
  explicit barn_t(wstring_t name);
  void fill_commands(io_t& io, bool several_players, const add_command_t& add) override;
  const wstring_t& bg_name() const override { return name_; }

 private:
  wstring_t name_;
};

// The shortcut board: opens the shortcut list instead of a command menu.
class shortcut_t : public facilitator_t {
 public:
  explicit shortcut_t(std::int32_t slot) : slot(slot) {}
  std::shared_ptr<balloon_viewer_t> make_balloon_panel(system_t& system) override;
  bool activate(system_t& system) override;
  // The value the dungeon menu gave, handed to the shortcut list.
  std::int32_t slot = 0;
};

}  // namespace tovrane::camp
