// A software Direct3D device for tests: a small windowed back buffer with a depth buffer,
// released (and the test controls restored) when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d9/d3d9.h"

class D3DDeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 32;

  void SetUp() override {
    platform::test::ResetDirect3DControls();
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d_), S_OK);
    // Kept in a member because the device call takes a non-const pointer to it.
    params_ = WindowedParameters();
    ASSERT_EQ(d3d_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(),
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &params_, nullptr,
                                   &device_),
              D3D_OK);
  }

  void TearDown() override {
    // TearDown also runs after a failed ASSERT in SetUp, so either pointer may still be null.
    // Release returns the references left, so a test that keeps one of its own fails here.
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    // The device is released first, so that any reference it holds on this object is gone before
    // zero is expected.
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    platform::test::ResetDirect3DControls();
  }

  // An arbitrary non-null handle value; no window is created for it.
  static HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234)); }

  static D3DPRESENT_PARAMETERS WindowedParameters() {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = FakeWindow();
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Without this flag Direct3D 9 refuses to lock the back buffer for reading its pixels.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return p;
  }

  IDirect3D9Ex* d3d_ = nullptr;
  IDirect3DDevice9Ex* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
};
