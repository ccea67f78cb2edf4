// Keyboard and mouse into the input records: raw-input records (WM_INPUT) when raw input is
// registered, else the ordinary key and mouse messages; and the re-read from the system's key
// states that Update performs.
#include <cstring>

#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/windows/messages.h"

namespace tovrane {
namespace {
// Modifier and Enter keys are looked up by scan code so left/right and the keypad Enter differ.
bool sided(UINT vk) { return vk == VK_RETURN || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

struct RawButton {
  USHORT down, up;
  int index;
};
// Indexes follow the physical buttons, 0 being the left one even when the user has swapped them;
// Poll exchanges entries 0 and 1 later, when it copies the record.
constexpr RawButton kRawButtons[] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP, 0},
    {RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP, 1},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP, 2},
    {RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP, 3},
    {RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP, 4},
};
}  // namespace

// Shared end of both keyboard paths: WM_INPUT records come here directly, ordinary key messages
// through OnKeyMessage. Codes 0 and 255 name no real key, and mouse or pad codes do not belong in
// the keyboard record.
void DIApplication::OnRawKey(UINT vk, bool up, const RAWKEYBOARD& event) {
  if (!keyboard || vk == 0 || vk == 255 || IsMouseOrPadVk(vk)) return;
  // This has to follow the IsMouseOrPadVk test: the keypad Enter becomes 0xC3 here, a code which
  // that test would reject.
  if (sided(vk)) {
    const UINT mapped = ScanToVk(event.MakeCode, event.Flags);
    // The states array has 256 entries, so a larger code must not reach the index below. A result
    // of 0 means the scan code is not in the map, and the key keeps its general code.
    if (mapped > 255) return;
    if (mapped) vk = mapped;
  }
  SetButtonState(keyboard->states[vk], up ? 0 : 0x80);
}

// Rebuilds a raw record from the message bits so that both paths share one lookup. For the keypad
// Enter, lParam holds scan 0x1C with bit 24 set; that gives RI_KEY_E0, ScanToVk looks up 0x2001C,
// and the key is stored as 0xC3.
void DIApplication::OnKeyMessage(UINT vk, bool up, LPARAM lParam) {
  RAWKEYBOARD event{};
  event.MakeCode = static_cast<USHORT>((lParam >> 16) & 0xFF);
  event.Flags = static_cast<USHORT>(((lParam >> 24) & 1) ? RI_KEY_E0 : 0);
  event.VKey = static_cast<USHORT>(vk);
  OnRawKey(vk, up, event);
}

void DIApplication::OnRawMouse(const RAWMOUSE& data) {
  // Movement adds up across records until Poll takes it and zeroes it.
  mouse->x += data.lLastX;
  mouse->y += data.lLastY;
  const USHORT flags = data.usButtonFlags;
  for (const RawButton& b : kRawButtons) {
    // One record can carry changes for several buttons, so every table row is tested. If a button
    // has both its bits set, up wins.
    if (flags & b.up) SetButtonState(mouse->buttons[b.index], 0);
    else if (flags & b.down) SetButtonState(mouse->buttons[b.index], 0x80);
  }
  // The wheel amount is a signed value in an unsigned field: 0xFF88 must count as -120, not 65416.
  if (flags & RI_MOUSE_WHEEL) mouse->wheel += static_cast<SHORT>(data.usButtonData);
}

void DIApplication::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // With swapped buttons Windows sends WM_LBUTTONDOWN for the physical right button. Storing it at
  // index 1 keeps the record in physical order, as raw input does, so the exchange in Poll suits
  // both sources.
  const int primary = swap_buttons ? 1 : 0;
  const int secondary = swap_buttons ? 0 : 1;
  switch (message) {
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      // Messages carry positions, so movement is the difference from the last one: 100 then 103
      // adds 3. A message repeated at the same place, as post_hover_refresh sends, adds 0.
      mouse->x += x - mouse->last_x;
      mouse->y += y - mouse->last_y;
      mouse->last_x = static_cast<std::int16_t>(x);
      mouse->last_y = static_cast<std::int16_t>(y);
      return;
    }
    // A double click is a press as well when the window's class asks for double clicks.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: return SetButtonState(mouse->buttons[primary], 0x80);
    case WM_LBUTTONUP: return SetButtonState(mouse->buttons[primary], 0);
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: return SetButtonState(mouse->buttons[secondary], 0x80);
    case WM_RBUTTONUP: return SetButtonState(mouse->buttons[secondary], 0);
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: return SetButtonState(mouse->buttons[2], 0x80);
    case WM_MBUTTONUP: return SetButtonState(mouse->buttons[2], 0);
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: case WM_XBUTTONUP: {
      const int button = GET_XBUTTON_WPARAM(wParam);
      // X button 1 goes to index 3 and X button 2 to index 4; other values are dropped before they
      // can be used as an index.
      if (button != 1 && button != 2) return;
      return SetButtonState(mouse->buttons[2 + button], message == WM_XBUTTONUP ? 0 : 0x80);
    }
    case WM_MOUSEWHEEL: mouse->wheel += GET_WHEEL_DELTA_WPARAM(wParam); return;
    default: return;
  }
}

// Only WM_INPUT returns true. The other messages return false even when they changed a record, so
// the caller can still tell them apart from consumed ones.
bool DIApplication::OnRawInput(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INPUTLANGCHANGE) {
    RebuildKeyMaps();
    return false;
  }
  if (message == WM_INPUT) {
    const auto handle = reinterpret_cast<HRAWINPUT>(lParam);
    UINT size = 0;
    // With a null buffer the call only reports the size needed, and 0 means success.
    if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0) return true;
    if (raw_buffer_.size() < size + 64) raw_buffer_.resize(size + 64);
    UINT capacity = static_cast<UINT>(raw_buffer_.size());
    const UINT got = GetRawInputData(handle, RID_INPUT, raw_buffer_.data(), &capacity, sizeof(RAWINPUTHEADER));
    if (got == static_cast<UINT>(-1)) return true;
    RAWINPUT record{};
    // The copy is limited by both the bytes received and the size of the local record; what was
    // not received stays zero.
    std::memcpy(&record, raw_buffer_.data(), std::min<std::size_t>(got, sizeof record));
    // The length tests make sure the body was received in full before it is read. The raw flag
    // picks one source per device, so input is not counted from both raw and ordinary messages.
    if (record.header.dwType == RIM_TYPEMOUSE && got >= sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE) && mouse &&
        mouse->raw)
      OnRawMouse(record.data.mouse);
    else if (record.header.dwType == RIM_TYPEKEYBOARD && got >= sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD) &&
             keyboard && keyboard->raw)
      OnRawKey(record.data.keyboard.VKey, (record.data.keyboard.Flags & RI_KEY_BREAK) != 0, record.data.keyboard);
    return true;
  }
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    if (keyboard && !keyboard->raw) OnKeyMessage(static_cast<UINT>(wParam), message == WM_KEYUP, lParam);
    return false;
  }
  if (message >= WM_MOUSEMOVE && message <= WM_XBUTTONDBLCLK && mouse && !mouse->raw)
    OnMouseMessage(message, wParam, lParam);
  return false;
}

HRESULT DIApplication::Update(bool clear) {
  static constexpr int kMouseVks[5] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
  const auto down = [](int vk) -> BYTE { return (GetAsyncKeyState(vk) & 0x8000) ? 0x80 : 0; };
  if (mouse) {
    mouse->x = mouse->y = mouse->wheel = 0;
    // Only five buttons have key codes. The test for b >= 5 comes first, so kMouseVks is never
    // read past its end and entries 5 to 7 are set to up.
    for (int b = 0; b < 8; ++b) SetButtonState(mouse->buttons[b], (clear || b >= 5) ? 0 : down(kMouseVks[b]));
  }
  if (keyboard) {
    SetButtonState(keyboard->states[0], 0);
    for (int vk = 1; vk < 256; ++vk) SetButtonState(keyboard->states[vk], clear ? 0 : down(vk));
  }
  // Clearing only empties the records; the next poll takes the snapshot.
  return clear ? S_OK : Poll(7);
}

}  // namespace tovrane
