// A Direct3D application on the software device: a windowed 1280 x 720 back buffer with a
// depth buffer, the log captured, and everything torn down (test controls too) at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/debug_output.h"
#include "support/app_device.h"

class D3DAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    tovrane::ShellGlobals().AdapterOrdinal = 0;
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
  }

  void TearDown() override {
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
  }

  static D3DPRESENT_PARAMETERS Windowed(const UINT width = 1280, const UINT height = 720) {
    return test_support::AppDeviceParameters({.width = width, .height = height, .lockable = true});
  }

  void CreateDevice(const UINT width = 1280, const UINT height = 720) {
    ASSERT_NE(test_support::ReopenAppDevice({.width = width, .height = height, .lockable = true}), nullptr);
  }

  static tovrane::D3DApplication& App() { return *tovrane::GetD3DApplication(); }
  static IDirect3DDevice9Ex* Device() { return tovrane::GetD3DDevice(); }

  bool Logged(const std::u16string& line) const { return log_.Text().find(line) != std::u16string::npos; }
  // How many times the text appears in the log.
  std::size_t TimesLogged(const std::u16string& text) const {
    const std::u16string log = log_.Text();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::u16string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  static std::u16string Wide(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

  platform::test::DebugOutputCapture log_;
};
