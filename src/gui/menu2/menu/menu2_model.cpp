// The menu control's model: construction and destruction, items and groups, fonts, the cell
// geometry queries and the widget operations that only report.
#include <algorithm>
#include <cmath>

#include "gui/menu2/menu/menu2.h"
#include "gui/menu2/widgets/widgets.h"

namespace menu2 {
namespace {

std::shared_ptr<CScrollBarAppearance> MakeBar(const int orientation) {
  const float offset[2] = {-2.0f, 0.0f};
  const float margins[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  return std::make_shared<CStandardScrollBarAppearance>(orientation, offset, margins, 0.0f);
}

}  // namespace

// Either size may be kAutoSize, which stays in place until AutoSize measures the items.
CMenu2::CMenu2(const float* const position_, const float* const size_,
               std::function<void(CMenu2&, bool, const grid_t*, bool)> select)
    : CWidget(position_), on_select(std::move(select)), cursor_part(this), size{size_[0], size_[1]} {
  draw_item = CMenu2Item::CDefaultDraw{};
  balloon = CMenu2Item::CDefaultBalloon{};
  frame_appearance = make_standard_frame_appearance(size);
  SetCursorAppearance(make_standard_cursor_appearance());
  for (int i = 0; i < 2; ++i) bars[i].appearance = MakeBar(i);
  for (int i = 0; i < 4; ++i) buttons[i].appearance = make_standard_button_appearance(i);
  // Decided per axis from the position passed in, so a menu can be centred across and still have a
  // fixed top.
  for (int axis = 0; axis < 2; ++axis) automatic_position[axis] = position[axis] == kAutoSize ? 1 : 0;
  CAdvancables::instance().Add(this);
}

CMenu2::~CMenu2() {
  // The handler runs while the items still exist; Clear then also closes a balloon that belongs to
  // this menu.
  if (on_destroy) on_destroy(*this);
  Clear();
}

menu2_ptr make_menu2_ptr(const float* const position, const float* const size,
                         std::function<void(CMenu2&, bool, const CMenu2::grid_t*, bool)> on_select) {
  return std::make_shared<CMenu2>(position, size, std::move(on_select));
}

// ---- Widget operations ------------------------------------------------------------------------------

void CMenu2::OnFocusChanged(const bool focused_now) {
  // Keeps the menu alive if the handler releases its last owner; the other callbacks below do the
  // same.
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  flags |= kFocusChanged;
  if (on_focus) on_focus(*this, focused_now);
}

void CMenu2::OnActiveChanged(const bool active_now) {
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  // Compared before the new value is stored, so only a real change asks for a cursor refresh.
  if ((active != 0) != active_now) flags |= kRefreshCursor;
  active = active_now ? 1 : 0;
  if (on_active) on_active(*this, active_now);
}

void CMenu2::advance(const double seconds) {
  if (!on_tick) return;
  const std::shared_ptr<CWidget> hold = weak_from_this().lock();
  on_tick(*this, seconds);
}

// Gives 0 when focused and active, 1 when focused only and 2 without focus, whatever `active`
// says. Update hands the value to the cursor appearance.
std::int32_t CMenu2::DrawState() const {
  if (!IsFocused()) return 2;
  return active ? 0 : 1;
}

// ---- Items and groups --------------------------------------------------------------------------------

const CMenu2Item* CMenu2::GetItem(const grid_t& position) const {
  // Column -1 is the fixed group; columns from 0 up index the groups.
  if (position.x < -1 || position.x >= GroupCount()) return nullptr;
  const std::deque<CMenu2Item>& items =
      position.x < 0 ? fixed_group : groups[static_cast<std::size_t>(position.x)].items;
  // The unsigned cast turns a negative row into a huge index, so -1 becomes 4294967295 and the
  // single size test rejects both ends.
  const auto index = static_cast<std::uint32_t>(position.y);
  return index < items.size() ? &items[index] : nullptr;
}

CMenu2Item* CMenu2::GetItem(const grid_t& position) {
  // Shares the const lookup; casting const away is sound because this object is not const here.
  return const_cast<CMenu2Item*>(static_cast<const CMenu2&>(*this).GetItem(position));
}

CMenu2Item* CMenu2::GetItemAt(const int group, const int index) {
  // The caller can change the item through the returned pointer without passing through a setter,
  // so the bit is raised up front, even when the result turns out null.
  flags |= kItemHandedOut;
  return GetItem({group, index});
}

std::deque<CMenu2Item>& CMenu2::GetCurrentItems() {
  if (current_group < 0) return fixed_group;
  // Creates the current group on demand: with no groups yet and current group 0, the count becomes
  // 1. ItemCount is const and reports 0 in that case instead.
  if (current_group >= GroupCount()) SetGroupCount(current_group + 1);
  return groups[static_cast<std::size_t>(current_group)].items;
}

CMenu2Item* CMenu2::GetGroupItem(const int index) {
  flags |= kItemHandedOut;
  return GetItem({current_group, index});
}

// Begin and end match only if the current group is not changed between the two calls.
std::deque<CMenu2Item>::iterator CMenu2::ItemsBegin() {
  flags |= kItemHandedOut;
  return GetCurrentItems().begin();
}

std::deque<CMenu2Item>::iterator CMenu2::ItemsEnd() {
  flags |= kItemHandedOut;
  return GetCurrentItems().end();
}

int CMenu2::ItemCount() const {
  if (current_group < 0) return static_cast<int>(fixed_group.size());
  if (current_group >= GroupCount()) return 0;
  return static_cast<int>(groups[static_cast<std::size_t>(current_group)].items.size());
}

void CMenu2::SetCurrentGroup(const int group) {
  // A group out of range is ignored without notice and the old selection stays; -1 selects the
  // fixed group.
  if (group >= -1 && group < GroupCount()) current_group = group;
}

// A count of 0 is taken as 1. A count that would remove the current group is refused: with group 2
// current, 2 fails and 3 succeeds. Shrinking destroys the items of the groups cut off.
bool CMenu2::SetGroupCount(int count) {
  if (count == 0) count = 1;
  if (current_group >= 0 && current_group >= count) return false;
  // Reached with a negative count only when the fixed group is current, as the test above catches
  // the other cases.
  if (count < 0) return false;
  if (count != GroupCount()) {
    groups.resize(static_cast<std::size_t>(count));
    flags |= kRemeasure;
  }
  return true;
}

bool CMenu2::SetGroupCaption(const int group, const CMenu2Item& item) {
  if (group < 0 || group >= GroupCount()) return false;
  groups[static_cast<std::size_t>(group)].caption = item;
  // Caption text decides whether there is a caption row, so the sizes must be measured again.
  flags |= kRemeasure;
  return true;
}

bool CMenu2::SetGroupCaption(const int group, CMenu2Item&& item) {
  if (group < 0 || group >= GroupCount()) return false;
  groups[static_cast<std::size_t>(group)].caption = std::move(item);
  flags |= kRemeasure;
  return true;
}

bool CMenu2::HasCaptions() const {
  return std::any_of(groups.begin(), groups.end(), [](const group_t& g) { return !g.caption.text.empty(); });
}

// The longest group sets the row count, the fixed one included, so shorter groups end in cells
// without items.
int CMenu2::GetRowCount() const {
  std::size_t rows = fixed_group.size();
  for (const group_t& g : groups) rows = std::max(rows, g.items.size());
  return static_cast<int>(rows);
}

void CMenu2::ClearCurrentGroup() {
  GetCurrentItems().clear();
  flags |= kCleared;
}

// Empties items and captions but keeps the number of groups and the current selection.
void CMenu2::Clear() {
  flags |= kCleared;
  ResetHover();
  fixed_group.clear();
  for (group_t& g : groups) {
    g.items.clear();
    g.caption = CMenu2Item();
  }
}

void CMenu2::SetSize(const float width, const float height) {
  // Setting the same size again raises no bit and so causes no new work.
  if (size[0] == width && size[1] == height) return;
  size[0] = width;
  size[1] = height;
  flags |= kSizeChanged;
}

void CMenu2::SetCellSize(const float width, const float height) {
  if (explicit_cell_size[0] == width && explicit_cell_size[1] == height) return;
  explicit_cell_size[0] = width;
  explicit_cell_size[1] = height;
  flags |= kSizeChanged;
}

void CMenu2::SetWrap(const bool horizontal, const bool vertical) {
  if ((wrap_horizontal != 0) == horizontal && (wrap_vertical != 0) == vertical) return;
  wrap_horizontal = horizontal ? 1 : 0;
  wrap_vertical = vertical ? 1 : 0;
  flags |= kLayoutParts;
}

void CMenu2::ResetHover() {
  CWidgets& registry = CWidgets::instance();
  const std::uint32_t id = hover.balloon_id;
  // The registry is shared, so the balloon is closed only if the one shown or requested carries
  // this menu's id; another menu's balloon stays open. Id 0 means there is none.
  if (id != 0 && (registry.shown_balloon_id == id || (registry.balloon_request && registry.balloon_request->id == id)))
    registry.CloseBalloon();
  hover = hover_t{};
}

// ---- Fonts ---------------------------------------------------------------------------------------

const font_ptr& CMenu2::GetFont() {
  // Loads the default font on first need. If that fails, the font stays null and the next call
  // tries again, so callers must allow for null.
  if (!font) {
    font_ptr made;
    get_shared_font(made, kDefaultMenuFont);
    if (made) SetFont(std::move(made));
  }
  return font;
}

void CMenu2::SetFont(font_ptr value) {
  font = std::move(value);
  font_use.flags = font ? font->DrawFlags() : 0;
  // A new font changes row heights and text widths, so the sizes count as changed.
  flags |= kSizeChanged;
}

void CMenu2::SetFontSize(const int size_in_pixels) {
  font_ptr made;
  get_shared_font(made, {size_in_pixels, kInterfaceTextFontRole, 0, 1, 0, 0});
  SetFont(std::move(made));
}

float CMenu2::FontRowHeight() {
  if (!font) return 24.0f;
  // lfHeight is negative when it gives the character height, hence the absolute value. A height of
  // -16 gives 16 * 1.2 + 0.5 = 19.7, cut to 19.
  const double height = std::abs(static_cast<double>(font->Shared()->description.logfont.lfHeight));
  return static_cast<float>(static_cast<std::uint32_t>(height * 1.2 + 0.5));
}

// ---- Geometry -------------------------------------------------------------------------------------

const float* CMenu2::GetCellSize() {
  // Measures without a layout, as cell sizes do not depend on position or scroll. The pointer
  // refers to the live array, so a later Measure changes what it shows.
  if (flags & kRemeasure) Measure();
  return cell_size;
}

const float* CMenu2::GetRequestedScroll() {
  MeasureAndLayout();
  return requested_scroll;
}

const rect_f& CMenu2::GetItemsRect() {
  MeasureAndLayout();
  return items_rect;
}

CMenu2::grid_t CMenu2::GetPageSize() {
  // Layout is needed only if at least one axis has no explicit page size.
  if (page_size[0] > 0 && page_size[1] > 0) return {page_size[0], page_size[1]};
  MeasureAndLayout();
  grid_t page{page_size[0], page_size[1]};
  // Counts whole cells in the view, at least 1: a view of 250 with cells of 100 gives 2.
  if (page.x <= 0) page.x = cell_size[0] != 0.0f ? std::max(1, static_cast<int>(view_size[0] / cell_size[0])) : 1;
  if (page.y <= 0) page.y = cell_size[1] != 0.0f ? std::max(1, static_cast<int>(view_size[1] / cell_size[1])) : 1;
  return page;
}

rect_f CMenu2::GetCellRect(const grid_t& at) {
  MeasureAndLayout();
  // Uses the applied scroll, so this is where the cell lies now, and it may fall outside the items
  // area.
  const float left = size[0] - view_size[0] + position[0] - applied_scroll[0] + static_cast<float>(at.x) * cell_size[0];
  const float top = size[1] - view_size[1] + position[1] - applied_scroll[1] + static_cast<float>(at.y) * cell_size[1];
  return {left, top, left + cell_size[0], top + cell_size[1]};
}

// Returns the whole cell and gives the clipped part through the pointers, either of which may be
// null. If the cell lies outside the area, the clipped rectangle is empty or inverted, so test
// `visible` before using it.
rect_f CMenu2::GetVisibleCellRect(const grid_t& at, rect_f* const clipped, bool* const visible) {
  const rect_f cell = GetCellRect(at);
  const rect_f c{std::max(cell.left, items_rect.left), std::max(cell.top, items_rect.top),
                 std::min(cell.right, items_rect.right), std::min(cell.bottom, items_rect.bottom)};
  if (clipped) *clipped = c;
  if (visible) *visible = c.left < c.right && c.top < c.bottom;
  return cell;
}

// ---- Cursor appearance ---------------------------------------------------------------------------

void CMenu2::SetCursorAppearance(std::shared_ptr<CCursorAppearance> appearance) {
  if (appearance == cursor_appearance) return;
  cursor_appearance = std::move(appearance);
  flags |= kNewCursorAppearance;
  // Null is accepted and leaves the menu without a cursor appearance; Update then stops before the
  // blink and state steps.
  if (!cursor_appearance) return;
  cursor_appearance->SetSize(cursor_size);
  // A new appearance may hold another cell, so it is brought to the menu's cursor at once.
  if (cursor_appearance->grid_position != cursor) {
    cursor_appearance->grid_position = cursor;
    cursor_appearance->OnCursorMoved();
  }
}

const CMenu2::grid_t& CMenu2::GetCursor() {
  // Pending changes may still clamp the cursor or move it off a skip item, so they are applied
  // before it is reported.
  Update();
  return cursor;
}

CMenu2Item* CMenu2::GetCursorItem() {
  Update();
  flags |= kItemHandedOut;
  // Null when the cursor rests on a cell without an item, as in an empty menu.
  return GetItem(cursor);
}

}  // namespace menu2
