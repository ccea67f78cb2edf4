// Shared state of the window layer inside src/platform: classes, windows, per-thread queues and
// the hooks between the window code and the SDL side. Not for engine code.
// Invariants: every window and class field is read and written under window_mutex(); window
// procedures are always called with no lock held; a queue's fields are guarded by its own mutex.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

namespace platform::win {

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int windows = 0;
  bool ansi = false;  // registered through RegisterClassExA: its procedure takes narrow text
  bool system = false;  // a class of the layer itself (dialogs, controls): never forgotten
};

struct ThreadQueue;

// A window that sees another window's mouse messages before its procedure does, without
// subclassing it (tool tips watching their tools).
struct MessageObserver {
  HWND observer;
  void (*relay)(HWND observer, const MSG& message);
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> window_class;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  bool message_only = false;
  HMENU menu = nullptr;
  HMENU system_menu = nullptr;  // the window menu, made by the first GetSystemMenu
  HRGN region = nullptr;        // the window's region (SetWindowRgn), the window's own
  bool see_through = false;     // the region leaves most of the window out: the screen goes transparent
  LONG_PTR id = 0;
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  std::u16string title;
  RECT rect{};  // window rectangle in screen coordinates
  RECT reported{-1, -1, -1, -1};  // the client rectangle last told by WM_MOVE/WM_SIZE (screen)
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool enabled = true;
  bool destroying = false;
  bool needs_paint = false;
  DWORD thread_id = 0;
  std::shared_ptr<ThreadQueue> queue;
  bool wants_screen = false;  // a top-level window with a display gets its screen when first shown
  void* screen = nullptr;     // the SDL window, when the window has a screen
  bool fullscreen = false;    // the screen holds the display exclusively (SDL sizes and places it)
  RECT windowed_rect{};       // the window rectangle to go back to when full screen ends
  std::uint32_t event_id = 0;  // SDL window id (real or, without a screen, made up)
  int presented = 0;
  int name_socket = -1;  // the name other processes find the window by (window_instances.cpp)
  std::string name_file;      // that name's socket file in the names folder, and its inode
  std::uint64_t name_inode = 0;
  std::vector<MessageObserver> observers;
  // Where the window stands among its siblings (painting, tab order, enumeration): the order of
  // creation, unless SetWindowPos placed it right after a sibling.
  std::uint64_t sibling_order = 0;
};

// A message sent from another thread, waiting for its result.
struct SentMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

struct Timer {
  HWND window;
  UINT_PTR id;
  UINT elapse_ms;
  TIMERPROC procedure;
  std::int64_t due_ns;
  std::uint64_t order;
};

struct ThreadQueue {
  DWORD thread_id = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  std::uint64_t timer_order = 0;
  int send_depth = 0;
  DWORD last_time = 0;
  POINT last_point{};
};

std::recursive_mutex& window_mutex();

// The window behind a handle, or null (sets ERROR_INVALID_WINDOW_HANDLE when null).
std::shared_ptr<Window> find_window(HWND window);
std::shared_ptr<Window> find_window_quiet(HWND window);
std::shared_ptr<Window> find_window_by_event_id(std::uint32_t event_id);
// Every window, in sibling order.
std::vector<std::shared_ptr<Window>> all_windows();
// Moves every window below `window` by (dx, dy) on the screen: children keep their places in
// their parents when a window moves. Takes the window mutex itself.
void shift_descendants(HWND window, LONG dx, LONG dy);

// Classes and the window table (window_classes.cpp).
std::shared_ptr<WindowClass> find_class(LPCWSTR name);
bool class_name_matches(const WindowClass& window_class, LPCWSTR name);
bool text_matches(const std::u16string& text, LPCWSTR wanted);  // ASCII case ignored
std::shared_ptr<Window> add_window(std::shared_ptr<WindowClass> window_class);
void remove_window(HWND window);
void forget_all_classes();

// The calling thread's queue (made on first use) and any thread's queue by id.
std::shared_ptr<ThreadQueue> current_queue();
std::shared_ptr<ThreadQueue> find_queue(DWORD thread_id);

// Adds a message to the queue of the window's thread (or the calling thread for a null window).
void post_input(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD key_state_change = 0);
// Sends when the window belongs to the calling thread, else posts.
void notify(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT call_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Classes of the layer itself; they survive platform::test::DestroyAllWindows.
ATOM register_system_class(const WNDCLASSEXW& window_class);
// Registers the dialog and control classes once (platform/dialogs).
void register_layer_classes();

// The deepest visible child under a screen point that takes mouse input (a disabled child
// gives its parent), or root itself.
HWND child_at(HWND root, POINT screen_point);
// False when the window or one of its ancestors is disabled.
bool takes_input(HWND window);
void add_observer(HWND window, const MessageObserver& observer);
void remove_observer(HWND window, HWND observer);

// The effective DPI of the monitor a screen rectangle lies on (display.cpp).
UINT dpi_at(const RECT& rect);

// Frame metrics used for every window, with or without a screen.
RECT frame_insets(DWORD style, DWORD ex_style, bool menu);
RECT client_rect_of(const Window& window);

// Activation bookkeeping shared by ShowWindow, SetActiveWindow and screen focus events.
void activate(HWND window, bool active, WORD how);
bool is_active(HWND window);

// Names of top-level windows seen from other processes (window_instances.cpp); under window_mutex().
void publish_window_name(Window& window);
void withdraw_window_name(Window& window);
// A region a window let go of (destroyed or replaced) is deleted (window_region.cpp); null does nothing.
void release_window_region(HRGN region);
// Posts WM_CLOSE (a dialog) or WM_ENDSESSION (a window) for a pending close request when this is
// the receiving thread (close_requests.cpp).
void deliver_close_request(ThreadQueue& queue);
// A close request no pump has delivered yet; how many reached a modal dialog as WM_CLOSE; the
// request made to stand again (a box it ended passes it on, so that the program closes).
bool close_request_pending();
unsigned dialogs_closed_by_requests();
void renew_close_request();
// Runs a blocking box call whose box lives in a process it forks (SDL's message box): a close
// request while it runs kills that process, so that the call returns. Answers what `show` does.
int run_box_ending_on_close(const std::function<int()>& show);

bool window_name_held_elsewhere(const std::u16string& class_name, const std::u16string& title);

// Runs the next step of a scripted modeless dialog while GetMessageW finds nothing to do
// (platform/dialogs); true when a step ran. A test program stops when a scripted dialog is still
// open long after its last step.
bool run_modeless_dialog_scripts();

// Whether this process runs as a test program (ZERIN_TESTING in the environment).
bool testing();

// The displays as Direct3D adapters (display.cpp): one per monitor, primary first, each with its
// desktop mode and its modes; empty without a display while no test gave a mode list (the
// software adapter's fixed modes then).
struct AdapterDisplay {
  HMONITOR monitor;
  platform::test::DisplayModeSpec desktop;
  std::vector<platform::test::DisplayModeSpec> modes;
};
std::vector<AdapterDisplay> display_adapters();

// The SDL side (sdl_screen.cpp, sdl_events.cpp).
bool screen_available();
void create_screen(Window& window);  // called under window_mutex()
void destroy_screen(Window& window);
void sync_screen(Window& window);  // size, position, title, visibility, borders
void restore_screen(Window& window);  // the screen neither minimised nor maximised; under window_mutex()
void pump_screen_events();
bool on_screen_thread();
// Watches the program's X connections (once SDL video runs on X11): when one breaks, the
// process ends through end_for_lost_display (display_loss.cpp), which never returns.
void watch_display_loss();
[[noreturn]] void end_for_lost_display();
void capture_screen_mouse(bool capture);  // mouse events keep coming while a button is held outside
HWND GetAncestorTop(HWND window);
std::uint32_t next_headless_event_id();

// UTF conversions for the SDL boundary.
std::string to_utf8(const std::u16string& text);
std::u16string from_utf8(const char* text);
std::u16string copy_text(LPCWSTR text);

// The fixed US keyboard over SDL scan codes (key_table.cpp).
struct KeyInfo {
  int sdl_scancode;
  USHORT scan;      // set-1 scan code without prefix
  BYTE prefix;      // 0, 0xE0 or 0xE1
  UINT vk;          // the key's virtual key (with Num Lock on for the keypad)
  UINT vk_no_num;   // keypad keys with Num Lock off, else 0
  const char16_t* name;
  char16_t plain;
  char16_t shifted;
};
const KeyInfo* key_by_scancode(int sdl_scancode);
// The virtual key a key message reports: generic VK_SHIFT/VK_CONTROL/VK_MENU for modifiers.
UINT message_vk(const KeyInfo& key, bool num_lock);
// The left/right-specific virtual key of a modifier, else the message key.
UINT specific_vk(const KeyInfo& key, bool num_lock);
// The character US typing gives (0 when none).
char16_t typed_char(const KeyInfo& key, bool shift, bool caps_lock, bool num_lock);
const KeyInfo* key_by_vk(UINT vk);
// The key of a key message's lParam (scan code and extended bit).
const KeyInfo* key_by_message(LPARAM lparam);

// The keyboard and mouse state (keyboard_state.cpp).
void set_key_state(UINT vk, bool down);
void set_key_toggle(UINT vk, bool on);
bool key_down(UINT vk);
bool key_toggled(UINT vk);
// A key-state change carried by an input message (in MSG::lPrivate) and applied to the
// GetKeyState table when the message is taken out of the queue.
DWORD key_change(UINT vk, bool down);
void apply_key_change(DWORD change);
void set_cursor_position(POINT screen_point);

// Raw input (raw_input.cpp): true when legacy messages must not be sent for the device.
struct RawTarget {
  bool registered = false;
  bool no_legacy = false;
  bool sink = false;
  HWND target = nullptr;
};
RawTarget raw_keyboard_target();
RawTarget raw_mouse_target();
LPARAM store_raw_input(const void* record, UINT size);

}  // namespace platform::win
