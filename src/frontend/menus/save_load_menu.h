// The save and load slot menu, base of the save, load, import and export menus: the save slots
// in pages of ten (two columns of five) under a strip of page tabs, a caption picture, a command
// column (switch between saving and loading, back), an edit column (copy, move, delete) and a
// prompt line. A derived menu says where a slot's information comes from, which slots may be
// chosen and what choosing one does. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menus/save_load_layout.h"
#include "frontend/menus/toplevel_menu.h"
#include "gui/menu2/appearance/cursor_appearance.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "gui/menu2/widgets/input_event.h"
#include "script/save/slot_table.h"

namespace tovrane::frontend {

struct slot_view_t;
using save_slot_info_t = script::SaveSlotInfo;

// Edit operations.
inline constexpr int kOperationNone = 0;
inline constexpr int kOperationCopySource = 1;
inline constexpr int kOperationMoveSource = 2;
inline constexpr int kOperationDelete = 3;
inline constexpr int kOperationCopyDestination = 4;
inline constexpr int kOperationMoveDestination = 5;

// Command numbers of the command column (the kinds they switch to, and back).
inline constexpr int kCommandLoad = 0;
inline constexpr int kCommandSave = 1;
inline constexpr int kCommandBack = 5;

// Colours and item flags.
inline constexpr std::uint32_t kHighlightColour = 0xff7ff4ff;
inline constexpr std::uint32_t kPlainColour = 0xffffffff;
inline constexpr std::uint32_t kGreyColour = 0xff808080;
inline constexpr std::uint32_t kColumnItemFlags = 0x10000;
inline constexpr std::uint32_t kRefusedColumnItemFlags = 0x10010;
inline constexpr std::uint32_t kTabFlags = 0x11000;
inline constexpr std::uint32_t kCaptionItemFlags = 0x101a;
inline constexpr std::uint32_t kRefusedSlotFlags = 0x10;

// An empty base the menus share with nothing else.
class raw_save_load_menu_t {};

class save_load_menu_t : public toplevel_menu_t, public raw_save_load_menu_t {
 public:
  static constexpr int kLoad = 0;
  static constexpr int kSave = 1;
  static constexpr int kImportSource = 2;
  static constexpr int kExportSource = 3;
  static constexpr int kExportDestination = 4;
  static constexpr int kAutoPage = 10;

  // The caption's frame: the standard frame with the column divider, the rows' top edges and the
  // tabs' left edges drawn over it.
  class frame_appearance_t;
  // The cursor of the tab strip and the page grids: the standard cursor through the pixel centres.
  class cursor_appearance_t;

  // initial_page -1 (or any page past the last) opens on the page of the newest save.
  save_load_menu_t(bool family, std::uint16_t code_page, bool carried, int kind, bool spare_flag, int initial_page,
                   int last_ordinary_page);
  ~save_load_menu_t() override;

  // The tab strip's decide callback.
  void decide(menu2::CMenu2& menu, bool confirmed, const menu2::GridT<int, int>* position, bool alternate) override;
  // Creates the widgets; called once, right after construction, before the menu is opened.
  // cursor: the first page's grid cursor, when given.
  virtual void build(const menu2::GridT<int, int>* cursor);
  // The player chose the slot (-1: left the menu).
  virtual void execute(int slot) = 0;
  // The prompt while no edit operation runs.
  virtual std::u16string default_prompt();
  // Fills info for the slot; whether the slot holds data.
  virtual bool get_slot_info(int slot, save_slot_info_t& info) = 0;
  // Whether the slot may be chosen while no edit operation runs.
  virtual bool is_selectable(int slot, const save_slot_info_t& info) = 0;

  // Shows the page; the current page's grid afterwards.
  const menu2::menu2_ptr& select_page(int page);
  // Changes the edit operation; false when nothing was asked to change. force: the slots'
  // contents may have changed, so every slot item is made again.
  bool set_operation(int operation, bool force, int source);
  // Marks the newest saves; the page of the newest ordinary or interrupt save, 0 without one.
  int find_newest();
  // A slot chosen while an edit operation runs, a dropped slot or the Delete key:
  // restore_operation >= 0 is the operation the menu returns to afterwards.
  void operate_on_slot(int slot, int restore_operation);
  // Replaces this menu by a menu of another kind; true when it did.
  bool switch_kind(int kind);

  // Each item's colour also as its second colour, counted as changed.
  static void sync_item_colours(menu2::CMenu2& widget);
  static void set_item_colour(menu2::CMenu2Item& item, std::uint32_t colour);

  // ---- Widget callbacks ------------------------------------------------------------------------
  menu2::Input_ID on_slot_input(int page, menu2::CMenu2& grid, menu2::Input_ID input, bool repeated, bool from_pointer,
                                bool walked);
  menu2::Input_ID on_tab_input(menu2::CMenu2& strip, menu2::Input_ID input, bool repeated, bool from_pointer, bool walked);
  menu2::Input_ID on_command_input(menu2::CMenu2& column, menu2::Input_ID input, bool repeated, bool from_pointer,
                                   bool walked);
  menu2::Input_ID on_edit_input(menu2::CMenu2& column, menu2::Input_ID input, bool repeated, bool from_pointer,
                                bool walked);
  menu2::Input_ID on_common_input(menu2::CMenu2& widget, menu2::Input_ID input, bool repeated, bool from_pointer);
  void on_command_decide(menu2::CMenu2& column, bool confirmed, const menu2::GridT<int, int>* position, bool alternate);
  void on_edit_decide(menu2::CMenu2& column, bool confirmed, const menu2::GridT<int, int>* position, bool alternate);
  void on_slot_decide(int page, menu2::CMenu2& grid, bool confirmed, const menu2::GridT<int, int>* position,
                      bool alternate);
  void on_cancel();
  void on_tab_cursor_moved(menu2::CMenu2& strip, const menu2::GridT<int, int>& position);
  void on_advance(menu2::CMenu2& strip, double seconds);

  // ---- Drawing -----------------------------------------------------------------------------------
  void draw_slot_item(const menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& param);
  // override: the item's colour for the draw state, or none (0).
  void draw_slot_view(float x, float y, int state, const slot_view_t& view, bool ghost, std::uint32_t override) const;
  void draw_tab_item(const menu2::CMenu2& strip, const menu2::CMenu2Item::SDrawParam& param) const;
  void draw_command_item(const menu2::CMenu2& column, const menu2::CMenu2Item::SDrawParam& param) const;
  void draw_edit_item(const menu2::CMenu2& column, const menu2::CMenu2Item::SDrawParam& param) const;
  void draw_caption(const menu2::CMenu2& caption, bool mask_only) const;
  void draw_drag_ghost(const menu2::CMenu2& widget, bool mask_only) const;

  // ---- State -------------------------------------------------------------------------------------
  const int kind;
  const bool destination;  // the menu chooses where data will be written (save, export destination)
  bool carried;            // a script opened the menu; a kind switch hands it on
  const bool foreign;      // the slots belong to the other game of a transfer
  std::uint32_t code_page;
  int description_variant;
  float aspect = 16.0f / 9.0f;
  int auto_slots = 10;
  int interrupt_slots;
  int auto_pages = 1;
  int interrupt_pages;
  unsigned page_count;
  int columns = 2;
  int rows = 5;
  save_load_layout_t layout;
  bool spare_flag;
  bool switch_allowed;
  menu2::menu2_ptr caption_menu, command_menu, edit_menu;
  std::vector<menu2::menu2_ptr> page_menus;
  std::map<int, std::shared_ptr<slot_view_t>> slot_views;
  int newest_slot = -1;
  int newest_auto = -1;
  int current_page;
  int last_ordinary_page;
  std::array<bool, 12> key_latch{};
  // Fonts: grid, tab strip and caption, command column, edit column (and measuring), the five
  // fields, the prompt.
  menu2::font_ptr grid_font, strip_font, command_font, edit_font, prompt_font;
  std::array<menu2::font_ptr, kFieldCount> field_fonts;
  menu2::texture_ptr new_picture, quick_picture, caption_picture, bin_picture, empty_thumbnail;
  std::array<int, 4> bin_rect{};  // left, top, right, bottom in window pixels
  bool over_bin = false;
  bool press_ignored = true;
  bool press_recorded = false;
  std::array<int, 2> press_point{};
  menu2::GridT<int, int> press_cell{-1, -1};
  int drag_operation = -1;
  int restore_operation = -1;
  int dragged_slot = -1;
  std::array<float, 2> grab_offset{};
  int operation = kOperationNone;
  std::u16string prompt;
  int operation_source = -1;
  int pending_slot = -1;
  int pending_load = -1;

 private:
  // The widgets' callbacks reach the menu through this link, which the destructor cuts.
  struct link_t {
    save_load_menu_t* menu;
  };
  std::shared_ptr<link_t> link_ = std::make_shared<link_t>(link_t{this});
  // A widget callback calling `call` (the menu, then the callback's arguments) while the menu
  // lives; Result() afterwards.
  template <class Result = void, class Call>
  auto linked(Call call) const;

  struct answer_t {
    int slot;         // the slot deleted, or the destination
    int source;
    bool keep_restore;
    int restore_operation;
  };

  // The current page's grid, or none.
  const menu2::menu2_ptr& current_grid() const;
  // Shows the page with the old grid's cursor position; the page's grid.
  const menu2::menu2_ptr& turn_page(int page);
  // The page keys and Delete; dragging a slot and dropping it.
  void read_page_keys();
  void follow_drag();
  void drop(int x, int y);

  void prepare_fonts_and_pictures();
  void build_caption();
  void build_columns();
  void build_tab_strip();
  menu2::menu2_ptr make_page_grid(int page);
  // A widget of the menu's own, placed in the widget order beside the tab strip.
  menu2::menu2_ptr make_widget(float x, float y, float w, float h,
                               std::function<void(menu2::CMenu2&, bool, const menu2::GridT<int, int>*, bool)> decide);
  // Makes the slot's item in the grid's current column and remembers its view.
  void make_slot_view(menu2::CMenu2& grid, int slot, std::int16_t view_kind);
  void place_fields(slot_view_t& view) const;
  std::u16string cut_description(const std::u16string& line) const;
  void recolour_edit_items();
  menu2::CMenu2Item* tab_item(int page);
  const menu2::texture_ptr& thumbnail_empty();

  // The copy, move and delete steps and their answers (6: yes).
  void ask(const std::u16string& question, const answer_t& answer, void (save_load_menu_t::*respond)(const answer_t&, int));
  void answer_delete(const answer_t& answer, int result);
  void answer_copy(const answer_t& answer, int result);
  void answer_move(const answer_t& answer);
  // After a copy or move: the operation to go on with and the sound of the outcome.
  void finish_transfer(const answer_t& answer, bool done, int source_operation);
};

// How many slot menus live.
int live_slot_menu_count();

}  // namespace tovrane::frontend
