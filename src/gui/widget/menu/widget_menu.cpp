// The widget menu: construction, its control's bindings, the item operations and the queries.
#include "gui/widget/menu/widget_menu.h"

#include <cmath>
#include <limits>

#include "device/fonts/user_icon.h"
#include "gui/menu2/widgets/widgets.h"
#include "gui/widget/frame_boxes.h"
#include "gui/widget/menu/aux_button.h"
#include "tlib/rounding.h"

namespace tovrane::widget::menu {
namespace {

// Sets up one menu control for a scene node and keeps the caller's payloads beside its items. The
// constructor makes the groups and binds callbacks that capture the menu, which the destructor
// takes off again since the control can live longer. Adding an item stores its payload first and
// writes the payload's position, counted from 1, into the item's data; lookups and visits go back
// through that number, so items and payloads must be cleared together. Decisions and scripted
// inputs are only put in queues here. Code that switches the control's current group has to
// restore it, because new items go to the current one.
constexpr std::uint32_t kCentred = 0x10000;
constexpr std::uint32_t kRightAligned = 0x20000;
constexpr std::uint32_t kCaptionFlags = 0x1001A;

std::weak_ptr<int>& raise_holder() {
  // Weak, so it does not keep the token alive itself: the menus that were raised own it, and it
  // expires with the last of them.
  static std::weak_ptr<int> holder;
  return holder;
}

menu2::CMenu2Item make_item(std::u16string text, const std::uint32_t color, const std::uint32_t flags) {
  menu2::CMenu2Item item(flags, std::move(text), any::CAny());
  item.SetColor(color);
  return item;
}

}  // namespace

std::u16string to_u16(const wstring_t& text) {
  // The length is passed on, so the copy does not stop at a zero character inside the text.
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

// Two values are read from both position and align, so neither may be null. The row height is
// whole-number arithmetic: font size 24 gives 2880 / 100 = 28.
menu_t::menu_t(const std::int32_t input_priority, const std::int32_t font_size_, const bool two_columns,
               const float* position, const float width_, const std::int32_t rows_, const std::int32_t* align)
    : draw::node_t(0, 0.0f),
      inputter::node_t(input_priority),
      requested_position{position[0], position[1]},
      width(width_),
      rows(rows_),
      font_size(font_size_),
      pending_scroll(std::numeric_limits<float>::quiet_NaN()),
      separator(to_basic_string_t(u"  ")),
      laid_out_width_(width_),
      row_height_(font_size_ * 120 / 100),
      cached_layout_(stale(layout_revision)) {
  // Only the anchor gets a number in place of NaN; requested_position keeps the NaN as given.
  position_ = D3DXVECTOR2(std::isnan(position[0]) ? 640.0f : position[0], std::isnan(position[1]) ? 360.0f : position[1]);
  align_ = {align[0], align[1]};
  if (two_columns) second_column_ = std::make_unique<second_column_t>();
  control_ = menu2::make_menu2_ptr(menu2::kAutoPair, menu2::kAutoPair,
                                   [this](menu2::CMenu2&, const bool decided, const menu2::CMenu2::grid_t* at,
                                          const bool by_pointer) {
                                     // The report is only queued, so no owner callback runs from
                                     // inside the control. A missing cell is noted as -1, -1.
                                     reports_.push_back({decided, at ? at->x : -1, at ? at->y : -1, by_pointer});
                                   });
  menu2::CMenu2& c = *control_;
  c.visible = 0;
  c.warp_request = menu2::kWarpNone;
  c.SetWrap(false, true);
  c.decide_without_position = 0;
  c.cancel_without_position = 1;
  if (frame_variant_switch) {
    // The cast gives null for any other kind of frame, which is then left as it is.
    if (auto* frame = dynamic_cast<menu2::CStandardFrameAppearance*>(c.frame_appearance.get())) frame->variant = 1;
  }
  menu2::CWidget::CLongCancel::instance(c.long_cancel, true);
  // The groups exist from the start, so a caption given before the first item has its group.
  if (c.SetGroupCount(two_columns ? 2 : 1)) c.flags |= menu2::kRemeasure;
  if (two_columns) {
    if (c.cursor_appearance && !c.cursor_appearance->row_cursor) {
      c.cursor_appearance->row_cursor = 1;
      c.cursor_appearance->dirty = 1;
    }
  }
  // Comes after second_column_ is made, because the bindings depend on it.
  bind_control();
}

// The control is public and may be kept by others: it must not call back into this menu after its end,
// nor stay in the registry's order as a menu nobody owns.
menu_t::~menu_t() {
  if (!control_) return;
  menu2::CMenu2& c = *control_;
  c.on_select = nullptr;
  c.input_final = nullptr;
  // Gets the default drawer in place of the one that captured this menu. The input map, cursor and
  // pre-draw callbacks capture nothing and can stay.
  c.draw_item = menu2::CMenu2Item::CDefaultDraw{};
  c.post_draw = nullptr;
  menu2::CWidgets::instance().Unregister(control_.get());
}

void menu_t::bind_control() {
  menu2::CMenu2& c = *control_;
  // With two columns a row is one choice, so sideways inputs are free to move by pages or to the
  // ends of the list.
  if (second_column_) {
    c.input_map = [](menu2::CMenu2&, const menu2::Input_ID id, bool, bool, const bool dragging) {
      if (dragging) return menu2::None;
      switch (id) {
        case menu2::Left:
        case menu2::PageLeft: return menu2::PageUp;
        case menu2::Right:
        case menu2::PageRight: return menu2::PageDown;
        case menu2::Leftmost: return menu2::Top;
        case menu2::Rightmost: return menu2::Bottom;
        default: return menu2::None;
      }
    };
    c.on_cursor = [](menu2::CMenu2& control, const menu2::CMenu2::grid_t& at) {
      const int last = control.GroupCount() - 1;
      // Moves the cursor to the last column of the same row: with two groups {0, 4} becomes {1,
      // 4}. The test on at.x also ends the recursion if the move calls this again.
      if (control.GroupCount() > 1 && at.x != last) control.SetCursorPos({last, at.y}, true);
    };
  }
  c.input_final = [this](menu2::CMenu2&, const menu2::Input_ID id, const bool repeat, const bool by_pointer,
                         const bool dragging) { return queue_input(id, repeat, by_pointer, dragging); };
  c.draw_item = [this](const menu2::CMenu2& control, const menu2::CMenu2Item::SDrawParam& param) {
    draw_item(control, param);
  };
  c.pre_draw = [](const menu2::CMenu2&, bool) { return true; };
  c.post_draw = [this](const menu2::CMenu2&, const bool mask_only) {
    // A pass that draws only the mask leaves the buttons out.
    if (!mask_only) draw_buttons(mask_only);
  };
}

// ---- Items ----------------------------------------------------------------------------------------

void menu_t::add_item(const wstring_t& text, any::CAny payload, const std::uint32_t color, const std::uint32_t flags) {
  // The separator is read when the item is added; changing it later leaves existing items as they
  // are.
  const std::u16string sep = to_u16(separator);
  append_item(make_item(sep + to_u16(text) + sep, color, flags | kCentred), make_item(u"", color, flags),
              std::move(payload));
}

void menu_t::add_item_ex(const std::int32_t mode, const wstring_t& text, any::CAny payload, const std::uint32_t color,
                         const std::uint32_t flags) {
  if (mode == 0) {
    add_item(text, std::move(payload), color, flags);
    return;
  }
  // Mode 1 aligns to the right and any other mode but 0 keeps the caller's flags. The separator
  // goes in front only, unlike the centred form.
  append_item(make_item(to_u16(separator) + to_u16(text), color, flags | (mode == 1 ? kRightAligned : 0)),
              make_item(u"", color, flags), std::move(payload));
}

void menu_t::add_item_pair(const wstring_t& left, const wstring_t& right, any::CAny payload, const std::uint32_t color,
                           const std::uint32_t left_flags, const std::uint32_t right_flags) {
  // The separators go on the outer sides: "Name" and "12" become "  Name" and "12  " with the
  // default one. A menu with one column drops the right text.
  append_item(make_item(to_u16(separator) + to_u16(left), color, left_flags),
              make_item(to_u16(right) + to_u16(separator), color, right_flags | kRightAligned), std::move(payload));
}

void menu_t::add_item_counted(const wstring_t& text, any::CAny payload) {
  // The count is always -1 here: "%d%s" of -1 and the separator.
  append_item(make_item(to_u16(separator) + to_u16(text), 0xFFFFFFFF, 0),
              make_item(u"-1" + to_u16(separator), 0xFFFFFFFF, kRightAligned), std::move(payload));
}

void menu_t::append_item(menu2::CMenu2Item left, menu2::CMenu2Item right, any::CAny payload) {
  payloads_.push_back(std::move(payload));
  // Taken after the push, so the third item gets 3 and finds its payload at index 2. Both halves
  // of a row carry the same number.
  const int position = static_cast<int>(payloads_.size());
  left.outline_color = outline_color;
  left.data = any::CAny(position);
  // The flag follows the text alone; whatever the caller passed for this bit is overwritten.
  if (left.text.find(u'`') != std::u16string::npos) {
    left.flags |= kBacktickSegments;
  } else {
    left.flags &= ~kBacktickSegments;
  }
  menu2::CMenu2& c = *control_;
  // Goes to the current group, which has to be 0 here for the left half to land in the first
  // column.
  c.GetCurrentItems().push_back(std::move(left));
  c.flags |= menu2::kRemeasure;
  if (second_column_ && c.GroupCount() > 1) {
    const int previous = c.current_group;
    c.SetCurrentGroup(1);
    right.outline_color = outline_color;
    right.data = any::CAny(position);
    c.GetCurrentItems().push_back(std::move(right));
    // Without this the next left half would be added to the right column.
    c.SetCurrentGroup(previous);
  }
}

void menu_t::add_caption(const wstring_t& text, const std::uint32_t color) {
  menu2::CMenu2& c = *control_;
  // Read before the caption is set, for the comparison at the end.
  const bool had = c.HasCaptions();
  const std::u16string sep = to_u16(separator);
  c.SetGroupCaption(0, make_item(sep + to_u16(text) + sep, color, kCaptionFlags));
  if (second_column_) {
    menu2::CMenu2Item empty;
    empty.outline_color = outline_color;
    // The second column gets an empty caption, so both groups have one.
    c.SetGroupCaption(1, std::move(empty));
  }
  // Only gaining or losing the caption row counts as a new layout; changing the text of an
  // existing caption does not.
  if (c.HasCaptions() != had) ++layout_revision;
}

void menu_t::clear_items() {
  menu2::CMenu2& c = *control_;
  const int previous = c.current_group;
  for (int group = 0; group < c.GroupCount(); ++group) {
    c.SetCurrentGroup(group);
    c.GetCurrentItems().clear();
  }
  c.SetCurrentGroup(previous);
  // The items hold positions in this list, so it may be emptied only along with them; numbering
  // then starts at 1 again.
  payloads_.clear();
  c.flags |= menu2::kRemeasure;
}

void menu_t::set_title(const wstring_t& title) { set_title(title, wstring_t()); }

void menu_t::set_title(const wstring_t& title, const wstring_t& caption) {
  constexpr std::uint32_t kTitleColour = 0xFF00FFFF;
  title_ = title;
  title_caption_ = caption;
  // add_caption() puts the separator around the whole as well, so "A" and "B" show as "  A  B  "
  // with the default one. The title takes the place of any earlier caption.
  const std::u16string text = caption.empty() ? to_u16(title) : to_u16(title) + to_u16(separator) + to_u16(caption);
  add_caption(to_basic_string_t(text), kTitleColour);
}

void menu_t::clear_remembered_view() {
  // Zero is a real request for the top, while NaN would mean that no scroll is pending.
  pending_scroll = 0.0f;
  pending_row = 0;
}

void menu_t::set_icon_sheet(const wstring_t& name) {
  // The width starts at 0, so the first call always goes through, even with a name equal to the
  // initial one.
  if (icon_width_ == 20 && name == icon_sheet_name_) return;
  icon_sheet_name_ = name;
  icon_width_ = 20;
  ++layout_revision;
  // Back to the value it has at construction, so the size used with the old sheet is not taken as
  // current.
  pixel_font_size_ = 0;
}

const any::CAny* menu_t::get_payload(const std::int32_t row) { return get_payload(control_->GetItemAt(0, row)); }

const any::CAny* menu_t::get_payload(const menu2::CMenu2Item* item) {
  // Items can be put into the public control directly, so the data may be no number of ours; such
  // an item has no payload.
  if (!item || !item->data.is_integer()) return nullptr;
  const std::int64_t position = item->data.integer();
  if (position < 1 || position > static_cast<std::int64_t>(payloads_.size())) return nullptr;
  // The pointer is good only until an item is added or the list is cleared, since the vector may
  // move its entries.
  return &payloads_[static_cast<std::size_t>(position - 1)];
}

std::int32_t menu_t::item_count() { return control_->ItemCount(); }

void menu_t::for_each_item(
    const std::function<bool(const any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& visitor) {
  menu2::CMenu2& c = *control_;
  if (c.GroupCount() < 1) return;
  // Restores the group on every way out, including an exception thrown by the visitor.
  struct restore_t {
    menu2::CMenu2& control;
    int group;
    ~restore_t() { control.SetCurrentGroup(group); }
  } restore{c, c.current_group};
  c.SetCurrentGroup(0);
  // Counted once, so items the visitor appends are not visited.
  const int count = c.ItemCount();
  for (int row = 0; row < count; ++row) {
    menu2::CMenu2Item* left = c.GetItemAt(0, row);
    const any::CAny* payload = get_payload(left);
    // Rows without a payload are passed over and do not end the visit.
    if (!payload) continue;
    menu2::CMenu2Item* right = second_column_ ? c.GetItemAt(1, row) : nullptr;
    if (!visitor(*payload, *left, right)) break;
  }
}

void menu_t::raise() {
  // Only the first call takes the token and opens a new top group; later calls just raise the
  // group. The number in the token is never read, only its lifetime matters.
  if (!raise_token_) {
    raise_token_ = raise_holder().lock();
    if (!raise_token_) {
      raise_token_ = std::make_shared<int>(0);
      raise_holder() = raise_token_;
    }
    menu2::CWidgets::instance().NewTopGroup(control_.get());
  }
  menu2::CWidgets::instance().RaiseGroup(control_.get());
}

void menu_t::notify_cursor() {
  // Runs the callback for the present cell without a move; with two columns the bound one then
  // puts the cursor in the last column.
  if (control_->on_cursor) control_->on_cursor(*control_, control_->GetCursor());
}

std::int32_t menu_t::get_screen_row() {
  menu2::CMenu2& c = *control_;
  std::int32_t r = pending_row;
  if (r == kNoRow) r = c.GetCursor().y;
  else if (r < 0) r = item_count() - r;
  // The cell size below is valid only after the layout. The result is the row less the rows
  // scrolled away: row 12, scroll 180 and cells of 30 give 12 - 6 = 6.
  c.MeasureAndLayout();
  const float cell = c.GetCellSize()[1];
  // A cell height of zero counts as no scroll, which avoids the division.
  const float scrolled = cell > 0.0f ? c.GetRequestedScroll()[1] / cell : 0.0f;
  return static_cast<std::int32_t>(round_even_float(static_cast<float>(r) - scrolled));
}

// A scroll still waiting to be applied wins over the one the control already has.
float menu_t::get_scroll_y() { return std::isnan(pending_scroll) ? control_->GetRequestedScroll()[1] : pending_scroll; }

void menu_t::post_decide() { scripted_inputs_.push_back({menu2::Decide, 0, 0}); }

// Carries kNoRow, as a cancel concerns no row; the scripted decide carries row 0.
void menu_t::post_cancel() { scripted_inputs_.push_back({menu2::Cancel, 0, kNoRow}); }

void menu_t::move_cursor(const int column, const int row) {
  if (cursor_placer) {
    // The owner's function replaces the plain move entirely, so it has to set the cursor itself.
    cursor_placer(*control_, column, row);
  } else {
    control_->SetCursorPos({column, row}, true);
  }
}

// True from the first raise() until the last menu that called it is destroyed.
bool raise_token_alive() { return !raise_holder().expired(); }

}  // namespace tovrane::widget::menu
