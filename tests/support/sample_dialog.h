// A dialog with one control of each kind the dialog layer offers, and a procedure that keeps
// what the user left in it when OK is pressed. Used by the headless and the on-screen tests.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"

namespace test_support {

inline constexpr WORD kSampleDialogId = 900;
enum SampleControl : int {
  kSampleLabel = 1001,
  kSampleName = 1002,
  kSampleRemember = 1003,
  kSampleColour = 1004,
  kSampleSizes = 1005,
  kSampleTabs = 1006,
  kSampleLink = 1007,
  kSampleHelp = 1008,
};

// What the procedure saw.
struct SampleDialogState {
  std::u16string name;
  bool remember = false;
  int colour = -1;
  int size = -1;
  std::vector<UINT> notifications;  // WM_NOTIFY codes
  std::vector<WORD> clicks;          // ids of WM_COMMAND with BN_CLICKED (0), in order
  std::vector<WORD> changes;         // ids of WM_COMMAND with other notifications
  std::u16string clicked_link;
  int timer_ticks = 0;
  // Set by the test before the dialog opens: OK starts disabled and a 60 ms timer enables it.
  bool enable_ok_later = false;
};

const DialogTemplate& SampleDialog();
// The procedure; lParam of WM_INITDIALOG is a SampleDialogState*.
INT_PTR SampleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace test_support
