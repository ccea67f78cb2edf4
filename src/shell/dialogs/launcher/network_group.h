// The network group of the launcher's settings page: the network switches ("ConnectNetwork",
// "AutoUpdate"), the web-service account (user name and password, kept compressed in the
// encrypted account store), its clear button, and the connection test, which logs in at the
// information server on a worker thread and keeps the reply's key and value lines as the login
// parameters. The launcher runs the same test silently before the game starts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/windows/messages.h"

namespace tovrane::shell {

inline constexpr int kNetworkSwitch = 1287, kAutoUpdateSwitch = 1288, kUserNameField = 1290,
                     kPasswordField = 1292, kClearAccountButton = 1293, kConnectionTestButton = 1294;
// Posted by the connection test to its page when the test ends (the page shows the result).
inline constexpr UINT kConnectionTestEndMessage = WM_APP + 20;

// The switches, the enabled state of the group, the account fields from the stored account
// and the test button's text (text 169 while a test runs, else 170).
void RefreshNetworkControls(HWND page);
// The group's commands; false for other controls.
bool OnNetworkCommand(HWND page, int control, WORD code);
// kConnectionTestEndMessage: the result's message box, and the test button back.
void ShowConnectionTestResult(HWND page);

// The login page's reply: the status (-1 without one), the message, and the key and value
// lines (at most 128) in reply order.
struct LoginReply {
  int status = -1;
  std::string message;
  std::vector<std::pair<std::string, std::string>> pairs;
};
LoginReply ParseLoginReply(const char* reply);

// Starts a test on its own thread; with a null page it runs silently. False when one runs.
bool StartConnectionTest(HWND page);
bool ConnectionTestRunning();
// Waits for a running test up to the time-out; true when none runs afterwards.
bool WaitForConnectionTest(DWORD milliseconds);
// Cancels a running test (its request closed) and joins its thread.
void StopConnectionTest();

}  // namespace tovrane::shell
