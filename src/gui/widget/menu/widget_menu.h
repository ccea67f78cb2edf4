// The list menu of the engine's screens: one menu control made a citizen of a scene core. As a
// draw node it lays the control out in the scene's draw order (a pixel font that follows the
// draw transform, alignment around a point, deferred cursor and scroll requests) and draws it;
// as an input node it runs the control's inputs in the scene's input order, so that screens can
// filter or consume them, and reports decisions through callbacks. Items carry payloads of the
// caller's, an optional right column has its own font, and up to three auxiliary buttons
// (close, page left, page right) sit beside the items. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "core/node/draw_node.h"
#include "core/node/inputter.h"
#include "gui/any/any.h"
#include "gui/menu2/menu/menu2.h"
#include "gui/widget/widget_base.h"
#include "tlib/text/basic_string.h"

struct D3DFont_UserIcon;

namespace tovrane::widget::menu {

// An item flag: the column-0 text has backticks and is drawn as segments (backtick_segments).
inline constexpr std::uint32_t kBacktickSegments = 0x40000000;

class menu_t : public draw::node_t,
               public inputter::node_t,
               public std::enable_shared_from_this<menu_t>,
               public writable_position_t<menu_t, D3DXVECTOR2>,
               public writable_align_t<menu_t> {
 public:
  class aux_button_t;

  static constexpr std::int32_t kNoRow = INT32_MIN;

  struct second_column_t {
    menu2::font_ptr font;
    menu2::font_use_t font_use;
    float offset_x = 0.0f, offset_y = 0.0f;  // added to every right-column text's position
  };
  struct pending_input_t {
    menu2::Input_ID id;
    bool repeat, by_pointer;
  };
  struct report_t {
    bool decided;
    std::int32_t column, row;  // -1 without a position
    bool by_pointer;
  };
  struct scripted_input_t {
    menu2::Input_ID id;
    std::uint32_t word;
    std::int32_t row;  // kNoRow: none
  };

  using input_filter_t = std::function<bool(const inputter::state_t&, menu2::CMenu2&, menu2::Input_ID&, bool&, bool&)>;
  using report_callback_t =
      std::function<bool(const inputter::state_t&, menu2::CMenu2Item*, const any::CAny*, bool by_pointer)>;
  using action_callback_t = std::function<bool(const inputter::state_t&, menu2::CMenu2Item*, const any::CAny*,
                                               bool repeated, bool by_pointer)>;

  // position: two floats (NaN: the screen's centre for the anchor); width NaN: automatic; rows
  // negative: as many as there are items; align: horizontal and vertical.
  menu_t(std::int32_t input_priority, std::int32_t font_size, bool two_columns, const float* position, float width,
         std::int32_t rows, const std::int32_t* align);
  ~menu_t();

  // ---- Items -------------------------------------------------------------------------------------
  void add_item(const wstring_t& text, any::CAny payload, std::uint32_t color, std::uint32_t flags);
  void add_item_ex(std::int32_t mode, const wstring_t& text, any::CAny payload, std::uint32_t color,
                   std::uint32_t flags);
  void add_item_pair(const wstring_t& left, const wstring_t& right, any::CAny payload, std::uint32_t color,
                     std::uint32_t left_flags, std::uint32_t right_flags);
  void add_item_counted(const wstring_t& text, any::CAny payload);
  void append_item(menu2::CMenu2Item left, menu2::CMenu2Item right, any::CAny payload);
  void add_caption(const wstring_t& text, std::uint32_t color);
  // Removes every item (and its payload) of every group; captions stay.
  void clear_items();
  void set_icon_sheet(const wstring_t& name);
  const any::CAny* get_payload(std::int32_t row);
  const any::CAny* get_payload(const menu2::CMenu2Item* item);
  std::int32_t item_count();
  void for_each_item(const std::function<bool(const any::CAny&, menu2::CMenu2Item&, menu2::CMenu2Item*)>& visitor);
  void raise();
  void notify_cursor();
  std::int32_t get_screen_row();
  float get_scroll_y();
  void post_decide();
  void post_cancel();
  // The title above the rows: one text, or a pair (title, caption) shown as "title  caption",
  // drawn as the first column's header in the caption colour.
  void set_title(const wstring_t& title);
  void set_title(const wstring_t& title, const wstring_t& caption);
  const wstring_t& title() const { return title_; }
  const wstring_t& title_caption() const { return title_caption_; }
  // Forgets the remembered scroll and cursor: the view starts at the top again.
  void clear_remembered_view();

  // ---- Node slots ----------------------------------------------------------------------------------
  void prepare(const draw::state_t& state) override;
  void draw(const draw::state_t& state) override;
  void input(const inputter::state_t& state) override;

  menu2::CMenu2& control() { return *control_; }
  const std::shared_ptr<menu2::CMenu2>& control_ptr() const { return control_; }
  bool two_columns() const { return second_column_ != nullptr; }
  second_column_t* second_column() { return second_column_.get(); }
  std::int32_t row_height() const { return row_height_; }
  std::int32_t pixel_font_size() const { return pixel_font_size_; }
  float laid_out_width() const { return laid_out_width_; }
  const std::shared_ptr<D3DFont_UserIcon>& icon_sheet() const { return icon_sheet_; }
  const std::deque<pending_input_t>& pending_inputs() const { return pending_inputs_; }

  // ---- Set by the owner directly -------------------------------------------------------------------
  float requested_position[2];
  float width;
  std::int32_t rows;
  std::int32_t font_size;
  std::int32_t line_spacing = 120;
  std::int32_t pending_row = kNoRow;
  float pending_scroll;
  std::int32_t scroll_mode = 0;  // 1 show the cursor cell, 2 keep it away from the view's edges
  std::uint8_t activate_pending = 1;
  std::uint8_t alternative_style = 0;
  std::uint32_t outline_color = 0xFF000000;
  wstring_t separator;
  std::unique_ptr<aux_button_t> close_button, left_button, right_button;
  input_filter_t input_filter;
  std::function<void(menu2::CMenu2&)> layout_hook;
  std::function<void(menu2::CMenu2&, int, int)> cursor_placer;
  report_callback_t on_decide, on_cancel;
  action_callback_t left_action, right_action;
  // The cursor's look: the plain highlight, or the marked one of lists whose rows can be marked.
  static constexpr std::int32_t kPlainCursor = 0x12;
  static constexpr std::int32_t kMarkedCursor = 0x13;
  std::int32_t cursor_look = kPlainCursor;
  std::uint8_t paged = 0;         // left and right turn the menu's pages
  std::uint8_t message_only = 0;  // the menu shows a single refusal line instead of choices

 private:
  void bind_control();
  void lay_out(const D3DXVECTOR3& scale, const draw::state_t& state);
  void set_up_fonts(std::int32_t pixel_size);
  void move_cursor(int column, int row);
  menu2::Input_ID queue_input(menu2::Input_ID id, bool repeat, bool by_pointer, bool dragging);
  bool dispatch_reports(const inputter::state_t& state);
  void reset_buttons();
  void draw_item(const menu2::CMenu2& control, const menu2::CMenu2Item::SDrawParam& param) const;
  void draw_buttons(bool mask_only);
  float measure_text(const menu2::font_ptr& font, const menu2::font_use_t& use, const std::u16string& text) const;

  std::unique_ptr<second_column_t> second_column_;
  float laid_out_width_;
  std::int32_t row_height_;
  std::uint32_t cached_layout_;
  std::int32_t pixel_font_size_ = 0;
  float cached_translation_[3] = {0.0f, 0.0f, 0.0f};
  float cached_scale_[3] = {0.0f, 0.0f, 0.0f};
  std::deque<pending_input_t> pending_inputs_;
  std::deque<report_t> reports_;
  std::deque<scripted_input_t> scripted_inputs_;
  std::shared_ptr<int> raise_token_;
  wstring_t icon_sheet_name_;
  wstring_t title_, title_caption_;
  std::int32_t icon_width_ = 0;
  std::shared_ptr<D3DFont_UserIcon> icon_sheet_;
  std::vector<any::CAny> payloads_;
  std::shared_ptr<menu2::CMenu2> control_;
};

// Takes the pass's input: clears the accepts-input flag of the scene core's state.
void consume(const inputter::state_t& state);

// The texts a column-0 item with backticks is drawn as: the first part as it is, every later part
// after the separator, a final empty part left out.
std::vector<std::u16string> backtick_segments(const std::u16string& text, const std::u16string& separator);

// Whether some raised widget menu still lives (then the registry's own pass draws them all).
bool raise_token_alive();

// The whole text of an engine string as a standard one.
std::u16string to_u16(const wstring_t& text);

}  // namespace tovrane::widget::menu
