// The menu toolkit's test environment: a program folder holding the project's frame pictures and
// metrics, a shown main window with the input object made for it, the software device at
// 1280 x 720 with a D24S8 depth-stencil buffer, the settings at their defaults, a hand-driven
// clock, and every once-made toolkit value forgotten before and after each test. Also small test
// widgets and a way to run the registry's part of a frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/input/input_state.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/input/keyboard.h"
#include "gui/menu2/test_controls.h"
#include "gui/widget_registry_frame.h"
#include "platform/d3d9/d3d9.h"
#include "platform/kernel/clock.h"
#include "support/golden_picture.h"
#include "support/program_folder.h"

namespace menu2_test {

// A hand-driven clock ahead of every earlier reading, so the program's clock keeps moving
// forward with it. The program's clock has started before it, so its readings are positive.
class test_clock_t {
 public:
  test_clock_t();
  void Advance(double seconds) { clock_.AdvanceNanoseconds(static_cast<std::int64_t>(seconds * 1e9)); }

 private:
  std::int64_t start_;  // taken from the clock source before the hand-driven one replaces it
  platform::test::ManualClock clock_;
};

// The shapes the registry asked for, in order.
std::vector<int>& RecordedShapes();

class Menu2Test : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the software device at this size with this depth-stencil format.
  void StartDevice(UINT width = 1280, UINT height = 720, D3DFORMAT depth = D3DFMT_D24S8);
  // The registry's part of one frame: Advance, then Draw with the stamp moving on.
  void RunFrame(double seconds = 1.0 / 60.0);
  // The back buffer as a picture.
  test_support::Picture Frame();

  static menu2::CWidgets& Registry() { return menu2::CWidgets::instance(); }
  static IDirect3DDevice9Ex* Device() { return tovrane::GetD3DDevice(); }
  // The device's current value of a render state.
  static DWORD Render(const D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    Device()->GetRenderState(state, &value);
    return value;
  }
  tovrane::DIApplication& Input() { return *tovrane::DIApplication::Instance(); }
  // Moves the pointer to a client point of the main window.
  void PointerAt(int x, int y);
  // Sends one event through the registry in a frame of its own.
  void Send(std::int32_t id, std::uint32_t flags, int x = 0, int y = 0);

  HWND window_ = nullptr;
};

// A widget for the tests: records what it was given and drew, draws a coloured rectangle.
class test_widget_t : public menu2::CWidget, public menu2::CHasChangeMouseCursor {
 public:
  explicit test_widget_t(float x = 0.0f, float y = 0.0f, float width = 100.0f, float height = 100.0f,
                         D3DCOLOR color = 0xFF808080);

  void Draw(bool mask_only) override;
  std::uint32_t Input(const menu2::input_event_t& event, std::uint32_t state) override;
  bool UsesLongCancel() const override { return long_cancel; }
  bool IsMenuControl() const override { return menu_control; }
  void OnFocusChanged(bool focused_now) override { focus_changes.push_back(focused_now); }
  bool WarpPointer(bool force, bool always) override;

  // The events with their ids and flags, as "id:flags" in hex.
  std::vector<menu2::input_event_t> events;
  std::vector<bool> draws;                  // mask_only of each Draw
  std::vector<DWORD> stencil_refs;          // D3DRS_STENCILREF at each Draw
  std::vector<DWORD> stencil_funcs;         // D3DRS_STENCILFUNC at each Draw
  std::vector<bool> focus_changes;
  int warps = 0;
  bool warp_result = true;
  bool long_cancel = false;
  bool menu_control = false;
  bool take_events = false;   // answers with the taken bit
  bool pointer_over = false;  // answers with the pointer-over bit
  float size[2];
  D3DCOLOR color;
  std::function<void()> on_draw;
};

std::shared_ptr<test_widget_t> MakeWidget(float x = 0.0f, float y = 0.0f, float width = 100.0f,
                                          float height = 100.0f, D3DCOLOR color = 0xFF808080);

// How many events have this id (and, when given, exactly these press and repeat bits).
int Count(const std::vector<menu2::input_event_t>& events, std::int32_t id);
int Count(const std::vector<menu2::input_event_t>& events, std::int32_t id, std::uint32_t press_bits);
// The events without pointer moves.
std::vector<menu2::input_event_t> Keys(const std::vector<menu2::input_event_t>& events);

// The ids of the events, in order.
std::vector<std::int32_t> Ids(const std::vector<menu2::input_event_t>& events);

}  // namespace menu2_test
