// The distribution menu: a grid in which the player hands youkon from the pool to one ally's
// three amounts in steps of 5, sees the totals and the money cost, and confirms. Confirming
// takes the youkon from the pool and the cost from the money, raises the amounts, plays the
// build-up effect and reports the change. Also the yes/no question every allies menu asks
// before it changes a valet (`confirm_valet_change`). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "camp/effects/buildup_effect.h"
#include "camp/menu/menu_node.h"
#include "core/node/inputter.h"
#include "gui/menu2/appearance/cursor_appearance.h"

namespace tovrane::camp {

class distribute_menu_t : public menu_node_t, public inputter::node_t, public buildup_effect_t {
 public:
  // Cell kinds.
  static constexpr std::int32_t kLower = 1, kRaise = 2, kConfirm = 3, kBack = 4;
  // Refusal reasons of a cell (its state; -1 allowed).
  static constexpr std::int32_t kAllowed = -1, kPoolShort = 1, kOverLimit = 2, kNothingToLower = 3, kAmountEmpty = 4,
                                kNothingPending = 5;
  static constexpr std::int32_t kStep = 5;
  static constexpr std::int32_t kColumns = 9, kRows = 5;
  static constexpr std::int32_t kLayout = 25;
  static constexpr std::int32_t kInputPriority = static_cast<std::int32_t>(0x80000007u);

  // The payload of a grid cell: kind, amount row (0 to 2; -1 for the command rows) and state.
  struct datum_t {
    std::int32_t kind = 0;
    std::int32_t row = -1;
    std::int32_t state = kAllowed;
  };
  struct event_t {
    std::int32_t kind = 0;
    std::int32_t row = -1;
    std::int32_t state = kAllowed;
    std::uint8_t flag = 0;  // clear: a refusal stays quiet
  };

  // The grid's highlight: over the raise and lower buttons two cells wide, centred on the
  // button's column, unless the cursor is on a command row.
  class CCursorAppearance : public menu2::CStandardCursorAppearance {
   public:
    void Update() override;
    void OnCursorMoved() override;

    std::uint8_t command_row = 0;
    menu2::GridT<int, int> last_cell{0, 0};
  };

  distribute_menu_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path,
                    std::int32_t valet);
  ~distribute_menu_t() override;

  void attach(bool first) override;
  void build() override;
  void after_build(widget_t& made) override;
  // The grid's input hook.
  menu2::Input_ID filter_input(menu2::Input_ID id, bool repeat, bool by_pointer) override;
  // Cells are chosen through the grid's own selection callback.
  void input(menu2::CMenu2Item*, const any::CAny&, const inputter::state_t&, bool) override {}
  // Carries out the queued events.
  void input(const inputter::state_t& state) override;

  // Recomputes the cells' texts, colours and states.
  void refresh(bool with_describe);
  // The previews of a cell (null: none).
  void describe_cell(const datum_t* cell);
  // The money the pending additions cost.
  std::int32_t cost_of_pending() const;
  // The cell's payload, or null.
  const datum_t* cell(std::int32_t column, std::int32_t row);

  std::deque<event_t> events;
  std::array<std::int32_t, 4> pending{};  // index 1 to 3
  panel_list_t lines;
  panel_list_t preview;
  std::uint8_t first_refresh = 0;
  std::int32_t valet;
  std::shared_ptr<CCursorAppearance> appearance;

 private:
  void fill(widget_t& made);
  void queue_cell(const menu2::CMenu2::grid_t& at, bool flag);
  // Adds `step` to the pending amount of `row` while its button allows.
  void step_pending(std::int32_t row, std::int32_t step, bool with_describe);
  // How many steps of 5 the pool and the total limit still allow.
  std::int64_t raise_steps_left() const;
  bool button_allows(std::int32_t column, std::int32_t row);
  void snap_column();
  void panel_preview(std::int32_t cost, const std::array<std::int32_t, 4>& changes, std::int32_t index,
                     std::int32_t step, std::int32_t help);
  void confirm(const inputter::state_t& state);
  // The apply step of the confirmation: youkon into the amounts, out of the pool, the cost paid.
  void apply(std::int32_t cost);

  std::uint8_t input_listed_ = 0;
};

// Opens the distribution menu of `valet` from `opener`; null when it could not be made.
std::shared_ptr<distribute_menu_t> make_distribute_menu(system_t& system, menu_node_t& opener, std::int32_t valet);

// The money that raising the amounts by `changes` costs (only the points under each amount's
// limit count); 0 for a valet the table lacks.
std::int32_t youkon_changes_cost(std::int32_t valet, const std::array<std::int32_t, 4>& changes);

// Asks the yes/no question `question` (with the valet's name) about a change of `valet`. Yes runs
// `step` between a snapshot of the valet and the report of its change; the node is shown again
// after the report unless `close` is set, in which case it removes itself. No shows the node
// again, or with `close` set glides the pointer back onto its cursor.
void confirm_valet_change(menu_node_t& node, std::int32_t valet, std::int32_t question, std::function<void()> step,
                          bool close);

}  // namespace tovrane::camp
