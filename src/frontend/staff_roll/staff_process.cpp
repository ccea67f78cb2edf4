// The staff roll process: its advance, drawing and start.
#include "frontend/staff_roll/staff_process.h"

#include <algorithm>
#include <cmath>

#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/scoped_states.h"
#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/registry.h"
#include "script/scene/objects/layer_creators.h"
#include "tlib/sys/log.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::frontend {
namespace {

// Runs a staff roll from its start to the closing fade on one shared StaffRollState.
// begin_staff_roll fills that state and creates the process; advance then moves the clock, the
// roll offsets and the fade, and draw paints the rolls and stores in the finished flag whether
// they are done. The next advance starts the fade from that flag. The state outlives the process,
// so the destructor empties it unless another process is recorded there.
constexpr double kFastForward = 10000.0;  // roll milliseconds per second while Ctrl is held
// Ctrl shortens the 4 second fade to 0.4 seconds.
constexpr double kFastFade = 10.0;
constexpr D3DCOLOR kBlack = 0xFF000000u, kStaffWhite = 0xFFFFFFFFu;

// The high bit marks a key as down and the other bits do not count: 0x81 is held, 0x01 is not.
bool Held(const BYTE state) { return (state & 0x80) != 0; }

// Either Ctrl key: key messages record the side, a re-read from the system the plain code.
bool FastForwardHeld() {
  const DIApplication* const input = DIApplication::Instance();
  return input && (Held(input->keys[VK_CONTROL]) || Held(input->keys[VK_LCONTROL]) || Held(input->keys[VK_RCONTROL]));
}

// Tests the level, not the press: where skipping is allowed, an Escape already down when the roll
// starts ends it at once.
bool SkipHeld() {
  const DIApplication* const input = DIApplication::Instance();
  return input && (Held(input->keys[VK_ESCAPE]) || Held(input->mouse_state.buttons[1]));
}

D3DCOLOR Background() { return staff_roll_state().white_text ? kBlack : kStaffWhite; }
D3DCOLOR TextColour() { return staff_roll_state().white_text ? kStaffWhite : kBlack; }

void SetDrawStates(IDirect3DDevice9Ex& device) {
  device.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device.SetRenderState(D3DRS_FOGENABLE, FALSE);
  device.SetRenderState(D3DRS_LIGHTING, FALSE);
  device.SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device.SetRenderState(D3DRS_ZENABLE, FALSE);
  // At scale 1.0 texels and pixels match one to one, so point sampling keeps them sharp; other
  // scales need smoothing.
  const DWORD filter = ShellState().screen_scale == 1.0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  device.SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device.SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  device.SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device.SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  SetModulatedStage0(&device);
}

// The whole target cleared to opaque black (and the depth to 1.0), the viewport kept.
void ClearWholeTarget(IDirect3DDevice9Ex& device) {
  D3DVIEWPORT9 saved{};
  device.GetViewport(&saved);
  IDirect3DSurface9* target = nullptr;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(device.GetRenderTarget(0, &target)) && target) {
    target->GetDesc(&desc);
    target->Release();
  }
  // Clear reaches only the viewport's area, so the viewport covers the whole target for this one
  // call.
  const D3DVIEWPORT9 whole{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
  device.SetViewport(&whole);
  IDirect3DSurface9* depth = nullptr;
  // Clear fails as a whole when asked for depth with no depth surface bound, hence the check. The
  // getter adds a reference, released here.
  const bool has_depth = SUCCEEDED(device.GetDepthStencilSurface(&depth)) && depth;
  if (depth) depth->Release();
  device.Clear(0, nullptr, D3DCLEAR_TARGET | (has_depth ? D3DCLEAR_ZBUFFER : 0), kBlack, 1.0f, 0);
  device.SetViewport(&saved);
}

}  // namespace

StaffRollState& staff_roll_state() {
  static StaffRollState state;
  return state;
}

CStaffProcess::CStaffProcess() : CProcess(kStaffProcessName) {}

CStaffProcess::~CStaffProcess() {
  StaffRollState& state = staff_roll_state();
  // A null process means this one was detached just before its Release, so the state is still its
  // own to empty.
  if (state.process != nullptr && state.process != this) return;
  state.process = nullptr;
  state.rolls.clear();
  state.finished = false;
  state.fade_clock = kNoStaffFade;
}

int CStaffProcess::advance(const double seconds) {
  StaffRollState& state = staff_roll_state();
  advance_staff_roll_clock(seconds);
  const bool fast = state.skip_allowed && FastForwardHeld();
  for (const std::unique_ptr<CStaffRoll>& roll : state.rolls) roll->offset += fast ? seconds * kFastForward : seconds;
  const bool skip = state.skip_allowed && SkipHeld();
  if (state.fade_clock == kNoStaffFade) {
    if (!skip && !state.finished) return 1;
    // Once the clock has left kNoStaffFade the fade runs to its end, even if the skip key is
    // released.
    state.fade_clock = 0.0;
  }
  state.fade_clock += fast ? seconds * kFastFade : seconds;
  if (state.fade_clock >= kStaffFadeSeconds) {
    // The faded screen stays behind as the scene's background; the process ends itself and
    // touches nothing of itself afterwards.
    script::create_capture_layer(nullptr, nullptr, 1.0f, 0);
    // Detached before the Release, because the destructor may run inside it.
    state.process = nullptr;
    Release();
  }
  return 1;
}

int CStaffProcess::draw() {
  StaffRollState& state = staff_roll_state();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return 1;
  SetDrawStates(*device);
  ClearWholeTarget(*device);
  D3D_ColorFill(nullptr, Background());
  // Starts true, so an empty roll list counts as finished; this is how a start without a readable
  // file comes to fade out.
  bool finished = true;
  for (const std::unique_ptr<CStaffRoll>& roll : state.rolls) {
    // Drawn before the flags are combined, so that a finished roll does not keep the later ones
    // from being drawn.
    const bool done = roll->draw(TextColour());
    finished = finished && done;
  }
  state.finished = finished;
  if (state.fade_clock != kNoStaffFade) {
    // Alpha grows linearly over the 4 seconds: 2.0 gives 127.5, cut to 127, and 4.0 gives 255.
    const double alpha = std::clamp(std::trunc(state.fade_clock * 255.0 * 0.25), 0.0, 255.0);
    D3D_ColorFill(nullptr, static_cast<D3DCOLOR>(alpha) << 24 | (Background() & 0xFFFFFFu));
  }
  // Must follow the assignment above, which would overwrite it. It keeps a key seen only during
  // drawing for the next advance.
  if (state.skip_allowed && SkipHeld()) state.finished = true;
  return 1;
}

bool begin_staff_roll(const std::u16string& name, const bool white_text) {
  StaffRollState& state = staff_roll_state();
  // A running roll goes first, so that its end cannot empty the new roll list.
  if (CStaffProcess* const running = state.process) {
    state.process = nullptr;
    running->Release();
  }
  // Must come before the CStaffRoll below, whose constructor takes its starting time from this
  // clock.
  reset_staff_roll_clock();
  state.process = new CStaffProcess();
  state.white_text = white_text;
  state.finished = false;
  state.fade_clock = kNoStaffFade;
  state.rolls.clear();
  DWORD skip = 0;
  if (!RegReadValue(u"main", u"StaffSkip", skip) || skip == 0) {
    // The first roll is watched whole; the next ones may be skipped.
    const DWORD allow = 1;
    RegWriteValue(u"main", u"StaffSkip", REG_DWORD, &allow, sizeof allow);
    // This roll stays unskippable whatever the read left in the variable.
    skip = 0;
  }
  state.skip_allowed = skip != 0;
  auto roll = std::make_unique<CStaffRoll>();
  if (!roll->read_file(name)) {
    roll.reset();
    LogPrintfA("staffroll begin error(new CStaffRoll)");
    return false;
  }
  state.rolls.push_back(std::move(roll));
  return true;
}

}  // namespace tovrane::frontend
