// The fixture of the dialog-layer tests: a clean window layer, no scripts left over, the
// sample dialog's font face fixed.
#pragma once

#include <gtest/gtest.h>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/window_log.h"
#include "support/sample_dialog.h"

namespace dialog_test {

class DialogTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::test::ClearDialogs();
    platform::SetDialogFontFace(u"DejaVu Sans");
  }
  void TearDown() override {
    platform::test::ClearDialogs();
    platform::SetDialogFontFace(u"");
    WindowTest::TearDown();
  }
  INT_PTR RunSample(test_support::SampleDialogState& state, HWND owner = nullptr) {
    return DialogBoxIndirectParamW(nullptr, &test_support::SampleDialog(), owner, test_support::SampleDialogProc,
                                   reinterpret_cast<LPARAM>(&state));
  }
  // The sample dialog made modeless and hidden, for tests that drive its controls directly.
  HWND OpenSample(test_support::SampleDialogState& state) {
    const HWND dialog = CreateDialogIndirectParamW(nullptr, &test_support::SampleDialog(), nullptr,
                                                   test_support::SampleDialogProc, reinterpret_cast<LPARAM>(&state));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
};

}  // namespace dialog_test
