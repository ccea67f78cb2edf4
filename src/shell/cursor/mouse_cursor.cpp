// The mouse cursor's shape, picture and animation.
#include "shell/cursor/mouse_cursor.h"

#include <cmath>
#include <string>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "frontend/frame_services.h"
#include "platform/windows/windows.h"
#include "shell/cursor/cursor_table.h"
#include "shell/frame/blend_states.h"
#include "shell/window/screen_mode.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::shell {
namespace {

// The record of the current image set; null without a table or for an image outside it
// (both mean the system cursor).
const CursorRecord* CurrentRecord() {
  const std::vector<CursorRecord>& table = CursorTable();
  const int image = Settings().CursorImage;
  if (image < 0 || image >= static_cast<int>(table.size())) return nullptr;
  return &table[static_cast<std::size_t>(image)];
}

// Callers test this before they dereference the record, as a null record counts as the system
// cursor.
bool UsesPicture(const CursorRecord* record) { return record && !record->SystemCursor(); }

// The sheet's column of a shape: 4 uses column 0, as does any shape the sheet has no column for.
int ColumnOf(const int shape) { return shape == kShapeRefresh || shape < 0 || shape >= kCursorShapes ? 0 : shape; }

// The animation row after the clock moved on. A shape of several frames at 0 ms per frame is
// not animated.
int AdvanceAnimation(const CursorRecord& record, const int column, const double seconds) {
  MouseCursorState& c = MouseCursor();
  const CursorAnimation& animation = record.animations[static_cast<std::size_t>(column)];
  // The clock runs on even for a shape that is not animated, and a change of shape does not reset
  // it; only ReleaseCursorResources does.
  c.clock += seconds;
  if (animation.frames < 2 || animation.milliseconds_per_frame == 0) return 0;
  const double frame_seconds = animation.milliseconds_per_frame / 1000.0;
  // With 4 frames of 100 ms and the clock at 0.95 s, 9 whole frames have passed, and 9 mod 4 gives
  // row 1.
  return static_cast<int>(std::fmod(std::trunc(c.clock / frame_seconds), animation.frames));
}

// Tests the whole window with its frame, right and bottom edges exclusive. Full screen, or a
// failed query, counts as inside, so the cursor keeps being updated.
bool PointerOutsideWindow() {
  if (!ShellState().windowed) return false;
  POINT p{};
  RECT window{};
  if (!GetCursorPos(&p) || !GetWindowRect(ShellGlobals().MainWindow, &window)) return false;
  return p.x < window.left || p.x >= window.right || p.y < window.top || p.y >= window.bottom;
}

HRESULT LoadSheet(const CursorRecord& record) {
  MouseCursorState& c = MouseCursor();
  if (c.sheet) return S_OK;
  c.sheet = new D3DPlane();
  // UpdateSurface needs a system-memory source and a default-pool destination of the same format,
  // so this choice has to match the formats used in CopyToHardwareCursor and CopyToSoftwareCursor.
  const D3DFORMAT format = HardwareCursorUsable() ? D3DFMT_A8R8G8B8 : D3DFMT_A1R5G5B5;
  const HRESULT hr = c.sheet->LoadImage(CreateFileName(ResourceFileNames, 17, record.picture.c_str()), format,
                                        D3DPOOL_SYSTEMMEM);
  if (FAILED(hr)) {
    // A sheet that stayed set would pass for a loaded one at the next call.
    c.sheet->Release();
    c.sheet = nullptr;
  }
  return hr;
}

// Copies one cell of the sheet into a surface that is created once and reused, then hands it to
// the device with the column's hot spot. Each step runs only if the one before succeeded. After a
// failed creation c.hardware stays set, so the caller has to release the resources before another
// try.
HRESULT CopyToHardwareCursor(const CursorRecord& record, const RECT& cell, const int column) {
  MouseCursorState& c = MouseCursor();
  HRESULT hr = S_OK;
  if (!c.hardware) {
    c.hardware = new D3DPlane();
    c.hardware->SetName(u"HW Cursor");
    hr = c.hardware->CreateSurfaces(record.frame_width, record.frame_height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    u"HW Cursor");
  }
  IDirect3DDevice9Ex* device = GetD3DDevice();
  const POINT origin{0, 0};
  if (SUCCEEDED(hr)) hr = device->UpdateSurface(c.sheet->video_surface, &cell, c.hardware->video_surface, &origin);
  const CursorHotSpot& hot = record.hot_spots[static_cast<std::size_t>(column)];
  if (SUCCEEDED(hr))
    hr = device->SetCursorProperties(static_cast<UINT>(hot.x), static_cast<UINT>(hot.y), c.hardware->video_surface);
  return hr;
}

HRESULT CopyToSoftwareCursor(const CursorRecord& record, const RECT& cell) {
  MouseCursorState& c = MouseCursor();
  HRESULT hr = S_OK;
  if (!c.software) {
    hr = D3D_CreateTexture(&c.software, record.frame_width, record.frame_height, 0, D3DFMT_A1R5G5B5,
                           D3DPOOL_DEFAULT);
    if (SUCCEEDED(hr)) c.software->SetFileName(u"SW Cursor");
  }
  IDirect3DSurface9* level = nullptr;
  if (SUCCEEDED(hr)) hr = c.software->Plain()->GetSurfaceLevel(0, &level);
  const POINT origin{0, 0};
  if (SUCCEEDED(hr)) hr = GetD3DDevice()->UpdateSurface(c.sheet->video_surface, &cell, level, &origin);
  // GetSurfaceLevel added a reference, which has to go even when the copy failed.
  if (level) level->Release();
  return hr;
}

// Builds the frame of the shape; 0 after a failure (which releases everything).
int BuildPictureFrame(const CursorRecord& record, const int column, const int row) {
  if (!GetD3DDevice()) return 0;
  if (FAILED(LoadSheet(record))) {
    // Without its picture the image set is given up for set 0, which later updates then use.
    Settings().CursorImage = 0;
    return 0;
  }
  // Columns are shapes and rows are animation frames: with 32x32 frames, column 2 and row 1 give
  // the cell from (64,32) to (96,64).
  const RECT cell{column * record.frame_width, row * record.frame_height, (column + 1) * record.frame_width,
                  (row + 1) * record.frame_height};
  const HRESULT hr =
      HardwareCursorUsable() ? CopyToHardwareCursor(record, cell, column) : CopyToSoftwareCursor(record, cell);
  if (FAILED(hr)) {
    LogPrintfA("UpdateMouseCursor: %s", GetHResultText(hr));
    ReleaseCursorResources();
    return 0;
  }
  return 1;
}

// Calls the device only when the visibility changes. Without a device hardware_shown keeps its old
// value, so the change is made by a later update.
void ApplyHardwareVisibility(const CursorRecord* record, const int shape) {
  MouseCursorState& c = MouseCursor();
  const int visible = UsesPicture(record) && shape != kShapeNone ? c.hardware_wanted : 0;
  IDirect3DDevice9Ex* device = GetD3DDevice();
  if (visible == c.hardware_shown || !device) return;
  device->ShowCursor(visible ? TRUE : FALSE);
  c.hardware_shown = visible;
}

}  // namespace

MouseCursorState& MouseCursor() {
  static MouseCursorState state;
  return state;
}

void ApplyCursorShape(const int shape) {
  MouseCursorState& c = MouseCursor();
  if (shape != kShapeRefresh) {
    c.requested_shape = shape;
    return;
  }
  // Marking the applied shape as out of date defeats the early return in UpdateMouseCursor. The
  // requested shape stays as it was, and zero seconds leave the animation where it is.
  c.applied_shape = kShapeRefresh;
  UpdateMouseCursor(0.0);
}

// Works out the shape, image and row that should be showing and rebuilds the cursor only if one of
// them differs from the applied values. While the pointer is outside the window nothing moves, not
// even the clock. A result of 0 means that nothing was applied.
int UpdateMouseCursor(const double seconds) {
  MouseCursorState& c = MouseCursor();
  if (PointerOutsideWindow()) return 0;
  if (Settings().CursorImage != c.applied_image) {
    // ReleaseCursorResources resets the requested shape too, so it is saved across the call;
    // otherwise changing the image set would lose the shape the screen asked for.
    const int requested = c.requested_shape;
    ReleaseCursorResources();
    c.requested_shape = requested;
  }
  const int shape = frontend::DisguiseActive() ? kShapeNone : c.requested_shape;
  const int column = ColumnOf(shape);
  const CursorRecord* record = CurrentRecord();
  const int row = UsesPicture(record) ? AdvanceAnimation(*record, column, seconds) : 0;
  // An applied shape of kShapeRefresh never counts as up to date, which is how a release or a
  // forced refresh leads to a rebuild.
  if (Settings().CursorImage == c.applied_image && c.applied_shape != kShapeRefresh && shape == c.applied_shape &&
      row == c.applied_row)
    return 1;
  if (!UsesPicture(record)) {
    // The system cursor has just two states: hidden for shapes 0 and 4, the arrow for the others.
    SetCursor(shape == kShapeNone || shape == kShapeRefresh ? nullptr : LoadCursorW(nullptr, IDC_ARROW));
  } else if (!GetD3DApplication() || !BuildPictureFrame(*record, column, row)) {
    return 0;
  }
  // Recorded only after success, so a failed build does not pass for the current state at the next
  // update.
  c.applied_shape = shape;
  c.applied_image = Settings().CursorImage;
  c.applied_row = row;
  if (HardwareCursorUsable()) ApplyHardwareVisibility(record, shape);
  return 1;
}

// The wish is stored even if it cannot take effect yet; ApplyHardwareVisibility reads it at a
// later rebuild. With force the device is called even when hardware_shown already has the wanted
// value.
void ShowHardwareCursor(const bool show, const bool force) {
  MouseCursorState& c = MouseCursor();
  c.hardware_wanted = show ? 1 : 0;
  const int visible = UsesPicture(CurrentRecord()) && c.applied_shape != kShapeNone ? c.hardware_wanted : 0;
  IDirect3DDevice9Ex* device = GetD3DDevice();
  if ((visible == c.hardware_shown && !force) || !device) return;
  device->ShowCursor(visible ? TRUE : FALSE);
  c.hardware_shown = visible;
}

// May be called repeatedly, as the pointers are cleared after their release. The visibility wish
// and applied_image survive, while both shapes return to kShapeRefresh, so the next update that
// gets past the window test builds the cursor again.
void ReleaseCursorResources() {
  MouseCursorState& c = MouseCursor();
  if (c.software) c.software->Release();
  if (c.hardware) c.hardware->Release();
  if (c.sheet) c.sheet->Release();
  c.software = nullptr;
  c.hardware = nullptr;
  c.sheet = nullptr;
  c.requested_shape = kShapeRefresh;
  c.applied_shape = kShapeRefresh;
  // The device's cursor would keep showing the released frame.
  if (c.hardware_shown != 0)
    if (IDirect3DDevice9Ex* device = GetD3DDevice()) device->ShowCursor(FALSE);
  c.hardware_shown = 0;
  c.clock = 0.0;
  SetCursor(nullptr);
}

bool HardwareCursorUsable() {
  const D3DApplication* app = GetD3DApplication();
  return Settings().HWCursor != 0 && app && (app->caps.CursorCaps & D3DCURSORCAPS_COLOR) != 0;
}

POINT PointerPosition() {
  POINT p{-1, -1};
  // DrawSoftwareCursor skips negative coordinates, so a failed query draws nothing.
  if (!GetCursorPos(&p)) return POINT{-1, -1};
  if (!ScreenIsClient()) ScreenToClient(ShellGlobals().MainWindow, &p);
  return p;
}

void DrawSoftwareCursor() {
  MouseCursorState& c = MouseCursor();
  IDirect3DDevice9Ex* device = GetD3DDevice();
  const CursorRecord* record = CurrentRecord();
  // The software texture exists only after CopyToSoftwareCursor has run, so in hardware mode this
  // normally ends the call.
  if (!c.software || ShellState().dialog_box_mode != 0 || !device || !record) return;
  const POINT p = PointerPosition();
  if (p.x < 0 || p.y < 0) return;
  SetAlphaBlendStates(device);
  // The hot spot comes from the applied shape, not the requested one, because the texture still
  // holds the applied shape's frame.
  const CursorHotSpot& hot = record->hot_spots[static_cast<std::size_t>(ColumnOf(c.applied_shape))];
  // The hot spot, not the picture's corner, has to lie on the pointer: at (100,50) with hot spot
  // (4,2) the picture starts at (96,48).
  const LONG left = p.x - hot.x, top = p.y - hot.y;
  const RECT target{left, top, left + static_cast<LONG>(c.software->image_width),
                    top + static_cast<LONG>(c.software->image_height)};
  D3D_SetTextureRect(c.software, &target, nullptr, 0xffffffff, 0.0f);
}

}  // namespace tovrane::shell
