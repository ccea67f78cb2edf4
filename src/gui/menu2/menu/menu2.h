// The toolkit's menu control: a grid of items in cells, each column a group of items and each row
// the items of one index in every group, with an optional fixed group of row headers and a caption
// per group. A cursor marks one cell; the items area scrolls when the content is larger than the
// view and shows scroll bars and scroll buttons; drawing goes through exchangeable appearances,
// and what happens is reported through callbacks, each called under a reference the menu holds to
// itself. Measuring and layout run lazily, worked off from the dirty bits of the widget's flags.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/menu2/appearance/button_appearance.h"
#include "gui/menu2/appearance/cursor_appearance.h"
#include "gui/menu2/base/draw_scopes.h"
#include "gui/menu2/appearance/frame_appearance.h"
#include "gui/menu2/widgets/long_cancel.h"
#include "gui/menu2/menu/menu_item.h"
#include "gui/menu2/appearance/scroll_bar_appearance.h"
#include "gui/menu2/resources/shared_font.h"
#include "gui/menu2/widgets/widget.h"

namespace menu2 {

// Dirty bits of the widget's flags word.
inline constexpr std::uint32_t kLayoutFrame = 0x1;
inline constexpr std::uint32_t kLayoutVerticalBar = 0x10;
inline constexpr std::uint32_t kLayoutHorizontalBar = 0x20;
inline constexpr std::uint32_t kLayoutUpButton = 0x100;
inline constexpr std::uint32_t kLayoutLeftButton = 0x200;
inline constexpr std::uint32_t kLayoutDownButton = 0x400;
inline constexpr std::uint32_t kLayoutRightButton = 0x800;
inline constexpr std::uint32_t kLayoutParts = 0xf30;
inline constexpr std::uint32_t kLayoutAllParts = 0x10000;
inline constexpr std::uint32_t kRemeasure = 0x1000000;
inline constexpr std::uint32_t kRelayout = 0x2000000;
inline constexpr std::uint32_t kRefreshCursor = 0x4000000;
inline constexpr std::uint32_t kGeometryChanged = 0x8000000;
// Compound values.
inline constexpr std::uint32_t kSizeChanged = 0x1000001;
inline constexpr std::uint32_t kCleared = 0x7010001;
inline constexpr std::uint32_t kLayoutChanged = 0x6000f30;
inline constexpr std::uint32_t kNewCursorAppearance = 0xe000000;
inline constexpr std::uint32_t kItemHandedOut = 0xc000000;
inline constexpr std::uint32_t kFocusChanged = 0x4000f30;

class CMenu2;

// A pending pointer-button press on a menu (one at a time). Other screens read the on-item flag
// and the pressed cell to start drag gestures of their own.
struct pointer_press_t {
  bool on_item = false;
  GridT<int, int> cell{-1, -1};
  std::int32_t position[2] = {0, 0};
  CMenu2* menu = nullptr;
  GridT<int, int> hit{-1, 0};
  std::int32_t button = 0;  // PointerLeft or PointerRight
  GridT<int, int> cursor{0, 0};
  float scroll[2] = {0.0f, 0.0f};
  bool dragged = false;
};

class CMenu2 : public CWidget, public CAdvancable, public CHasChangeMouseCursor {
 public:
  using grid_t = GridT<int, int>;
  using float_pair_t = float[2];

  struct group_t {
    CMenu2Item caption;
    std::deque<CMenu2Item> items;
  };
  template <class A>
  struct part_t {
    std::shared_ptr<A> appearance;
    draw_param_t state;
    float offset[2] = {0.0f, 0.0f};
  };

  // position and size: two floats each (kAutoPair for automatic).
  CMenu2(const float* position, const float* size, std::function<void(CMenu2&, bool, const grid_t*, bool)> on_select);
  ~CMenu2() override;

  // ---- Widget operations ------------------------------------------------------------------------
  bool UsesLongCancel() const override { return long_cancel != nullptr; }
  bool WarpPointer(bool force, bool always) override;
  void Draw(bool mask_only) override;
  std::uint32_t Input(const input_event_t& event, std::uint32_t state) override;
  void OnFocusChanged(bool focused_now) override;
  void OnActiveChanged(bool active_now) override;
  bool IsMenuControl() const override { return true; }
  void advance(double seconds) override;

  // ---- Items and groups ---------------------------------------------------------------------------
  // The item at (group, index), -1 the fixed group; null outside.
  CMenu2Item* GetItem(const grid_t& position);
  const CMenu2Item* GetItem(const grid_t& position) const;
  // As GetItem; the caller may change the item.
  CMenu2Item* GetItemAt(int group, int index);
  std::deque<CMenu2Item>& GetCurrentItems();
  // The current group's item, or null outside it.
  CMenu2Item* GetGroupItem(int index);
  std::deque<CMenu2Item>::iterator ItemsBegin();
  std::deque<CMenu2Item>::iterator ItemsEnd();
  int ItemCount() const;
  void SetCurrentGroup(int group);
  bool SetGroupCount(int count);
  bool SetGroupCaption(int group, const CMenu2Item& item);
  bool SetGroupCaption(int group, CMenu2Item&& item);
  bool HasCaptions() const;
  int GetRowCount() const;
  int GroupCount() const { return static_cast<int>(groups.size()); }
  void ClearCurrentGroup();
  void Clear();
  void SetSize(float width, float height);
  void SetCellSize(float width, float height);
  void SetWrap(bool horizontal, bool vertical);

  // ---- Fonts and geometry -------------------------------------------------------------------------
  const font_ptr& GetFont();
  void SetFont(font_ptr font);
  void SetFontSize(int size);
  const float* GetCellSize();
  const float* GetRequestedScroll();
  const rect_f& GetItemsRect();
  grid_t GetPageSize();
  rect_f GetCellRect(const grid_t& position);
  rect_f GetVisibleCellRect(const grid_t& position, rect_f* clipped, bool* visible);

  // ---- Cursor ----------------------------------------------------------------------------------
  bool SetCursorPos(const grid_t& position, bool make_visible);
  const grid_t& GetCursor();
  CMenu2Item* GetCursorItem();
  void SetCursorAppearance(std::shared_ptr<CCursorAppearance> appearance);

  // ---- Input -----------------------------------------------------------------------------------
  enum class scroll_mode_t { none, top, bottom };
  // Performs one input id; the movers' result, whether PrevWidget or NextWidget found a menu,
  // false for everything else.
  bool ExecuteInput(std::int32_t id, bool repeat, bool by_pointer);
  void OnSelect(bool decided, const grid_t* position, bool by_pointer);
  // False when the target is outside the grid or a skip item; moved tells whether the cursor moved.
  bool TryMoveTo(const grid_t& target, bool warp, bool keep, scroll_mode_t mode, bool* moved);
  bool MoveUp(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveDown(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveLeft(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveRight(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveUpWrap(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveDownWrap(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveLeftWrap(int count, bool warp, bool keep, bool edge_scroll);
  bool MoveRightWrap(int count, bool warp, bool keep, bool edge_scroll);
  // Down for a positive count, up for a negative one; the wrapping form when allowed and the
  // axis wraps.
  bool MoveVertical(int count, bool keep, bool wrap_allowed, bool warp, bool edge_scroll);
  bool MoveHorizontal(int count, bool keep, bool wrap_allowed, bool warp, bool edge_scroll);
  // {column, row} of a cell; {-1, 0} nothing; {-2, bar} a thumb; {-3, bar} the track before it;
  // {-4, bar} the track after it; {-5, button} a scroll button; {-6, 0} inside with anywhere.
  grid_t HitTest(float x, float y, bool anywhere);
  void UpdateBalloon(const grid_t& hit);

  // ---- Lazy work -------------------------------------------------------------------------------
  void Update();
  void Measure();
  void AutoSize();
  void Layout();
  // Measure and Layout when their bits are set.
  void MeasureAndLayout();
  void MakeVisible(const grid_t& position);
  // Makes the cell visible and, when it lies within `fraction` of the view's edge, moves the view
  // half a view toward it in whole cells; true when the requested scroll changed.
  bool ScrollWithMargin(const grid_t& cell, float fraction);
  // Every item and caption back to the plain black outline (a changed item gets a new revision).
  void ResetOutlines();
  // Forgets the hovered cell, closing its balloon while the registry still has it.
  void ResetHover();
  // Clamps and stores the requested scroll; true when it changed.
  bool SetScroll(float x, float y);
  void ApplyScroll();
  // Shows, hides and places the scroll bars and buttons (after Update).
  void LayoutParts();
  // The drawing state of the items: 0 focused and active, 1 focused, 2 not focused.
  std::int32_t DrawState() const;
  // The row height from the menu's font, trunc(|height| x 1.2 + 0.5), or 24 while it has none.
  float FontRowHeight();
  // How many rows of the menu's font fit on the screen inside its frame (at least 1).
  int RowsOnScreen();
  // How far the frame reaches beyond the menu's rectangle on each side (0 without a frame).
  frame_insets_t FrameInsets();

  // ---- Callbacks ---------------------------------------------------------------------------------
  std::function<void(CMenu2&, bool, const grid_t*, bool)> on_select;
  std::function<void(CMenu2&)> on_destroy;
  std::function<bool(CMenu2&, const std::int32_t (&)[2], const grid_t&, int)> on_pointer;
  std::function<Input_ID(CMenu2&, Input_ID, bool, bool, bool)> input_map;
  std::function<Input_ID(CMenu2&, Input_ID, bool, bool, bool)> input_final;
  std::function<bool(CMenu2&, const grid_t&, const rect_f&, const float (&)[2])> hit_filter;
  std::function<void(CMenu2&, const grid_t&)> on_cursor;
  std::function<void(CMenu2&, const float (&)[2], const float (&)[2])> on_scroll;
  std::function<bool(const CMenu2&, bool)> on_active;
  std::function<void(CMenu2&, bool)> on_focus;
  std::function<void(CMenu2&, double)> on_tick;
  std::function<void(const CMenu2&, const CMenu2Item::SDrawParam&)> draw_item;
  std::function<unsigned(const CMenu2&, const CMenu2Item::SBalloonParam&)> balloon;
  std::function<bool(const CMenu2&, bool)> pre_draw;
  std::function<void(const CMenu2&, bool)> post_draw;

  // ---- State -------------------------------------------------------------------------------------
  CHasChangeMouseCursor* cursor_part;
  float size[2];
  std::uint8_t wrap_horizontal = 0, wrap_vertical = 0;
  std::uint8_t decide_without_position = 0, cancel_without_position = 1;
  std::uint8_t decide_key_gate = 0, cancel_key_gate = 0;
  // The pointer reaches the menu only while it is the top widget: a menu of a stack whose newest
  // member alone answers the pointer.
  std::uint8_t pointer_only_on_top = 0;
  // A decide that reaches its owner without an item's value counts as a cancel (owners read it).
  std::uint8_t decide_empty_cancels = 0;
  struct hover_t {
    grid_t cell{-1, 0};
    std::uint32_t balloon_id = 0;
  } hover;
  double last_wheel_time = 0.0;
  std::int32_t repeat_limit = 18;
  std::shared_ptr<CWidget::CLongCancel> long_cancel;
  std::deque<group_t> groups;
  std::deque<CMenu2Item> fixed_group;
  std::int32_t current_group = 0;
  grid_t cursor{0, 0};
  grid_t previous_cursor{0, -1};
  std::unique_ptr<pointer_press_t> pointer_press;
  std::uint8_t show_cursor = 1, frame_enabled = 1, scroll_bars_enabled = 1;
  std::uint8_t vertical_bar_left = 0, horizontal_bar_top = 0, scroll_buttons_enabled = 1;
  std::uint8_t cursor_item_choosable = 0;
  std::uint8_t vertical_scroll_needed = 0, horizontal_scroll_needed = 0;
  std::uint8_t vertical_bar_shown = 0, horizontal_bar_shown = 0;
  std::uint8_t button_shown[4] = {0, 0, 0, 0};  // up, left, down, right
  std::uint8_t snap_horizontal = 0, snap_vertical = 1;
  float requested_scroll[2] = {0.0f, 0.0f};
  float applied_scroll[2] = {0.0f, 0.0f};
  float explicit_cell_size[2] = {0.0f, 0.0f};
  float fixed_column_width = kAutoSize, caption_row_height = kAutoSize;
  std::int32_t page_size[2] = {0, 0};
  std::int32_t grid_size[2] = {0, 0};  // columns, rows
  float cell_size[2] = {0.0f, 0.0f};
  float item_origin_x = 0.0f, header_top = 0.0f, header_left = 0.0f, item_origin_y = 0.0f;
  float caption_cell_size[2] = {0.0f, 0.0f};
  float fixed_cell_size[2] = {0.0f, 0.0f};
  float content_size[2] = {0.0f, 0.0f};
  float view_size[2] = {0.0f, 0.0f};
  rect_f items_rect{};
  std::int32_t first_visible[2] = {0, 0};
  float cell_origin[2] = {0.0f, 0.0f};
  float last_pixel[2] = {0.0f, 0.0f};
  RECT items_clip{}, fixed_clip{}, caption_clip{};
  float cursor_size[2] = {0.0f, 0.0f};
  draw_param_t cursor_state;
  float frame_scale = 1.0f;
  draw_param_t frame_state;
  font_ptr font;
  font_use_t font_use;
  std::uint8_t active = 0;
  std::shared_ptr<CCursorAppearance> cursor_appearance;
  std::shared_ptr<CFrameAppearance> frame_appearance;
  part_t<CScrollBarAppearance> bars[2];
  part_t<CButtonAppearance> buttons[4];  // up, left, down, right
  // A position given as the automatic value (kAutoSize) places the menu itself: centred on the
  // scene, frame included, and wholly on the screen as far as it fits (the leading edge shows when
  // it does not). It stays automatic until its owner sets a position of its own.
  std::uint8_t automatic_position[2] = {0, 0};
  float placed_position[2] = {0.0f, 0.0f};

 private:
  // Places the menu along each automatic axis; marks the layout when it moved.
  void PlaceAutomatically();
  // The cursor's cell after the skip-item search; false when there is none.
  bool FindCursorCell(const grid_t& from, grid_t& to);
  // One mover's tries in order: the first that succeeds ends the move.
  bool TryRows(int column, const std::vector<std::pair<int, scroll_mode_t>>& rows, bool warp, bool keep);
  bool TryColumns(int row, const std::vector<std::pair<int, scroll_mode_t>>& columns, bool warp, bool keep);
  std::uint32_t PointerMoveInput(const input_event_t& event, std::uint32_t state);
  // Whether a left button event is this menu's: a first press on it (anywhere with
  // `decide_without_position`), or the release or repeat of a press it took.
  bool OwnsLeftButton(const input_event_t& event);
  // Steps of a pointer button event: the id it becomes (None when it ends here).
  std::int32_t PointerButtonInput(const input_event_t& event, bool& repeat);
  std::uint32_t DragThumb(const input_event_t& event, std::uint32_t state);
  void AbandonDrag();
  bool KeyGateDrops(std::int32_t id) const;
  std::int32_t WheelGuard(std::int32_t id, bool& by_pointer);
  void DrawParts(bool mask_only);
  void DrawItems();
  void LayoutBar(int index, float& thickness);
  void LayoutButton(int index, float vertical_thickness, float horizontal_thickness);
};

using menu2_ptr = std::shared_ptr<CMenu2>;

// Builds a menu owned by a shared pointer (so callbacks can hold it).
menu2_ptr make_menu2_ptr(const float* position, const float* size,
                         std::function<void(CMenu2&, bool, const CMenu2::grid_t*, bool)> on_select = {});

}  // namespace menu2
