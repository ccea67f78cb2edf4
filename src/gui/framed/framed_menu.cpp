// The framed menu's model: the open-menu list, opening and ending, items, pictures, font,
// layout, activation and the cursor's moves.
#include "gui/framed/framed_menu.h"

#include <algorithm>
#include <stdexcept>

#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/input/input_state.h"
#include "gui/framed/framed_menu_state.h"
#include "gui/menu2/resources/bokeh.h"
#include "tlib/releaser.h"
#include "gui/menu2/base/screen.h"
#include "gui/menu2/resources/standard_metrics.h"
#include "gui/menu2/test_controls.h"
#include "tlib/fonts/font_sets.h"

namespace framed_menu {

// Built on the first call and shared by every menu: the open list, the current menu, the defaults,
// the balloon and the blink clock.
state_t& State() {
  static state_t state;
  return state;
}

// Compares addresses and never reads through the pointer, so it can be asked about a menu that a
// callback has just deleted.
bool IsOpen(const CMenu* const menu) {
  const std::list<CMenu*>& open = State().open;
  return menu && std::find(open.begin(), open.end(), menu) != open.end();
}

// Restarts the wait for the help balloon and drops the one on show; a negative setting counts as
// no wait.
void ResetBalloon() {
  State().balloon_countdown = std::max(0, tovrane::Settings().BalloonTime);
  State().balloon.reset();
}

// Puts one digit before the extension: "frame.png" with 3 gives "frame3.png". The index has to
// stay within 0 to 9, since it is added to the character '0'.
std::u16string PictureName(const char16_t* const path, const int index) {
  const std::u16string p(path);
  const std::size_t folder = p.find_last_of(u"\\/");
  std::size_t dot = p.rfind(u'.');
  // A dot inside a folder name is no extension: "a.b/frame" with 2 gives "a.b/frame2".
  if (dot == std::u16string::npos || (folder != std::u16string::npos && dot < folder)) dot = p.size();
  return p.substr(0, dot) + static_cast<char16_t>(u'0' + index) + p.substr(dot);
}

}  // namespace framed_menu

namespace menu2::test {
void ResetFramedMenus() {
  framed_menu::State() = {};
}
}  // namespace menu2::test

using namespace framed_menu;

namespace {

constexpr int kPictureCount = 5;

int PictureWidth(const menu2::texture_ptr& picture) {
  return picture ? static_cast<int>(picture->image_width) : 0;
}

int PictureHeight(const menu2::texture_ptr& picture) {
  return picture ? static_cast<int>(picture->image_height) : 0;
}

// One axis of the margins: a fixed margin needs its pictures; else half the pictures' sizes.
void Margins(const std::int32_t fixed, const int first, const bool has_first, const int corner,
             const bool has_corner, std::int32_t& before, std::int32_t& after) {
  // A fixed margin applies on a side only if that side's picture is loaded, so a menu without
  // pictures gets no margin.
  if (fixed != 0) {
    before = has_first ? fixed : 0;
    after = has_corner ? fixed : 0;
  } else {
    before = first / 2;
    // The far side copies the near one and falls back to the corner picture only when the near
    // half is 0: sizes 17 and 20 give 8 and 8, sizes 0 and 20 give 0 and 10.
    after = before != 0 ? before : corner / 2;
  }
}

// Takes the array by reference with its exact size, so a different number of pictures in the menu
// would not compile. A null path empties all five.
void LoadPictures(menu2::texture_ptr (&pictures)[kPictureCount], const char16_t* const path) {
  for (int i = 0; i < kPictureCount; ++i)
    pictures[i] = path ? menu2::LoadFramePicture(PictureName(path, i).c_str()) : menu2::texture_ptr{};
}

// The interface font is taken once, at first need, and kept until SetDefaultFont replaces it.
const FontDescription& DefaultFont() {
  state_t& state = State();
  if (!state.default_font) state.default_font = CMenu::InterfaceFont();
  return *state.default_font;
}

}  // namespace

CMenu::CMenu() {
  const tovrane::DIApplication* const input = tovrane::DIApplication::Instance();
  // Starting from the present wheel offset keeps earlier turns from counting as movement in this
  // menu.
  wheel_accumulator = input ? input->wheel_offset : 0;
  menu2::GetStandardMetrics();
  State().open.push_back(this);
}

CMenu::~CMenu() {
  state_t& state = State();
  // Leaves the list before the owner hears of the end, so IsOpen already answers false for this
  // menu inside the callback.
  state.open.remove(this);
  CallCallback(kDestroyed, 0);
  for (menu2::texture_ptr& picture : pictures) picture.reset();
  items.clear();
  text_sizes.clear();
  font.reset();
  backdrop.reset();
  Layout();
  // Only the end of the current menu calls for a successor; the others go without moving the
  // focus.
  if (state.current != this) return;
  // Cleared before the search so that Activate below sends no focus messages to the menu being
  // destroyed.
  state.current = nullptr;
  state.balloon.reset();  // this menu's help; at the program's end no frame follows to take it
  // The newest menu that has items and takes input becomes current. The loop stops right after
  // Activate, whose callbacks may change the list.
  for (auto it = state.open.rbegin(); it != state.open.rend(); ++it) {
    CMenu* const next = *it;
    if (!next->items.empty() && !(next->flags & kNoInput)) {
      next->Activate();
      break;
    }
  }
}

CMenu* CMenu::Open(CMenu* const menu, const std::int32_t y, const std::int32_t item_height,
                   const FramedMenuCallback callback, void* const user, const std::uint32_t flags) {
  if (!menu) return nullptr;
  menu->x = kAutomatic;
  menu->y = y;
  menu->flags = flags | kPlacePointer;
  menu->item_height = item_height;
  menu->callback = callback;
  menu->user = user;
  menu->fixed_width = menu->fixed_height = kAutomatic;
  // Any one of the inactive, no-key-wait and no-cursor flags is enough to skip the wait.
  if (!(flags & kOpenWithoutWait)) State().key_release_wait = true;
  // Gives the owner valid rectangles during the opening message.
  menu->Layout();
  if (menu->CallCallback(kOpened, 0) != 0) {
    delete menu;
    return nullptr;
  }
  // Pictures and font are assigned after the opening message and replace whatever the callback
  // set, so an owner's own choice has to follow Open. The second layout takes in the new margins
  // and any items added meanwhile.
  for (int i = 0; i < kPictureCount; ++i) menu->pictures[i] = State().default_pictures[i];
  menu->SetFont(DefaultFont());
  menu->Layout();
  return menu;
}

// Keeps a font that is already there; a failed creation leaves none, and the next call tries
// again.
bool CMenu::EnsureFont() {
  if (font) return true;
  D3DFont* made = nullptr;
  FontDescription d = font_description;
  const HRESULT hr = D3DFont::CreateShared(&made, d, 0);
  if (made) font = std::shared_ptr<D3DFont>(made, smart_ptr::releaser_t{});
  if (FAILED(hr)) font.reset();
  return font != nullptr;
}

void CMenu::SetFont(const FontDescription& description) {
  font_description = description;
  // The old font must go first, because EnsureFont would otherwise keep it. Items already added
  // keep the sizes measured with the old font.
  font.reset();
  EnsureFont();
}

int CMenu::AddItem(const ItemDesc& desc) {
  auto item = std::make_unique<Item>();
  item->flags = desc.flags;
  item->text = desc.text ? desc.text : u"";
  item->value = desc.value;
  if (desc.help) item->help = std::make_unique<std::u16string>(desc.help);
  item->word = desc.word;
  SIZE size{0, 0};
  // Without a font or text the item still counts as one line, with width 0 and the plain item
  // height.
  int text_lines = 1;
  if (EnsureFont() && !item->text.empty()) {
    const char16_t* const text = item->text.c_str();
    D3DFont::MeasureSegments(*font->Shared(), &size, text, text + item->text.size(), font->DrawFlags(), &text_lines,
                             font->user_icon);
  }
  std::int32_t height = item_height;
  if (text_lines > 1) {
    // Several lines get 0.8 of a line extra: three lines at an item height of 20 make 76 pixels.
    height = static_cast<std::int32_t>((text_lines + 0.8) * item_height);
    lines = std::max(lines, static_cast<std::int32_t>(text_lines));
  }
  // The bottom of this rectangle is the item's height, on which ItemTop and ItemHeight rely.
  item->text_rect = {0, 0, size.cx, height};
  content_width = std::max(content_width, static_cast<std::int32_t>(size.cx));
  content_height += height;
  items.push_back(std::move(item));
  // Kept in step with the items, so the same index finds an item and its measured size.
  text_sizes.push_back(size);
  Layout();
  return static_cast<int>(items.size()) - 1;
}

void CMenu::SetFramePictures(const char16_t* const path) {
  LoadPictures(pictures, path);
  Layout();
}

// Reaches only menus opened afterwards; those already open hold their own pictures.
void CMenu::SetDefaultFramePictures(const char16_t* const path) { LoadPictures(State().default_pictures, path); }

void CMenu::SetDefaultFont(const FontDescription& description) { State().default_font = description; }

FontDescription CMenu::InterfaceFont() {
  FontDescription d = GetInterfaceFont()->fonts[0];
  d.logfont.lfHeight = tovrane::ShellGlobals().StandardTextHeight;
  return d;
}

// Works out margins, position and both rectangles afresh from the fields, so it has to run after a
// change to pictures, content, position or fixed size.
void CMenu::Layout() {
  const menu2::standard_metrics_t& metrics = menu2::GetStandardMetrics();
  Margins(metrics.corner_width, PictureWidth(pictures[1]), pictures[1] != nullptr, PictureWidth(pictures[3]),
          pictures[3] != nullptr, margin_left, margin_right);
  Margins(metrics.corner_height, PictureHeight(pictures[2]), pictures[2] != nullptr, PictureHeight(pictures[3]),
          pictures[3] != nullptr, margin_top, margin_bottom);
  const std::int32_t width = fixed_width != kAutomatic ? fixed_width : content_width;
  const std::int32_t height = fixed_height != kAutomatic ? fixed_height : content_height;
  std::int32_t left = x != kAutomatic ? x : (menu2::ScreenSize(0) - width) / 2;
  std::int32_t top = y != kAutomatic ? y : (menu2::ScreenSize(1) - height) / 2;
  // Pulls the menu back until its frame ends at the screen edge: on an 800 pixel screen, left 600,
  // width 300 and margin 10 overshoot by 110, so left becomes 490.
  if (left + width + margin_left > tovrane::LogicalScreenWidth)
    left -= left + width + margin_left - tovrane::LogicalScreenWidth;
  if (top + height + margin_top > tovrane::LogicalScreenHeight)
    top -= top + height + margin_top - tovrane::LogicalScreenHeight;
  // Applied last, so a menu larger than the screen keeps its left and top edges visible and runs
  // over on the other side.
  left = std::max(left, margin_left);
  top = std::max(top, margin_top);
  client_rect = {left, top, left + width, top + height};
  frame_rect = {left - margin_left, top - margin_top, left + width + margin_left, top + height + margin_top};
}

void CMenu::Activate() {
  state_t& state = State();
  if (state.current == this) return;
  if (CMenu* const previous = state.current) {
    // The previous menu may be deleted while it answers, hence the check before it is told that it
    // lost the focus.
    if (previous->CallCallback(kGiveFocus, reinterpret_cast<std::intptr_t>(this)) == 0 && IsOpen(previous))
      previous->CallCallback(kFocus, -1);
  }
  // The callbacks above may have ended this menu too; its fields must not be touched before this
  // check, and again after the next messages.
  if (!IsOpen(this)) return;
  state.current = this;
  if (CallCallback(kTakeFocus, current) == 0 && IsOpen(this)) CallCallback(kFocus, current);
  if (!IsOpen(this)) return;
  state.blink_clock = 0.0;
  ResetBalloon();
  flags |= kPlacePointer;
  const tovrane::DIApplication* const input = tovrane::DIApplication::Instance();
  // Wheel turns made while another menu was current are not carried over.
  wheel_accumulator = input ? input->wheel_offset : 0;
}

// With no menu open the answer is true.
bool CMenu::AllIdle() {
  const std::list<CMenu*>& open = State().open;
  return std::all_of(open.begin(), open.end(), [](const CMenu* m) { return (m->flags & kIdle) != 0; });
}

int CMenu::ItemTop(const int index) const {
  const int n = static_cast<int>(items.size());
  int top = 0;
  for (int i = 0; i < std::min(index, n); ++i) top += items[static_cast<std::size_t>(i)]->text_rect.bottom;
  // Rows past the end count as plain rows: index 5 in a list of three adds two item heights to the
  // sum. A negative index gives 0.
  if (index > n) top += (index - n) * item_height;
  return top;
}

int CMenu::ItemHeight(const int index) const {
  if (index < 0 || index >= static_cast<int>(items.size())) return item_height;
  return items[static_cast<std::size_t>(index)]->text_rect.bottom;
}

bool CMenu::Selectable(const int index) const {
  return index >= 0 && index < static_cast<int>(items.size()) &&
         !(items[static_cast<std::size_t>(index)]->flags & kItemUnselectable);
}

int CMenu::VisibleHeight() const { return client_rect.bottom - client_rect.top; }

void CMenu::ClampScroll() {
  // Content shorter than the window makes the upper limit 0 instead of negative, which clamp could
  // not take.
  scroll = std::clamp(scroll, 0, std::max(0, content_height - VisibleHeight()));
}

void CMenu::ScrollIntoView(const int index) {
  const int top = ItemTop(index), bottom = top + ItemHeight(index);
  if (top < scroll) scroll = top;
  // An item from 120 to 140 in a window 100 high needs scroll 40. For an item taller than the
  // window this test wins, and its bottom is shown.
  if (bottom > scroll + VisibleHeight()) scroll = bottom - VisibleHeight();
  const int n = static_cast<int>(items.size());
  // When the fixed height has room for every item as a single row, a scroll of a row or more
  // returns to the top.
  if (fixed_height != kAutomatic && item_height > 0 && n <= fixed_height / item_height && scroll >= item_height)
    scroll = 0;
}

namespace {

// Where the search for a selectable item from i (not selectable) ends.
int SearchSelectable(const CMenu& menu, int i, const int step, const int from) {
  const int n = static_cast<int>(menu.items.size());
  int direction = step < 0 ? -1 : 1;
  // Only single steps may wrap, and only once; larger steps turn round at the ends.
  bool wrap = (menu.flags & kWrap) && (step == 1 || step == -1);
  // Each index is seen at most twice, once per direction; more rounds mean `from` is unreachable.
  for (int rounds = 0; rounds < 2 * n + 2; ++rounds) {
    int next = i + direction;
    if (next < 0 || next >= n) {
      // Turns round without moving. With four items, the cursor on 2 and item 3 unselectable, a
      // step down meets the end, comes back to 2 and the cursor stays.
      if (!wrap) {
        direction = -direction;
        continue;
      }
      wrap = false;
      next = next < 0 ? n - 1 : 0;
    }
    i = next;
    // Returning to the start ends the search even if that item is itself unselectable.
    if (i == from || menu.Selectable(i)) return i;
  }
  return from;
}

}  // namespace

// Finds the target, then updates scroll and current item before the owner is told, so the callback
// sees the finished move.
bool CMenu::MoveCursor(const int step) {
  if (flags & kCursorFixed) return false;
  const int n = static_cast<int>(items.size());
  const int from = current;
  int i = 0;
  if (n > 0) {
    i = from + step;
    // With five items, a step of -1 from 0 becomes 4 and a step of 1 from 4 becomes 0; without
    // wrapping the index stops at the ends.
    if (flags & kWrap) {
      while (i < 0) i += n;
      i %= n;
    } else {
      i = std::clamp(i, 0, n - 1);
    }
    if (!Selectable(i)) i = SearchSelectable(*this, i, step, from);
  }
  State().blink_clock = 0.0;
  ResetBalloon();
  ScrollIntoView(i);
  current = i;
  if (i != from) {
    CallCallback(kFocus, i);
    // The focus message may delete this menu, so nothing of it is read after that.
    if (!IsOpen(this)) return true;
  }
  // The pointer does not follow while the mouse holds an arrow or the thumb, as moving it would
  // disturb the drag.
  if ((flags & (kPointerJumps | kMovedByKeys)) && held_part == 0) flags |= kPlacePointer;
  return true;
}

void CMenu::MoveOrScroll(const int step) {
  const int before = current;
  MoveCursor(step);
  // The open check comes first because reading the current index of a deleted menu is not allowed.
  if (!IsOpen(this) || current != before) return;
  scroll += step * item_height;
  ClampScroll();
}

CMenu::Item& CMenu::GetItem(int index) {
  if (index < 0) index = current;
  // Also catches the current index of an empty list, which is 0 but names no item.
  if (index < 0 || index >= static_cast<int>(items.size())) throw std::out_of_range("invalid vector subscript");
  return *items[static_cast<std::size_t>(index)];
}

int CMenu::GetItemRect(RECT* const out, int index) const {
  if (index < 0) index = current;
  if (!out || index < 0 || index >= static_cast<int>(items.size())) return 0;
  // Content position becomes screen position by subtracting the scroll. An item scrolled wholly
  // out of view gets a rectangle of no height, and the answer is still 1.
  const LONG top = client_rect.top + ItemTop(index) - scroll;
  const LONG bottom = top + ItemHeight(index);
  *out = {client_rect.left, std::clamp(top, client_rect.top, client_rect.bottom), client_rect.right,
          std::clamp(bottom, client_rect.top, client_rect.bottom)};
  return 1;
}

int CMenu::CallCallback(const int message, const std::intptr_t argument) {
  // A menu without a callback answers 0, which lets opening, moving and scrolling go ahead.
  return callback ? callback(this, message, argument, user) : 0;
}

const std::list<CMenu*>& CMenu::OpenMenus() { return State().open; }

CMenu* CMenu::Current() { return State().current; }

// The menus stay open and keep their margins until the next Layout; only the textures are let go.
void CMenu::ReleaseFrameTextures() {
  for (menu2::texture_ptr& picture : State().default_pictures) picture.reset();
  for (CMenu* const menu : State().open)
    for (menu2::texture_ptr& picture : menu->pictures) picture.reset();
}
