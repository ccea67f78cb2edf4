// Character models drawn on the software device: a 1280 x 720 device with a lockable back
// buffer, the model runtime started on it as the shell starts it (renderer and view sprite
// included), the test model's files with a small texture, and the project's model.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "platform/d3d9/d3d9.h"
#include "platform/kernel/strings.h"
#include "script/model/lapp_allocator.h"
#include "script/model/lapp_model.h"
#include "script/model/lapp_model_manager.h"
#include "script/model/lapp_view.h"
#include "support/app_device.h"
#include "support/golden_picture.h"
#include "support/surface_picture.h"
#include "tlib/sys/random.h"

namespace tovrane::script::test {

// The project's model, beside the program's sources.
inline std::u16string ProjectModelPath() {
  return platform::Utf8ToUtf16(std::string(ZERIN_TEST_DATA) + "/../../data/model/lorvane/lorvane.model3.json");
}

// Opens the device and starts the model runtime on it; `width` x `height` is the screen.
inline bool StartModelsOnDevice(UINT width = 1280, UINT height = 720) {
  platform::test::ResetDirect3DControls();
  ClearImageBytesCache();
  ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
  if (!test_support::OpenAppDevice({.width = width, .height = height, .lockable = true})) return false;
  StartModelRuntime(static_cast<float>(width), static_cast<float>(height));
  crt_srand(1);
  return true;
}

inline void StopModelsOnDevice() {
  ShutdownModelRuntime();
  GetLAppAllocator().view->render_mode = kRenderModeShared;
  D3DApplication::Destroy();
  platform::test::ResetDirect3DControls();
  ShellGlobals().MainWindow = nullptr;
}

// A project model placed in the middle of the screen at a fixed size, playing "Idle".
inline LAppModel* LoadProjectModel() {
  auto* model = new LAppModel();
  if (!model->LoadModelFile(ProjectModelPath(), 1)) {
    delete model;
    return nullptr;
  }
  model->placement.x = 640.0f;
  model->placement.y = 360.0f;
  model->placement.scale_x = model->placement.scale_y = 0.5f;
  model->PlayMotionGroup("Idle", kMotionChained);
  return model;
}

// The back buffer cleared to `background`, then every listed model drawn, read back opaque.
inline test_support::Picture DrawModels(D3DCOLOR background = 0xFF203040u) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
  device->BeginScene();
  for (LAppModel* model : LAppModelManager::GetInstance()->models()) model->DrawFrame();
  device->EndScene();
  IDirect3DSurface9* target = nullptr;
  device->GetRenderTarget(0, &target);
  test_support::Picture picture = test_support::RenderTargetPicture(device, target);
  target->Release();
  return picture;
}

// A rectangle of a picture.
inline test_support::Picture Crop(const test_support::Picture& picture, int left, int top, int width, int height) {
  test_support::Picture part{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      part.pixels[static_cast<std::size_t>(y) * width + x] =
          picture.pixels[static_cast<std::size_t>(top + y) * picture.width + left + x];
  return part;
}

inline std::uint32_t PixelAt(const test_support::Picture& picture, int x, int y) {
  return picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
}

}  // namespace tovrane::script::test
