// A program folder with a shown main window and the process's input object made for it; tests
// set the key and pad states of one poll by hand.
#pragma once

#include <gtest/gtest.h>

#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"
#include "support/program_folder.h"
#include "support/test_window.h"

namespace test_support {

class InputObjectTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::test::DestroyAllWindows();
    window_ = CreateShownTestWindow(u"InputObjectTest", 320, 200);
    tovrane::ShellGlobals().MainWindow = window_;
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  }
  void TearDown() override {
    tovrane::DIApplication::Release();
    tovrane::ShellGlobals().MainWindow = nullptr;
    platform::test::DestroyAllWindows();
    ProgramFolderTest::TearDown();
  }
  static tovrane::DIApplication& In() { return *tovrane::DIApplication::Instance(); }
  // One poll: the key or pad button down now, and in the poll before.
  static void Key(const int vk, const bool now, const bool before) {
    In().keys[vk] = now ? 0x80 : 0;
    In().previous_keys[vk] = before ? 0x80 : 0;
  }
  static void Button(const int button, const bool now, const bool before) {
    In().pad.joy.rgbButtons[button] = now ? 0x80 : 0;
    In().previous_pad.joy.rgbButtons[button] = before ? 0x80 : 0;
  }

  HWND window_ = nullptr;
};

}  // namespace test_support
