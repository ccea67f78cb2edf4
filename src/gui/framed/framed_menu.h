// The framed menu: a vertical list of text items inside a window frame cut from five pictures,
// with a highlighted current item, a scroll bar, keyboard, pad, mouse and wheel input, and one
// owner callback told everything that happens. Every open menu is listed; exactly one of them,
// the current menu, takes input. The frame loop advances the current menu and draws them all.
//
// Menus are made with new and given to Open; their owner deletes them, also from inside the
// callback: the advance looks the menu up again after every message that may end it. Main
// thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "gui/menu2/resources/frame_pictures.h"
#include "platform/kernel/types.h"
#include "tlib/fonts/font_description.h"

class D3DFont;
namespace menu2 {
class CVirtual;
}

class CMenu;

// (menu, message, argument, user data) -> the owner's answer; the messages are below.
using FramedMenuCallback = int (*)(CMenu* menu, int message, std::intptr_t argument, void* user);

namespace framed_menu {

// Menu flags.
inline constexpr std::uint32_t kDrawn = 0x1;               // drawn this frame
inline constexpr std::uint32_t kNoCursor = 0x2;            // no highlight, no cursor moves; a click decides -1
inline constexpr std::uint32_t kIdle = 0x4;                // not shown, no input
inline constexpr std::uint32_t kFreeScroll = 0x8;          // thumb drags are not snapped to whole items
inline constexpr std::uint32_t kNoUpDownArrows = 0x10;
inline constexpr std::uint32_t kNoThumb = 0x20;
inline constexpr std::uint32_t kWrap = 0x40;               // cursor moves wrap around the list
inline constexpr std::uint32_t kClickOffDecides = 0x80;    // a click off the current item decides -1
inline constexpr std::uint32_t kNoFramePieces = 0x100;
inline constexpr std::uint32_t kNoBackground = 0x200;
inline constexpr std::uint32_t kPlacePointer = 0x400;      // the next draw puts the pointer on the current item
inline constexpr std::uint32_t kNoKeyWait = 0x800;         // Open does not wait for the keys to be let go
inline constexpr std::uint32_t kPointerJumps = 0x1000;     // the pointer jumps to the current item
inline constexpr std::uint32_t kMovedByKeys = 0x2000;      // the last move came from keys or the wheel
inline constexpr std::uint32_t kScrollKeys = 0x4000;       // up and down scroll the list
inline constexpr std::uint32_t kInactive = 0x8000;         // not drawn; decisions and cancels are ignored
inline constexpr std::uint32_t kMakeBackdrop = 0x20000;    // draw a blurred backdrop behind the frame
inline constexpr std::uint32_t kHasBackdrop = 0x40000;
inline constexpr std::uint32_t kCursorFixed = kInactive | kNoCursor;                 // 0x8002
inline constexpr std::uint32_t kNoInput = kInactive | kIdle | kNoCursor;             // 0x8006
inline constexpr std::uint32_t kArrowsHidden = kInactive | kNoUpDownArrows | kNoCursor;  // 0x8012
inline constexpr std::uint32_t kThumbHidden = kInactive | kNoThumb | kNoCursor;          // 0x8022
inline constexpr std::uint32_t kOpenWithoutWait = kInactive | kNoKeyWait | kNoCursor;    // 0x8802
inline constexpr std::uint32_t kNoBalloon = kInactive | kIdle;                          // 0x8004

// Item flags.
inline constexpr std::uint32_t kItemNoHighlight = 0x2;
inline constexpr std::uint32_t kItemUnselectable = 0x8;
inline constexpr std::uint32_t kItemUndecidable = 0x10;

// "x" and "y", "width" and "height" of this value are chosen by the layout.
inline constexpr std::int32_t kAutomatic = static_cast<std::int32_t>(0x80000000u);

// Messages to the owner (argument in brackets).
enum Message : int {
  kOpened = 0,          // (0) non-zero: the menu is deleted, Open gives null
  kDecided = 1,         // (item index, or -1 for a click off the items)
  kCancelled = 2,       // (current index)
  kPointerInside = 3,   // (pointer x in the low, y in the high 16 bits)
  kPointerOnPart = 4,   // (the same) on an arrow or the thumb
  kPageUp = 5,          // (current index) non-zero: no scrolling
  kPageDown = 6,
  kLeft = 7,            // (current index)
  kRight = 8,
  kUp = 9,              // (current index) non-zero: no move
  kDown = 10,
  kArrowUp = 11,        // (current index) made on a scroll arrow, before 9/10; non-zero: neither
  kArrowDown = 12,
  kWheel = 13,          // (signed steps) non-zero: no scrolling
  kFocus = 14,          // (current index when gained, -1 when lost)
  kBeforeDraw = 15,     // (0) non-zero: this menu is not drawn
  kDrawItem = 16,       // (ItemDraw*) non-zero: the owner drew the item
  kAfterInput = 17,     // (current index) zero: the stored frame time goes back to 0
  kAfterDraw = 18,      // (0)
  kAllDrawn = 19,       // (0)
  kDestroyed = 20,      // (0)
  kGiveFocus = 21,      // (the new menu) non-zero: no message 14 to this menu
  kTakeFocus = 22,      // (current index) non-zero: no message 14 to this menu
};

}  // namespace framed_menu

class CMenu {
 public:
  // What AddItem copies.
  struct ItemDesc {
    std::uint32_t flags = 0;
    const char16_t* text = nullptr;
    std::int32_t value = -1;
    const char16_t* help = nullptr;  // the help balloon's text, or null
    std::uint32_t word = 0;          // the owner's own word, copied as it is
  };

  struct Item {
    std::uint32_t flags = 0;
    std::u16string text;
    std::int32_t value = -1;
    std::unique_ptr<std::u16string> help;
    std::uint32_t word = 0;
    RECT text_rect{};  // (0, 0, measured width, item height)
  };

  // Message 16's argument.
  struct ItemDraw {
    std::int32_t index;
    RECT rect;  // screen pixels
    const Item* item;
  };

  CMenu();
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // Opens a menu made with new: centred across, at y (kAutomatic: centred), sized by its
  // content. Message 0 may refuse it: then the menu is deleted and the answer is null.
  static CMenu* Open(CMenu* menu, std::int32_t y, std::int32_t item_height, FramedMenuCallback callback, void* user,
                     std::uint32_t flags);
  // The new item's index.
  int AddItem(const ItemDesc& desc);
  // The five pictures named by a path ("frame.png": frame0.png to frame4.png); null releases them.
  void SetFramePictures(const char16_t* path);
  static void SetDefaultFramePictures(const char16_t* path);
  // The font description Open gives every menu.
  static void SetDefaultFont(const FontDescription& description);
  // The interface font at the interface font height: the default font until one is set.
  static FontDescription InterfaceFont();
  void SetFont(const FontDescription& description);
  void Layout();
  void Activate();
  static bool AllIdle();
  // Moves the current item by a step; false, doing nothing, while the cursor is fixed.
  bool MoveCursor(int step);
  static void DrawAll();
  static void AdvanceCurrent(double seconds);
  // A negative index is the current item; std::out_of_range outside the list.
  Item& GetItem(int index);
  // The item's rectangle cut to the client rectangle's height; 0 outside the list.
  int GetItemRect(RECT* out, int index) const;
  int CallCallback(int message, std::intptr_t argument);
  // Draws the item's text where the menu draws it, in `colour` (an owner's message 16 that
  // colours its items); false without text or font.
  bool DrawItemText(const ItemDraw& record, std::uint32_t colour);

  static const std::list<CMenu*>& OpenMenus();
  static CMenu* Current();
  // Hover tracking of the main window's mouse moves (client pixels).
  static void TrackHover(int x, int y);
  // The window's end: every frame picture, the defaults' and the open menus', is let go.
  static void ReleaseFrameTextures();

  // ---- Fields (owners and callbacks read and set them) -----------------------------------
  menu2::texture_ptr pictures[5];
  std::uint32_t tint = 0xFFFFFFFF;
  FontDescription font_description{};
  float scale = 1.0f;
  std::vector<std::unique_ptr<Item>> items;
  std::shared_ptr<D3DFont> font;
  std::vector<SIZE> text_sizes;  // each item's measured text
  RECT up_arrow{}, down_arrow{}, thumb{};
  std::int32_t current = 0;
  FramedMenuCallback callback = nullptr;
  void* user = nullptr;
  std::int32_t margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  std::int32_t arrow_offsets[4] = {0, 0, 0, 0};  // up x, up y, down x, down y
  std::shared_ptr<menu2::CVirtual> backdrop;
  std::uint32_t flags = 0;
  std::int32_t x = 0, y = 0;  // kAutomatic: centred (Open centres across)
  std::int32_t fixed_width = 0, fixed_height = 0;  // kAutomatic: the content's (Open sets both)
  std::int32_t content_width = 0, content_height = 0;
  std::int32_t item_height = 0;
  std::int32_t lines = 1;
  std::int32_t scroll = 0;
  RECT frame_rect{}, client_rect{};
  std::int32_t draw_group = 0;
  std::int32_t wheel_accumulator = 0;
  double last_frame_time = 0.0;

  // The scroll part the left button went down on (0 none, 1 up, 2 down, 3 thumb) and the
  // pointer's distance from the thumb's top then.
  std::int32_t held_part = 0;
  std::int32_t drag_offset = 0;

  // The item's top in the content and its height (pixels).
  int ItemTop(int index) const;
  int ItemHeight(int index) const;
  bool Selectable(int index) const;

  // One menu at a depth (DrawAll gives the order).
  void Draw(float depth);

 private:
  friend struct FramedMenuAdvance;
  void DrawFrame(float s) const;
  void DrawScrollParts(float s);
  void DrawItems();
  void PlacePointer(const RECT& item);
  void ScrollIntoView(int index);
  void ClampScroll();
  int VisibleHeight() const;
  // Moves by a step; scrolls instead when the cursor stays.
  void MoveOrScroll(int step);
  bool EnsureFont();
};
