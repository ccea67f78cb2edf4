// Inside the dialog layer: the record behind each dialog, the base of the controls (one object
// per control window, kept beside the window), the drawing surface and the text layout.
// Everything here runs on the thread of the dialog's windows; the registries are guarded only
// so that a stray reader on another thread cannot tear them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace platform::dialogs {

// ---- Colours of the dialog look (A8R8G8B8) --------------------------------------------------
inline constexpr std::uint32_t kFace = 0xFFF0F0F0;
inline constexpr std::uint32_t kText = 0xFF000000;
inline constexpr std::uint32_t kGrayText = 0xFF6D6D6D;
inline constexpr std::uint32_t kButtonFace = 0xFFE1E1E1;
inline constexpr std::uint32_t kButtonBorder = 0xFFADADAD;
inline constexpr std::uint32_t kPressedFace = 0xFFCCE4F7;
inline constexpr std::uint32_t kAccent = 0xFF0078D7;
inline constexpr std::uint32_t kWindow = 0xFFFFFFFF;
inline constexpr std::uint32_t kFieldBorder = 0xFF7A7A7A;
inline constexpr std::uint32_t kHighlightText = 0xFFFFFFFF;
inline constexpr std::uint32_t kLink = 0xFF0066CC;
inline constexpr std::uint32_t kTipFace = 0xFFFFFFE1;
inline constexpr std::uint32_t kTipBorder = 0xFF767676;
inline constexpr std::uint32_t kEtched = 0xFFA0A0A0;

// ---- Drawing surface ------------------------------------------------------------------------
// A 32-bit picture (A8R8G8B8 rows) with a clip rectangle; text comes from the font engine.
class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t background);
  int width() const { return width_; }
  int height() const { return height_; }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  std::uint32_t* pixels() { return pixels_.data(); }
  RECT clip() const { return clip_; }
  void set_clip(const RECT& clip);
  void fill(const RECT& rect, std::uint32_t colour);
  void frame(const RECT& rect, std::uint32_t colour);         // one pixel inside the rectangle
  void dotted_frame(const RECT& rect, std::uint32_t colour);  // the focus mark
  void line(int x0, int y0, int x1, int y1, std::uint32_t colour);  // horizontal, vertical or diagonal
  void blend(int x, int y, std::uint32_t colour, unsigned coverage);
  // One line of text whose cell starts at (x, top); answers the pen's end.
  int text(HFONT font, int x, int top, std::u16string_view text, std::uint32_t colour);
  // A picture of width x height A8R8G8B8 pixels, blended by its alpha.
  void picture(int x, int y, int width, int height, const std::uint32_t* argb);
  // The same picture stretched (nearest pixel) over a rectangle.
  void stretched_picture(const RECT& target, int width, int height, const std::uint32_t* argb);

 private:
  int width_, height_;
  RECT clip_;
  std::vector<std::uint32_t> pixels_;
};

// ---- Text layout ----------------------------------------------------------------------------
int TextWidth(HFONT font, std::u16string_view text);
int LineHeight(HFONT font);
int Ascent(HFONT font);
// Lines of text: broken at "\r\n" and "\n" and, with a width above 0, wrapped at spaces (or
// anywhere inside a word longer than the width).
std::vector<std::u16string> LayoutLines(HFONT font, std::u16string_view text, int width);
// "&x" marks x as the mnemonic, "&&" is "&": the shown text and the index of the marked
// character (-1 for none).
std::u16string StripPrefix(std::u16string_view text, int* mnemonic);
// A line with its mnemonic underlined.
void DrawLabel(Canvas& canvas, HFONT font, int x, int top, std::u16string_view text, std::uint32_t colour,
               bool prefix);

// ---- Colours a parent gives ------------------------------------------------------------------
// A COLORREF (0x00BBGGRR) as an opaque A8R8G8B8 colour.
constexpr std::uint32_t ArgbOf(COLORREF colour) {
  return 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}
// What the parent answers to WM_CTLCOLORSTATIC (static texts, read-only or disabled edit
// fields): given when it answers with a brush; then the ink, the text's own background when the
// mode is opaque, and the brush's colour that fills the control.
struct ParentColours {
  bool given = false;
  std::uint32_t ink = 0;
  bool opaque = false;
  std::uint32_t text_background = 0;
  std::uint32_t fill = 0;
};
ParentColours AskParentColours(HWND control, UINT message);

// ---- Scroll bars ----------------------------------------------------------------------------
inline constexpr int kScrollBarSize = 17;
enum class ScrollPart { none, line_back, line_forward, page_back, page_forward, thumb };
// A bar over `area` showing `visible` units from `first` of `total`.
struct ScrollBar {
  RECT area;
  bool vertical;
  int first, visible, total;
};
void PaintScrollBar(Canvas& canvas, const ScrollBar& bar, bool enabled);
ScrollPart HitScrollBar(const ScrollBar& bar, POINT point);
RECT ScrollThumb(const ScrollBar& bar);
// The first unit when the thumb's leading edge stands `offset` pixels into the track.
int ScrollFirstAt(const ScrollBar& bar, int offset);

// ---- Controls -------------------------------------------------------------------------------
// The object behind a control window of the layer. Its class procedure hands every message to
// dispatch(); the window's title is the control's text.
class Control {
 public:
  explicit Control(HWND window) : window_(window) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // Draws the control into its rectangle of the canvas (the clip is set to it).
  virtual void paint(Canvas& canvas, const RECT& area) = 0;
  // What a scripted user does: click it, choose an entry (a track bar: drag the thumb to a
  // position), or scroll it with another track bar code.
  virtual void user_click();
  virtual bool user_select(int index);
  virtual bool user_scroll(WORD code, int position);

  HWND window() const { return window_; }
  HFONT font() const { return font_; }
  std::u16string text() const;
  DWORD style() const;
  int id() const;
  bool enabled() const;
  bool focused() const;
  RECT client() const;
  // WM_COMMAND with a notification code to the parent.
  void command(WORD code) const;
  // WM_NOTIFY to the parent; header filled but for the code.
  LRESULT notify(NMHDR& header, UINT code) const;
  void redraw() const;

 protected:
  // The class's own handling; handled = false leaves the message to the common handling.
  virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
  // Whether the mouse passes through to what lies below (static texts, group boxes).
  virtual bool transparent() const { return false; }
  virtual void font_changed() {}
  // Sets the title without the control's own WM_SETTEXT handling.
  void store_text(const std::u16string& text) const;

 private:
  HWND window_;
  HFONT font_ = nullptr;
};

Control* ControlOf(HWND window);
void AttachControl(HWND window, std::unique_ptr<Control> control);
// The object goes once no control procedure is running any more (a control may be destroyed
// from inside its own notification).
void DetachControl(HWND window);
// Counts the control procedures running on this thread.
struct DispatchScope {
  DispatchScope();
  ~DispatchScope();
};

// The class procedure of a control class: makes the object at WM_NCCREATE, hands it every
// message, drops it at WM_NCDESTROY.
template <class T>
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DispatchScope scope;
  if (message == WM_NCCREATE) AttachControl(window, std::make_unique<T>(window));
  Control* control = ControlOf(window);
  if (!control) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = control->dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY) DetachControl(window);
  return result;
}

// Registers the classes of the layer (once; they survive the tests' window clean-up).
void RegisterControlClasses();
WNDPROC ButtonProcedure();
WNDPROC StaticProcedure();
WNDPROC EditProcedure();
WNDPROC ComboBoxProcedure();
WNDPROC ComboListProcedure();
WNDPROC ListBoxProcedure();
WNDPROC ListViewProcedure();
WNDPROC TabControlProcedure();
WNDPROC TrackBarProcedure();
WNDPROC ProgressBarProcedure();
WNDPROC LinkProcedure();
WNDPROC WebControlProcedure();
WNDPROC ToolTipProcedure();
inline constexpr LPCWSTR kComboListClass = u"ComboLBox";

// ---- Dialogs --------------------------------------------------------------------------------
struct DialogRecord {
  WORD template_id = 0;
  HFONT font = nullptr;       // the font made from the template, owned
  HFONT shown_font = nullptr;  // the last WM_SETFONT
  SIZE base_units{8, 16};
  int default_id = 0;
  HWND saved_focus = nullptr;
  bool modal = false;
  bool ended = false;
  bool tab_background = false;  // EnableThemeDialogTexture(ETDT_ENABLETAB): the tab panel's face
  INT_PTR result = 0;
};
DialogRecord* DialogOf(HWND dialog);
bool IsDialog(HWND window);
// The dialog a control belongs to (its nearest ancestor that is a dialog), or null.
HWND DialogAround(HWND control);
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC procedure,
                              LPARAM param, bool modal);
// A modeless dialog takes the script waiting for its template id; its steps run while a loop
// of the thread waits in GetMessageW (platform::win::run_modeless_dialog_scripts).
void AdoptModelessScript(HWND dialog, WORD template_id);
// Focus to a control as Tab gives it: an edit field gets its whole text selected.
void FocusControl(HWND dialog, HWND control);
// The default push button's id (DM_GETDEFID), 0 when there is none.
int DefaultButtonId(HWND dialog);

// "uxtheme.dll" with EnableThemeDialogTexture (registered with the control classes).
void RegisterThemeModule();
// The face a window's nearest dialog is filled with (the tab panel's on themed pages).
std::uint32_t BackgroundOf(HWND window);

// The font of windows that were given none (tool tips): the dialog face at 9 points.
HFONT DefaultGuiFont();

// ---- Painting -------------------------------------------------------------------------------
// Marks the top-level window around a window for repainting.
void Invalidate(HWND window);
// Draws a top-level window and all its visible children into its screen (nothing without one).
void PaintTree(HWND root);

// A message box drawn as one of our dialogs (id platform::kMessageBoxDialogId): the buttons in
// order, one of them the default; Escape and the close box give `escape_answer`.
struct MessageDialogButton {
  int id;
  LPCWSTR label;
  bool is_default;
};
// `icon` is the number of a message icon (kIconError...), 0 for none.
int RunMessageDialog(HWND owner, const std::u16string& text, const std::u16string& caption, WORD icon,
                     const std::vector<MessageDialogButton>& buttons, int escape_answer);

}  // namespace platform::dialogs
