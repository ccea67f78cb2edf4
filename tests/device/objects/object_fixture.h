// A Direct3D application on a 320 x 240 software device with a program folder of its own (in
// a temporary home) for the 3D object tests: model files, pictures and sound effects are
// written there; the log is captured; everything is torn down with the application.
#pragma once

#include <gtest/gtest.h>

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
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
    device_ = tovrane::GetD3DDevice();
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

  test_support::TempHome home_;
  platform::test::DebugOutputCapture log_;
  IDirect3DDevice9Ex* device_ = nullptr;
  HRESULT result_ = E_FAIL;
};

}  // namespace object_test
