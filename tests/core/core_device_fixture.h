// A scene's drawing environment for core tests: the Direct3D application on the software
// device at a chosen client size, the logical-screen rectangle the shell would set for it,
// and the core's once-made drawing values forgotten before and after each test.
#pragma once

#include <iterator>
#include <vector>

#include "app/shell_state.h"
#include "core/draw/screen_transform.h"
#include "core/graphic/filter_2d.h"
#include "device/d3d_app_fixture.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3d9/access.h"

// Every render, sampler and stage state, the FVF and the stage-0 texture of a device, read
// from its state record, so that a test can tell whether anything changed.
struct device_snapshot_t {
  std::vector<DWORD> render, sampler, stage;
  DWORD fvf = 0;
  IDirect3DBaseTexture9* texture = nullptr;

  static device_snapshot_t Of(IDirect3DDevice9* device) {
    const platform::d3d9::DeviceState& s = *platform::d3d9::StateOf(device);
    device_snapshot_t shot;
    shot.render.assign(std::begin(s.render_states), std::end(s.render_states));
    for (const auto& sampler : s.sampler_states) shot.sampler.insert(shot.sampler.end(), std::begin(sampler), std::end(sampler));
    for (const auto& stage : s.stage_states) shot.stage.insert(shot.stage.end(), std::begin(stage), std::end(stage));
    shot.fvf = s.fvf;
    shot.texture = s.textures[0];
    return shot;
  }
  bool operator==(const device_snapshot_t&) const = default;
};

class CoreDeviceTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    ResetOnceMadeValues();
  }

  void TearDown() override {
    ResetOnceMadeValues();
    tovrane::ShellState() = {};
    tovrane::ShellGlobals().ScreenRect = RECT{};
    tovrane::ShellGlobals().StandardTextHeight = 25;
    D3DAppTest::TearDown();
  }

  // The device at this client size, with the logical screen scaled and centred in it.
  void CreateScreen(const UINT width, const UINT height) {
    CreateDevice(width, height);
    tovrane::SetClientSize(static_cast<int>(width), static_cast<int>(height));
  }

  DWORD RenderState(const D3DRENDERSTATETYPE state) const {
    DWORD value = 0;
    Device()->GetRenderState(state, &value);
    return value;
  }
  DWORD SamplerState(const DWORD sampler, const D3DSAMPLERSTATETYPE type) const {
    DWORD value = 0;
    Device()->GetSamplerState(sampler, type, &value);
    return value;
  }
  DWORD StageState(const DWORD stage, const D3DTEXTURESTAGESTATETYPE type) const {
    DWORD value = 0;
    Device()->GetTextureStageState(stage, type, &value);
    return value;
  }

 private:
  static void ResetOnceMadeValues() {
    tovrane::core::test::ResetScreenTransform();
    tovrane::core::test::Reset2DFilter();
  }
};
