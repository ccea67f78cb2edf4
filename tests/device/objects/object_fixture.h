// A Direct3D application on a 320 x 240 software device with a program folder of its own (in
// a temporary home) for the 3D object tests: model files, pictures and sound effects are
// written there; the log is captured; everything is torn down with the application.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/object_registry.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "support/app_device.h"
#include "support/golden_picture.h"
#include "support/picture_files.h"
#include "support/temp_home.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace object_test {

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ZERIN_TEST_DATA) + "/device/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the first `from` in `text` by `to`.
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The template of the event records and a model with `records` placed before its frames.
inline constexpr char kEventTemplate[] =
    "template AnimationEvents {\n <46787183-A277-4CCB-B4FB-FA4ECA5676F6>\n"
    " STRING animationSet; DWORD playbackType; DWORD nEvents; array DWORD events[nEvents][3];\n}\n";

inline std::string WithRecords(const std::string& model, const std::string& records) {
  return Replace(Fixture(model), "\nFrame Root", std::string("\n") + kEventTemplate + records + "\nFrame Root");
}

class ObjectTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 320;
  static constexpr UINT kHeight = 240;

  void SetUp() override {
    std::filesystem::create_directories(program() / "mesh");
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program().string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    platform::test::ResetDirect3DControls();
    platform::test::ResetMeshControls();
    tovrane::ClearImageBytesCache();
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().EnableImageCache = 0;
    device_ = test_support::OpenAppDevice({.width = kWidth, .height = kHeight, .lockable = true});
    ASSERT_NE(device_, nullptr);
  }

  void TearDown() override {
    tovrane::D3DApplication::Destroy();
    EXPECT_TRUE(tovrane::ObjectList().empty());
    EXPECT_TRUE(tovrane::ContainerList().empty());
    platform::test::ResetDirect3DControls();
    platform::test::ResetMeshControls();
    tovrane::files::test::SetProgramFolder(u"");
  }

  std::filesystem::path program() const { return home_.path() / "program"; }

  // Writes a model under mesh/ in the program folder; returns its path for Create and Load.
  std::u16string Model(const std::string& name, const std::string& bytes) const {
    std::ofstream(program() / "mesh" / name, std::ios::binary) << bytes;
    return platform::Utf8ToUtf16((program() / "mesh" / name).string());
  }

  void Picture(const std::string& name, int width = 4, int height = 4) const {
    test_support::WriteBytes(program() / "mesh" / name, test_support::MakeBmp(width, height, test_support::Gradient));
  }

  tovrane::D3DObject* Create(const std::u16string& path, DWORD options = D3DXMESH_SYSTEMMEM) {
    tovrane::D3DObject* object = nullptr;
    result_ = tovrane::D3DObject::Create(&object, path.c_str(), options);
    return object;
  }

  static tovrane::D3DMesh* FirstContainer(tovrane::D3DObject* object) {
    D3DXFRAME* frame = object->root;
    while (frame && !frame->pMeshContainer) frame = frame->pFrameFirstChild ? frame->pFrameFirstChild : frame->pFrameSibling;
    return frame ? static_cast<tovrane::D3DMesh*>(frame->pMeshContainer) : nullptr;
  }

  bool Logged(const std::u16string& text) const { return log_.Text().find(text) != std::u16string::npos; }

  // A camera looking at the strip fixture from the front, one white light from behind the
  // camera, some ambient light, alpha blending on; the target cleared to dark grey.
  void BeginScene() {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(2.0f, 0.8f, -6.0f), at(2.0f, 0.8f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 0.5f, 50.0f);
    tovrane::D3D_SetTransform(D3DTS_VIEW, &view);
    tovrane::D3D_SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
    device_->SetRenderState(D3DRS_AMBIENT, 0xFF303030);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
    device_->BeginScene();
  }

  test_support::Picture EndScene() {
    device_->EndScene();
    IDirect3DSurface9* target = nullptr;
    device_->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    target->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    test_support::Picture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(kWidth * kHeight);
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&picture.pixels[y * kWidth], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    target->UnlockRect();
    target->Release();
    for (std::uint32_t& pixel : picture.pixels) pixel |= 0xFF000000u;
    return picture;
  }

  test_support::TempHome home_;
  platform::test::DebugOutputCapture log_;
  IDirect3DDevice9Ex* device_ = nullptr;
  HRESULT result_ = E_FAIL;
};

}  // namespace object_test
