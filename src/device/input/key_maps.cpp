// The scan-code and virtual-key maps of the keyboard layout, in which the keypad Enter gets its
// own code (0xC3) and left and right modifiers stay apart. Maps only grow: a rebuild after a
// layout change adds the new layout's missing entries and keeps the old ones.
#include <atomic>
#include <unordered_map>

#include "device/input/hover_refresh.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"
#include "tlib/sys/locks.h"

namespace tovrane {
namespace {
struct KeyMaps {
  std::unordered_map<std::uint32_t, UINT> scan_to_vk;           // (E0/E1 flags) x 0x10000 + scan
  std::unordered_map<UINT, std::uint32_t> vk_to_scan;           // scan | flags << 16
  std::atomic<bool> built{false};
};
KeyMaps& maps() {
  static KeyMaps value;
  return value;
}

void build_when_needed() {
  if (maps().built.load()) return;
  scoped_lock_t lock(DIApplication::Lock());
  if (!maps().built.load()) DIApplication::RebuildKeyMaps();
}
}  // namespace

bool IsMouseOrPadVk(UINT vk) { return vk == 1 || vk == 2 || (vk >= 4 && vk <= 6) || (vk >= 0xC3 && vk <= 0xDA); }

void DIApplication::RebuildKeyMaps() {
  scoped_lock_t lock(Lock());
  KeyMaps& m = maps();
  for (UINT scan = 0; scan < 256; ++scan) {
    const UINT plain_vk = MapVirtualKeyA(scan, MAPVK_VSC_TO_VK_EX);
    // The E0 variant first, so it wins over the plain key for the same code.
    for (const UINT prefix : {0xE0u, 0u}) {
      const UINT flags = prefix ? RI_KEY_E0 : 0;
      UINT vk = prefix ? MapVirtualKeyA(prefix * 256 + scan, MAPVK_VSC_TO_VK_EX) : plain_vk;
      if (vk == 0 || vk == 255 || IsMouseOrPadVk(vk)) continue;
      if (vk == VK_RETURN && prefix) vk = KeypadEnterVk;
      // An E0 form that only echoes the plain key (the layer answers unknown E0 codes so) is no
      // key of its own; taking it would name the plain key by an extended scan code. The arrows
      // and the block above them share the keypad's codes and answer alike, but their own code is
      // the E0 one.
      if (prefix && vk == plain_vk && (MapVirtualKeyA(vk, MAPVK_VK_TO_VSC_EX) >> 8) != 0xE0) continue;
      m.vk_to_scan.emplace(vk, scan | (flags << 16));
      m.scan_to_vk.emplace((flags & 6) * 0x10000 + scan, vk);
    }
  }
  m.built.store(true);
}

UINT DIApplication::ScanToVk(UINT scan, UINT flags) {
  build_when_needed();
  scoped_lock_t lock(Lock());
  const auto found = maps().scan_to_vk.find((flags & 6) * 0x10000 + scan);
  return found == maps().scan_to_vk.end() ? 0 : found->second;
}

DIApplication::KeyInfo DIApplication::DecodeKeyInfo(LPARAM info) {
  const UINT scan = static_cast<UINT>((info >> 16) & 0xFF);
  const bool extended = ((info >> 24) & 1) != 0;
  const UINT map_type = ((info >> 25) & 1) ? MAPVK_VSC_TO_VK : MAPVK_VSC_TO_VK_EX;
  return {extended ? 0xE0u : 0u, MapVirtualKeyA(scan + (extended ? 0xE000u : 0u), map_type), scan};
}

LPARAM DIApplication::KeyInfoOfVk(UINT vk) {
  build_when_needed();
  scoped_lock_t lock(Lock());
  const auto found = maps().vk_to_scan.find(vk);
  if (found == maps().vk_to_scan.end()) return 0;
  const std::uint32_t scan = found->second & 0xFFFF;
  const std::uint32_t flags = found->second >> 16;
  return static_cast<LPARAM>((scan + ((flags & 2) ? 0x100u : 0u)) * 0x10000u);
}

DWORD GetMouseKeyFlags() {
  constexpr struct {
    int vk;
    DWORD flag;
  } kFlags[] = {{VK_LBUTTON, 1}, {VK_RBUTTON, 2}, {VK_SHIFT, 4}, {VK_CONTROL, 8},
                {VK_MBUTTON, 16}, {VK_XBUTTON1, 32}, {VK_XBUTTON2, 64}};
  DWORD mask = 0;
  for (const auto& f : kFlags)
    if (GetKeyState(f.vk) != 0) mask |= f.flag;
  return mask;
}

void post_hover_refresh(const HWND window) {
  POINT point{};
  if (!GetCursorPos(&point) || !ScreenToClient(window, &point)) return;
  PostMessageW(window, WM_MOUSEMOVE, GetMouseKeyFlags(), MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

}  // namespace tovrane
