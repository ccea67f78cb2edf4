// The distribution grid: its cells and their states, the input hook, the event queue, the
// previews, the confirmation with its apply step, and the valet change question.
#include "camp/allies/distribute.h"

#include <algorithm>
#include <cmath>

#include "app/settings/settings_values.h"
#include "battle/hud/boxes.h"
#include "camp/allies/valet_rows.h"
#include "camp/describe/help_rows.h"
#include "camp/describe/line_list.h"
#include "camp/describe/valet_change.h"
#include "camp/panels/balloon_viewer.h"
#include "camp/panels/level_balloons.h"
#include "camp/panels/money_viewer.h"
#include "camp/system/system.h"
#include "core/node/pre_shared.h"
#include "core/sound/sound_effect.h"
#include "data/progress/youkon.h"
#include "data/state/tables/value_stores.h"
#include "gui/menu2/base/screen.h"
#include "platform/kernel/format.h"
#include "tlib/rounding.h"

namespace tovrane::camp {
namespace {

using grid_t = menu2::CMenu2::grid_t;

// Value store slots: the money that pays for the changes and the pool the added amounts are drawn
// from.
constexpr std::uint32_t kMoneySlot = 3, kPoolSlot = 4;
// Amounts are numbered 1 to 3; this index stands for all three together when asking for a limit or
// a balloon.
constexpr std::int32_t kEveryAmount = 4;
constexpr text_id kFirstLabel = 205, kRaiseText = 9, kLowerText = 12, kConfirmText = 57, kBackText = 43;
// The refusal notices are consecutive texts: input() adds the refusal state to
// kFirstRefusalNotice, so state 2 shows text 159. The order of the states and of these texts must
// stay in step.
constexpr text_id kConfirmQuestion = 152, kMoneyShort = 114, kFirstRefusalNotice = 157;
constexpr std::uint32_t kWhite = 0xffffffff, kGrey = 0xff808080, kYellow = 0xffffff00;
constexpr std::uint32_t kHeaderColour = 0xff00ffff, kHeaderOutline = 0xff000000;
// Columns 3 to 5 form the raise button and 6 to 8 the lower button, with their texts in the middle
// columns 4 and 7. The amount is written in column 6, the first cell of the lower button.
constexpr std::int32_t kRaiseColumn = 4, kLowerColumn = 7, kAmountColumn = 6, kTotalsColumn = 8;
constexpr std::int32_t kConfirmRow = 3, kBackRow = 4;
constexpr float kCellWidth = 30.000002f;
constexpr float kChangePlacement = -0.075f;
// Returned by filter_input() where it has dealt with the input itself, by queueing an event or by
// changing the amount.
constexpr auto kDropped = static_cast<menu2::Input_ID>(-1);

bool is_amount_row(const std::int32_t row) { return row >= 0 && row <= 2; }

std::int32_t pool() { return data::get_signed(kPoolSlot); }

// Element 0 is not used. The sum is made in 64 bits, so three large amounts cannot overflow it.
std::int64_t pending_sum(const std::array<std::int32_t, 4>& pending) {
  return std::int64_t{pending[1]} + pending[2] + pending[3];
}

// Where a cell's text is drawn: the columns it spans and how it is aligned there.
struct span_t {
  std::int32_t first = 0, last = 0;
};

// Gives the columns a text may cover; a negative row is the header. Outside the amount rows the
// raise column holds the confirm and back texts, which therefore get the wide span 1 to 7. Cells
// not named here keep to their own column.
span_t text_span(const grid_t& at) {
  if (at.y < 0) return at.x == 0 ? span_t{0, 5} : at.x == kTotalsColumn ? span_t{4, 8} : span_t{at.x, at.x};
  if (at.x == 0 && is_amount_row(at.y)) return {0, 3};  // a label reaches up to its raise button
  if (at.x == kRaiseColumn) return is_amount_row(at.y) ? span_t{3, 5} : span_t{1, 7};
  if (at.x == kAmountColumn) return {5, 6};
  if (at.x == kLowerColumn) return {6, 8};
  return {at.x, at.x};
}

menu2::CMenu2Item cell_item(const std::u16string& text, const std::uint32_t flags, const std::uint32_t colour,
                            any::CAny data) {
  menu2::CMenu2Item item(flags, text, colour, std::move(data));
  item.SetColor(colour);
  item.outline_color = kHeaderOutline;
  return item;
}

std::u16string text_of(const text_id id) { return std::u16string(text_view(message_text(id))); }

}  // namespace

// ---- The cursor appearance --------------------------------------------------------------------------

void distribute_menu_t::CCursorAppearance::Update() {
  // The base class sets up the ordinary cursor first; on command rows and label columns that
  // result stays as it is.
  menu2::CStandardCursorAppearance::Update();
  const std::int32_t column = grid_position.x;
  if (command_row || !is_amount_row(grid_position.y)) return;
  std::int32_t centre = -1;
  if (column >= 3 && column <= 5) centre = kRaiseColumn;
  if (column >= 6 && column <= 8) centre = kLowerColumn;
  if (centre < 0) return;
  // Replaces the quad with one two cells wide around the button's middle column, in coordinates
  // relative to the cursor's own cell. With w = 30 and the cursor in column 3, left is 30 - 15 -
  // 0.5 = 14.5 and right 74.5; in column 5, left is -45.5. Both land on the same place on screen,
  // so the frame stays put while the cursor moves within one button.
  const float w = std::trunc(size[0] + 0.5f), h = std::trunc(size[1] + 0.5f);
  const float left = static_cast<float>(centre - column) * w - w * 0.5f - 0.5f;
  const float right = left + 2.0f * w, bottom = h - 0.5f;
  positions[0] = D3DXVECTOR3(left, -0.5f, 0.0f);
  positions[1] = D3DXVECTOR3(right, -0.5f, 0.0f);
  positions[2] = D3DXVECTOR3(right, bottom, 0.0f);
  positions[3] = D3DXVECTOR3(left, bottom, 0.0f);
}

void distribute_menu_t::CCursorAppearance::OnCursorMoved() {
  // The quad's offset depends on the cursor's column, so a move within one button must mark it
  // dirty too.
  if (grid_position != last_cell) {
    last_cell = grid_position;
    dirty = 1;
  }
  menu2::CStandardCursorAppearance::OnCursorMoved();
}

// ---- Building ---------------------------------------------------------------------------------------

distribute_menu_t::distribute_menu_t(const std::weak_ptr<camp::node_t>& self, system_t& system, const path_t& parent_path,
                                     const std::int32_t valet_)
    : menu_node_t(self, system, parent_path), inputter::node_t(kInputPriority), valet(valet_) {
  // Building from the constructor means that the widget, if one could be made, exists before
  // attach() looks for it.
  build();
}

distribute_menu_t::~distribute_menu_t() = default;

void distribute_menu_t::attach(const bool first) {
  menu_node_t::attach(first);
  // Joins the input list once, and not without a widget.
  if (input_listed_ || !widget) return;
  if (const std::shared_ptr<camp::node_t> self = weak_this_.lock()) {
    // The shared pointer shares ownership with the camp node but points at its inputter base, so
    // the input list needs no ownership of its own kind.
    system->input_list().add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
    input_listed_ = 1;
  }
}

void distribute_menu_t::build() {
  if (!make_widget_menu(kLayout, menu_point_t{}, -1, -1, false, [this](widget_t& made, menu_position_t&) { fill(made); }))
    return;
  // Must be set before refresh(), which places the starting cursor on the first pass only.
  first_refresh = 1;
  refresh(true);
}

// Each column becomes a group with five items: three amount rows, confirm and back. refresh()
// fetches cells by column and row without checking for null, so cells without a text must be
// created as well. The states set here are only starting values that refresh() replaces.
void distribute_menu_t::fill(widget_t& made) {
  menu2::CMenu2& grid = made.control();
  appearance = std::make_shared<CCursorAppearance>();
  grid.SetCursorAppearance(appearance);
  grid.SetGroupCount(kColumns);
  for (std::int32_t column = 0; column < kColumns; ++column) {
    std::u16string header;
    std::uint32_t placement = 0;
    if (column == 0) header = std::u16string(text_view(categorized_text(valet)));
    if (column == kTotalsColumn) placement = menu2::kItemRight;
    grid.SetGroupCaption(column, cell_item(header, placement, kHeaderColour, any::CAny()));
    grid.SetCurrentGroup(column);
    std::deque<menu2::CMenu2Item>& items = grid.GetCurrentItems();
    items.clear();
    for (std::int32_t row = 0; row < 3; ++row) {
      // The label columns carry no datum, which is how on_select and describe_cell() recognise a
      // cell without an action.
      if (column <= 2) {
        items.push_back(cell_item(column == 0 ? text_of(kFirstLabel + row) : u"", 0, kWhite, any::CAny()));
      } else if (column <= 5) {
        // All three cells of a button carry the same datum, so each of them works as the button,
        // though only the middle one has the text.
        items.push_back(cell_item(column == kRaiseColumn ? text_of(kRaiseText) : u"", menu2::kItemCentred, kWhite,
                                  any::CAny(datum_t{kRaise, row, kAllowed})));
      } else {
        const std::u16string text = column == kLowerColumn ? text_of(kLowerText) : u"";
        const std::uint32_t placement = column == kAmountColumn ? menu2::kItemRight : menu2::kItemCentred;
        items.push_back(cell_item(text, placement, kWhite, any::CAny(datum_t{kLower, row, kAllowed})));
      }
    }
    // The command rows give every column the same datum, so the whole row acts as one button; the
    // row number -1 marks that no amount belongs to it.
    items.push_back(cell_item(column == kRaiseColumn ? text_of(kConfirmText) : u"", menu2::kItemCentred, kGrey,
                              any::CAny(datum_t{kConfirm, -1, kNothingPending})));
    items.push_back(cell_item(column == kRaiseColumn ? text_of(kBackText) : u"", menu2::kItemCentred, kWhite,
                              any::CAny(datum_t{kBack, -1, kAllowed})));
  }
  grid.SetCurrentGroup(0);
  grid.flags |= menu2::kRemeasure;
  // Keeps the cells at whole pixels as the screen scale changes: at scale 2 the width of about 60
  // becomes exactly 60. Sizes are set only when they differ, so an unchanged scale causes no new
  // layout from here.
  made.layout_hook = [](menu2::CMenu2& control) {
    const float cell = std::trunc(round_even_float(static_cast<float>(menu2::ScreenScale()) * kCellWidth));
    if (control.explicit_cell_size[0] != cell) control.SetCellSize(cell, control.explicit_cell_size[1]);
    if (control.size[0] != kColumns * cell) control.SetSize(kColumns * cell, control.size[1]);
  };
}

void distribute_menu_t::after_build(widget_t& made) {
  menu2::CMenu2& grid = made.control();
  const std::weak_ptr<camp::node_t> weak = weak_this_;
  // Selections are not carried out here but queued for input(), which acts once input is accepted.
  // The lock comes first, since the members may only be touched while the menu is alive. Leaving
  // without a decision counts as the back button.
  grid.on_select = [weak, this](menu2::CMenu2& control, const bool decided, const grid_t* at, bool) {
    const std::shared_ptr<camp::node_t> hold = weak.lock();
    if (!hold) return;
    if (!decided) {
      events.push_back({kBack, -1, kAllowed, 1});
      return;
    }
    const menu2::CMenu2Item* const item = at ? control.GetItem(*at) : nullptr;
    const datum_t* const datum = item ? item->data.get<datum_t>() : nullptr;
    if (!datum) {
      PlaySoundEffect(u"se003");
      return;
    }
    events.push_back({datum->kind, datum->row, datum->state, 1});
  };
  grid.on_cursor = [weak, this](menu2::CMenu2& control, const grid_t& at) {
    const std::shared_ptr<camp::node_t> hold = weak.lock();
    if (!hold) return;
    const menu2::CMenu2Item* const item = control.GetItem(at);
    describe_cell(item ? item->data.get<datum_t>() : nullptr);
  };
  // Texts of the buttons and headers reach over the neighbouring cells they belong to.
  grid.draw_item = [draw = grid.draw_item](const menu2::CMenu2& control, const menu2::CMenu2Item::SDrawParam& param) {
    // Wraps the drawing function that was installed before, which is captured by value; without
    // one there is nothing to draw.
    if (!draw) return;
    const span_t span = text_span(param.position);
    if (span.first == span.last && span.first == param.position.x) {
      draw(control, param);
      return;
    }
    menu2::CMenu2Item::SDrawParam wide = param;
    // Moves the left edge back to the span's first column and widens the cell. For column 4 with
    // span 3 to 5, left 120 and width 30 become left 90 and width 90.
    wide.left = param.left - static_cast<float>(param.position.x - span.first) * param.width;
    wide.width = static_cast<float>(span.last - span.first + 1) * param.width;
    // The clip area has to grow with the cell, or the text would still be cut at the old edges.
    // Rounding outwards keeps partly covered pixels.
    if (param.clip) {
      const RECT area{static_cast<LONG>(std::floor(wide.left)), static_cast<LONG>(std::floor(wide.top)),
                      static_cast<LONG>(std::ceil(wide.left + wide.width)),
                      static_cast<LONG>(std::ceil(wide.top + wide.height))};
      param.clip->SetRect(&area);
    }
    draw(control, wide);
  };
}

// Null stands for a missing widget, a missing cell or a cell without a datum, so callers need only
// one check.
const distribute_menu_t::datum_t* distribute_menu_t::cell(const std::int32_t column, const std::int32_t row) {
  if (!widget) return nullptr;
  const menu2::CMenu2Item* const item = widget->control().GetItemAt(column, row);
  return item ? item->data.get<datum_t>() : nullptr;
}

// ---- Refresh ----------------------------------------------------------------------------------------

void distribute_menu_t::refresh(const bool with_describe) {
  // Rebuilds everything that depends on the stored and pending amounts: the status line, the
  // totals, the state and colour of each button and, on the first pass, the cursor. step_pending()
  // calls it after each change, so the states in the cells match pending.
  lines.clear();
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    if (std::shared_ptr<void> status = request_unit_status(*balloon, valet, 2)) lines.push_back(std::move(status));
  }
  if (!widget) return;
  menu2::CMenu2& grid = widget->control();
  const std::array<std::int32_t, 4> amounts = valet_youkon_values(valet);
  // The stored amounts do not contain the pending ones, so the total shown is the sum of both.
  const std::int64_t added = pending_sum(pending);
  const std::int64_t total = added + std::int64_t{amounts[1]} + amounts[2] + amounts[3];
  const std::int64_t limit = data::valet_youkon_slot_limit(valet, kEveryAmount);
  const std::int64_t available = pool();
  grid.groups[kTotalsColumn].caption.text =
      platform::Format(u"%d / %d", clamp_to_int32(total), clamp_to_int32(limit));
  ++grid.groups[kTotalsColumn].caption.revision;

  std::int32_t raise = kAllowed;
  // One more step must fit under the limit and be covered by the pool. If the pool falls short,
  // that is the reason given, even when the limit is reached too. With limit 10 and total 10, a
  // pool that still has a step left gives kOverLimit and an empty one kPoolShort.
  if (!(limit >= total + kStep && available >= added + kStep)) raise = available >= added + kStep ? kOverLimit : kPoolShort;
  std::int32_t first_raise = -1, first_lower = -1;
  for (std::int32_t row = 0; row < 3; ++row) {
    const std::size_t k = static_cast<std::size_t>(row + 1);
    for (std::int32_t column = 3; column <= 5; ++column) {
      menu2::CMenu2Item* const item = grid.GetItemAt(column, row);
      item->data = any::CAny(datum_t{kRaise, row, raise});
      item->SetColor(raise == kAllowed ? kWhite : kGrey);
    }
    std::int32_t lower = kAllowed;
    // Only pending points can be taken back, not stored ones. A stored amount of 5 with nothing
    // pending gives kNothingToLower, a stored amount of 0 gives kAmountEmpty.
    if (pending[k] < kStep) lower = amounts[k] < 1 ? kAmountEmpty : kNothingToLower;
    for (std::int32_t column = 6; column <= 8; ++column) {
      menu2::CMenu2Item* const item = grid.GetItemAt(column, row);
      item->data = any::CAny(datum_t{kLower, row, lower});
      item->SetColor(lower == kAllowed ? kWhite : kGrey);
    }
    menu2::CMenu2Item* const amount = grid.GetItemAt(kAmountColumn, row);
    std::u16string shown = platform::Format(u"%d  ", clamp_to_int32(std::int64_t{pending[k]} + amounts[k]));
    if (amount->text != shown) {
      amount->text = std::move(shown);
      ++amount->revision;  // the drawing keeps the laid-out text until the revision moves on
    }
    // The amount shares its cell with the lower button, whose loop may just have greyed it;
    // setting white afterwards keeps the number readable.
    amount->SetColor(kWhite);
    if (first_raise < 0 && raise == kAllowed) first_raise = row;
    if (first_lower < 0 && lower == kAllowed) first_lower = row;
  }
  const bool something = added > 0;
  for (std::int32_t column = 0; column < kColumns; ++column) {
    menu2::CMenu2Item* const item = grid.GetItemAt(column, kConfirmRow);
    item->data = any::CAny(datum_t{kConfirm, -1, something ? kAllowed : kNothingPending});
    item->SetColor(something ? kYellow : kGrey);
  }
  grid.flags |= menu2::kRemeasure;

  if (first_refresh) {
    first_refresh = 0;
    // The cursor starts on the first raise button that works, else on the first lower button, else
    // on the back row.
    grid_t at{kTotalsColumn, kBackRow};
    if (first_raise >= 0) {
      at = {kRaiseColumn, first_raise};
    } else if (first_lower >= 0) {
      at = {kLowerColumn, first_lower};
    }
    grid.SetCursorPos(at, true);
    if (Settings().CursorAutoMove) grid.WarpPointer(false, false);
  }
  // The pending amounts may have changed under a resting cursor, so its description is made again.
  // Callers that describe the cell themselves pass false.
  if (with_describe) {
    const menu2::CMenu2Item* const item = grid.GetItem(grid.GetCursor());
    describe_cell(item ? item->data.get<datum_t>() : nullptr);
  }
}

// ---- Description ------------------------------------------------------------------------------------

std::int32_t youkon_changes_cost(const std::int32_t valet, const std::array<std::int32_t, 4>& changes) {
  // A missing record costs nothing, so valet 0 gives 0.
  const data::valet_record_t* const record = valet != 0 ? data::valet_record(valet) : nullptr;
  if (!record) return 0;
  std::int64_t cost = 0;
  for (std::int32_t k = 1; k <= 3; ++k) {
    const std::int32_t change = changes[static_cast<std::size_t>(k)];
    if (change == 0) continue;
    // The price is asked for the amount to be reached, not for the difference: a stored 5 with a
    // change of 2 is priced as setting 7. Unchanged amounts are skipped and add no cost.
    const std::int64_t target = std::int64_t{record->youkon[static_cast<std::size_t>(k)]} + change;
    cost += data::youkon_set_cost(*record, k, clamp_to_int32(target));
  }
  return clamp_to_int32(cost);
}

std::int32_t distribute_menu_t::cost_of_pending() const { return youkon_changes_cost(valet, pending); }

// Gathers the panel requests for one description in preview, where they stay until describe_cell()
// clears it. The amount panel is tried as either viewer type, and the one that fits shows the cost
// or the drawn points as a negative change. A non-zero help text replaces the youkon preview, and
// index 0 leaves out the level balloon.
void distribute_menu_t::panel_preview(const std::int32_t cost, const std::array<std::int32_t, 4>& changes,
                                      const std::int32_t index, const std::int32_t step, const std::int32_t help) {
  const auto keep = [this](std::shared_ptr<void> request) {
    if (request) preview.push_back(std::move(request));
  };
  if (auto* const money = dynamic_cast<dynamic_money_viewer_t*>(system->amount_panel.get())) {
    keep(money->preview(clamp_to_int32(-std::int64_t{cost})));
  }
  if (auto* const youkon = dynamic_cast<dynamic_youkon_viewer_t*>(system->amount_panel.get())) {
    keep(youkon->make_youkon_modify(clamp_to_int32(-pending_sum(changes))));
  }
  if (balloon_viewer_t* const balloon = system->balloon_panel.get()) {
    keep(help != 0 ? add_help_row(*balloon, help).owner : request_youkon_preview(*balloon, valet, changes, index, step));
  }
  if (index != 0) keep(valet_youkon_balloon(valet, index, &changes, step));
}

void distribute_menu_t::describe_cell(const datum_t* const datum) {
  // Cleared before the null check, so a cell without a datum also drops the previous description.
  preview.clear();
  if (!datum) return;
  if (datum->kind == kRaise || datum->kind == kLower) {
    const std::int32_t k = datum->row + 1;
    if (datum->state == kAllowed) {
      const std::int32_t step = datum->kind == kRaise ? kStep : -kStep;
      // An allowed button is described as if it had already been pressed: the step goes into a
      // copy and pending stays untouched. With 2 pending, a raise previews 2 + kStep. A refused
      // button shows the pending state as it is.
      std::array<std::int32_t, 4> changes = pending;
      changes[static_cast<std::size_t>(k)] += step;
      panel_preview(youkon_changes_cost(valet, changes), changes, k, step, 0);
    } else {
      panel_preview(cost_of_pending(), pending, k, 0, 0);
    }
  } else if (datum->kind == kConfirm) {
    panel_preview(cost_of_pending(), pending, kEveryAmount, 0, 0);
  } else if (datum->kind == kBack) {
    panel_preview(0, {}, 0, 0, kBackText);
  }
  const std::uint8_t command = datum->kind == kConfirm || datum->kind == kBack ? 1 : 0;
  // The cursor has a different shape on command rows, so it is marked for redrawing when the kind
  // of row changes.
  if (appearance && appearance->command_row != command) {
    appearance->command_row = command;
    appearance->dirty = 1;
    if (widget) widget->control().flags |= menu2::kRefreshCursor;
  }
}

// ---- Input ------------------------------------------------------------------------------------------

bool distribute_menu_t::button_allows(const std::int32_t column, const std::int32_t row) {
  const datum_t* const datum = cell(column, row);
  return datum && datum->state == kAllowed;
}

// Moves the cursor to the middle of the nearer button: columns up to 5 go to 4, the others to 7.
// The command rows accept any column, so this is done before leaving them for the amount rows.
void distribute_menu_t::snap_column() {
  menu2::CMenu2& grid = widget->control();
  const grid_t at = grid.GetCursor();
  grid.SetCursorPos({at.x <= 5 ? kRaiseColumn : kLowerColumn, at.y}, true);
}

void distribute_menu_t::step_pending(const std::int32_t row, const std::int32_t step, const bool with_describe) {
  // Row 0 belongs to amount 1, hence the shift by one. Whether the step is allowed is for the
  // caller to check.
  std::int32_t& value = pending[static_cast<std::size_t>(row + 1)];
  value = clamp_to_int32(std::int64_t{value} + step);
  refresh(with_describe);
}

// Applies the same two limits as refresh(), but counts whole steps. With limit 20, total 12, pool
// 5 and 2 points pending, the room is 8 and the affordable rest 3, so three points decide the
// count. A negative rest gives 0.
std::int64_t distribute_menu_t::raise_steps_left() const {
  const std::array<std::int32_t, 4> amounts = valet_youkon_values(valet);
  const std::int64_t added = pending_sum(pending);
  const std::int64_t total = added + std::int64_t{amounts[1]} + amounts[2] + amounts[3];
  const std::int64_t room = std::int64_t{data::valet_youkon_slot_limit(valet, kEveryAmount)} - total;
  const std::int64_t affordable = std::int64_t{pool()} - added;
  return std::max<std::int64_t>(std::min(room, affordable) / kStep, 0);
}

// Copies the datum into the event, as the next refresh() replaces the cell's payload. The flag is
// 0 for a repeated key, which lets input() refuse it silently.
void distribute_menu_t::queue_cell(const grid_t& at, const bool flag) {
  const datum_t* const datum = cell(at.x, at.y);
  if (datum) events.push_back({datum->kind, datum->row, datum->state, static_cast<std::uint8_t>(flag ? 1 : 0)});
}

menu2::Input_ID distribute_menu_t::filter_input(const menu2::Input_ID id, const bool repeat, bool) {
  if (!widget) return menu2::None;
  menu2::CMenu2& grid = widget->control();
  const grid_t at = grid.GetCursor();
  const bool amount_row = is_amount_row(at.y);
  switch (id) {
    case menu2::Up:
      if (at.y == kConfirmRow) snap_column();
      return menu2::None;
    case menu2::Down:
      // Down on the last row wraps round to the amount rows, so the column is put on a button
      // first.
      if (!repeat && grid.wrap_vertical && at.y == kRows - 1) snap_column();
      return menu2::None;
    case menu2::Left:
    case menu2::Right: {
      if (!amount_row) return menu2::None;
      const std::int32_t low = id == menu2::Left ? 3 : 6;
      // Left belongs to the raise button and Right to the lower one. From outside its button the
      // key only brings the cursor there, to the near column 5 or 6; once inside, each press
      // queues a step instead of moving.
      if (at.x < low || at.x > low + 2) {
        grid.SetCursorPos({id == menu2::Left ? 5 : 6, at.y}, true);
        return id;
      }
      if (!cell(at.x, at.y)) return menu2::Decide;
      queue_cell(at, !repeat);
      return kDropped;
    }
    // On an amount row the Top and Bottom inputs change the amount, so the page keys provide the
    // jumps to the ends.
    case menu2::PageUp:
    case menu2::PageLeft: snap_column(); return menu2::Top;
    case menu2::PageDown:
    case menu2::PageRight: return menu2::Bottom;
    case menu2::Top:
    case menu2::Leftmost:
    case menu2::Bottom:
    case menu2::Rightmost: {
      if (!amount_row || repeat) return menu2::None;
      const bool raise = id == menu2::Top || id == menu2::Leftmost;
      const std::int32_t button = raise ? kRaiseColumn : kLowerColumn;
      if (button_allows(button, at.y)) {
        // As many steps as the button allows, counted at once (a large pool would take long).
        const std::int64_t steps = raise ? raise_steps_left() : pending[static_cast<std::size_t>(at.y + 1)] / kStep;
        // Refreshes without a description because the cell is described just below, which also
        // covers the case where the button allowed nothing. Lowering takes back whole steps only.
        step_pending(at.y, clamp_to_int32(steps * (raise ? kStep : -kStep)), false);
      }
      const menu2::CMenu2Item* const item = grid.GetItem(grid.GetCursor());
      describe_cell(item ? item->data.get<datum_t>() : nullptr);
      PlaySoundEffect(u"se004");
      grid.SetCursorPos({raise ? 5 : 6, at.y}, true);
      return raise ? menu2::Left : menu2::Right;
    }
    case menu2::Decide:
      if (!amount_row) return menu2::None;
      if (!cell(at.x, at.y)) return menu2::None;
      queue_cell(at, !repeat);
      return kDropped;
    case menu2::WheelUp:
    case menu2::WheelDown: {
      if (!amount_row) return menu2::None;
      const bool raise = id == menu2::WheelUp;
      // The wheel changes the amount at once, without the event queue. On an amount row the input
      // is dropped even if the button refuses, so the wheel does not move the cursor there.
      if (button_allows(raise ? kRaiseColumn : kLowerColumn, at.y)) {
        step_pending(at.y, raise ? kStep : -kStep, true);
        PlaySoundEffect(u"se004");
      }
      return kDropped;
    }
    default: return menu2::None;
  }
}

void distribute_menu_t::input(const inputter::state_t& state) {
  // Events stay queued until input is accepted.
  if (!state.accepts_input || events.empty()) return;
  const std::shared_ptr<camp::node_t> hold = weak_this_.lock();  // a cancel ends this menu
  std::int32_t refusal = 0;
  bool refused = false, command = false, quiet = false;
  // Works through the queue until an allowed event is found. A step or a confirmation ends the
  // call and leaves later events for the next one; back discards them. Refused events are used up
  // in passing, and the first one's state is kept for the notice.
  while (!events.empty()) {
    const event_t event = events.front();
    events.pop_front();
    if (event.state == kAllowed) {
      if (event.kind == kLower || event.kind == kRaise) {
        step_pending(event.row, event.kind == kRaise ? kStep : -kStep, true);
        PlaySoundEffect(u"se004");
        widget::menu::consume(state);
        return;
      }
      if (event.kind == kConfirm) {
        confirm(state);
        return;
      }
      if (event.kind == kBack) {
        events.clear();
        cancel(state, false);
        return;
      }
    }
    if (!refused) {
      refused = true;
      refusal = event.state;
    }
    if (event.kind == kConfirm || event.kind == kBack) {
      command = true;
    } else if (!event.flag) {
      quiet = true;
    }
  }
  widget::menu::consume(state);
  // A refused step from a held key makes neither sound nor notice, so holding a button at its
  // limit stays quiet. A refused command among the events overrides this.
  if (!command && quiet) return;
  PlaySoundEffect(u"se003");
  if (refusal >= kPoolShort && refusal <= kNothingPending) {
    Interface::show_notice(*system, kFirstRefusalNotice + refusal, nullptr);
  }
}

void distribute_menu_t::confirm(const inputter::state_t& state) {
  widget::menu::consume(state);
  // The cost is fixed before the question is asked and handed on to apply(). Too little money ends
  // here with a notice, and the pending amounts are kept.
  const std::int32_t cost = cost_of_pending();
  if (data::get_signed(kMoneySlot) < cost) {
    PlaySoundEffect(u"se003");
    Interface::show_notice(*system, kMoneyShort, nullptr);
    return;
  }
  const std::weak_ptr<camp::node_t> weak = weak_this_;
  // The answer handler holds the node while this step runs. The final true closes the menu after a
  // yes; after a no it stays open with its pending amounts.
  confirm_valet_change(*this, valet, kConfirmQuestion, [weak, this, cost] {
    if (weak.lock()) apply(cost);
  }, true);
}

// Takes the cost as a parameter because the loop changes the stored amounts: working it out
// afterwards would price the changes on top of the new values. The pool falls by the sum of the
// changes, and money is kept from going below 0. pending is cleared last, as the sum is still read
// from it.
void distribute_menu_t::apply(const std::int32_t cost) {
  play_buildup_effect(*system);
  for (std::int32_t k = 1; k <= 3; ++k) {
    const std::int32_t change = pending[static_cast<std::size_t>(k)];
    if (change != 0) data::add_valet_youkon(valet, k, change);
  }
  const std::int64_t added = pending_sum(pending);
  if (added != 0) data::set_youkon_pool(clamp_to_int32(std::int64_t{pool()} - added));
  const std::int64_t money = std::int64_t{data::get_signed(kMoneySlot)} - cost;
  data::set_ivalue(kMoneySlot, clamp_to_int32(std::max<std::int64_t>(money, 0)));
  pending.fill(0);
}

std::shared_ptr<distribute_menu_t> make_distribute_menu(system_t& system, menu_node_t& opener,
                                                        const std::int32_t valet) {
  return pre_shared::make<distribute_menu_t>(system, opener.path, valet);
}

// ---- The change question ----------------------------------------------------------------------------

void confirm_valet_change(menu_node_t& node, const std::int32_t valet, const std::int32_t question,
                          std::function<void()> step, const bool close) {
  system_t* const camp = node.system;
  const std::weak_ptr<node_t> weak = node.weak_from_this();
  const wstring_t text = message_with_text(question, categorized_text(valet));
  // The handler captures the node weakly, since it may be gone by the time of the answer. A yes
  // still goes on without it: only showing or closing the menu needs the node.
  const auto answer = [camp, weak, valet, step = std::move(step), close](const bool yes) {
    const std::shared_ptr<node_t> held = weak.lock();
    auto* const menu = dynamic_cast<menu_node_t*>(held.get());
    if (!yes) {
      if (!menu) return;
      // After a no, a menu that was not to be closed is shown again; the other kind only gets the
      // pointer back, if the setting asks for it.
      if (!close) {
        menu->show();
      } else if (Settings().CursorAutoMove && menu->widget) {
        menu->widget->control().WarpPointer(false, false);
      }
      return;
    }
    // The snapshot must be taken before the step runs, as the report compares it with the valet
    // afterwards. The status and level balloons are requested after the step, so they show the new
    // values.
    valet_change change{valet, take_valet_snapshot(valet), {}};
    if (step) step();
    if (balloon_viewer_t* const balloon = camp->balloon_panel.get()) {
      if (std::shared_ptr<void> status = request_unit_status(*balloon, valet, 2)) {
        change.panels.push_back(std::move(status));
      }
    }
    if (std::shared_ptr<void> levels = valet_youkon_balloon(valet, kEveryAmount, nullptr, 0)) {
      change.panels.push_back(std::move(levels));
    }
    std::function<void()> completion;
    // With close unset, the node is shown again through the report's completion, if it still
    // exists by then; otherwise the menu ends itself once the report has been started.
    if (!close) {
      completion = [weak] {
        if (const std::shared_ptr<node_t> shown = weak.lock()) shown->show();
      };
    }
    report_valet_change(change, kChangePlacement, *camp, std::move(completion));
    if (close && menu) menu->suicide();
  };
  Interface::show_query(*camp, text, answer, true);
  PlaySoundEffect(u"se001");
}

}  // namespace tovrane::camp
