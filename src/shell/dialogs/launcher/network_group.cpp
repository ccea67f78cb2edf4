// The network group and the connection test. The page's handlers run on the launcher's thread;
// the test runs on its own thread, which reaches the page only by posting its end message.
#include "shell/dialogs/launcher/network_group.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "app/dialogs/login_params.h"
#include "app/settings/settings_values.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/local_memory.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/account_store.h"
#include "shell/web/info_server.h"
#include "shell/web/update_check.h"
#include "tlib/files/zip.h"
#include "tlib/language/text_table.h"
#include "tlib/net/url_encoding.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

constexpr int kFieldLimit = 80;            // characters read from each account field, terminator included
constexpr std::size_t kAccountText = 1024;  // the account text's buffer
// ParseLoginReply stops at this many pairs and drops the rest of a longer reply without reporting
// an error.
constexpr std::size_t kMostPairs = 128;
constexpr int kAccountLevel = 6;

// The controls the network switch enables, in their order.
constexpr int kSwitchedControls[] = {kAutoUpdateSwitch, 1289, 1291, kUserNameField, kPasswordField,
                                     kClearAccountButton, kConnectionTestButton};

// Wipes buffers that held the account. The writes go through a volatile pointer because the
// compiler may drop ordinary stores to a buffer that is not read again.
void ZeroBytes(void* bytes, std::size_t count) {
  auto* p = static_cast<volatile unsigned char*>(bytes);
  while (count--) *p++ = 0;
}

// The name must be one that FindSetting finds, because its result is dereferenced at once.
void WriteNetworkSetting(const WCHAR* name, const std::int32_t value) { WriteSetting(*FindSetting(name), value); }

// What the test thread leaves for its page.
struct TestOutcome {
  // True when the request itself failed. The reply then keeps its defaults, and the page shows
  // text 167 instead of a server message.
  bool request_failed = false;
  LoginReply reply;
};

// The lock guards the running flag, the cancel handle and the outcome. The thread object is used
// without it, because only the launcher's thread touches it.
struct ConnectionTest {
  std::mutex lock;
  std::condition_variable ended;
  bool running = false;
  std::thread thread;  // the launcher's thread starts and joins it
  // Made new for each test and shared with its thread, so a cancelled test cannot cancel the next
  // one.
  std::shared_ptr<RequestCancel> cancel;
  TestOutcome outcome;  // for the page, under the lock
};
ConnectionTest& Test() {
  static auto* test = new ConnectionTest;  // outlives every window; joined before the game starts
  return *test;
}

// The text may be a password, so the wide copy is wiped before it is freed. If the conversion
// gives null, the field keeps its text.
void SetField(HWND page, const int control, const char* narrow) {
  std::unique_ptr<WCHAR[]> wide(TRANS_CODE::NarrowToWideArray(narrow));
  if (wide) {
    SetDlgItemTextW(page, control, wide.get());
    ZeroBytes(wide.get(), std::char_traits<WCHAR>::length(wide.get()) * sizeof(WCHAR));
  }
}

// Puts the URL-decoded value after `name` (up to the next "&") into the field; the text after
// that "&" is what remains.
const char* FillField(HWND page, const int control, const char* text, const char* name) {
  // With "username=a%40b&password=x" and the name "username=", the encoded value is "a%40b" and
  // the returned rest is "password=x". Null means that the name was missing or that its value was
  // the last one.
  const char* found = std::strstr(text, name);
  if (!found) return nullptr;
  const char* value = found + std::strlen(name);
  const char* end = std::strchr(value, '&');
  std::string encoded(value, end ? static_cast<std::size_t>(end - value) : std::strlen(value));
  char decoded[kUrlDecodeCapacity];
  UrlDecode(encoded.c_str(), decoded);
  SetField(page, control, decoded);
  ZeroBytes(decoded, sizeof decoded);
  ZeroBytes(encoded.data(), encoded.size());
  return end ? end + 1 : nullptr;
}

void FillAccountFields(HWND page) {
  const std::vector<std::uint8_t>& stored = AccountBytes();
  // Without a stored account the fields keep what they show; they are not emptied here.
  if (stored.empty()) return;
  DWORD size = 0;
  auto* text = reinterpret_cast<char*>(ZipToByte(stored.data(), static_cast<DWORD>(stored.size()), &size));
  if (!text) return;
  // FillField searches with strstr and strlen, so only text that ends in its terminator may reach
  // it. StoreAccount packs that terminator for this reason.
  if (size > 0 && text[size - 1] == 0) {
    // The password is looked for only behind the user name's "&", so StoreAccount must keep
    // writing the two in this order.
    if (const char* rest = FillField(page, kUserNameField, text, "username=")) FillField(page, kPasswordField, rest, "password=");
  }
  ZeroBytes(text, size);
  LocalFree(text);
}

// The field's text in the thread's code page (at most kFieldLimit - 1 characters).
std::string ReadField(HWND page, const int control) {
  WCHAR text[kFieldLimit] = {};
  GetDlgItemTextW(page, control, text, kFieldLimit);
  std::string narrow = TRANS_CODE::WstringToAnsiString(text);
  ZeroBytes(text, sizeof text);
  // This copy is not wiped here; the caller wipes it after use, as StoreAccount does.
  return narrow;
}

// "username=…&password=…" from the fields, compressed with its terminator into the store.
void StoreAccount(HWND page) {
  char text[kAccountText] = {};
  // Index of the terminator. The next part is written there, and the zeroed buffer keeps the text
  // ended.
  std::size_t used = 0;
  const auto append = [&](const char* part) {
    // One byte stays free for the terminator: with 1000 used, at most 23 more are copied, and a
    // longer part is cut.
    const std::size_t length = std::min(std::strlen(part), kAccountText - 1 - used);
    std::memcpy(text + used, part, length);
    used += length;
  };
  const auto append_field = [&](const int control) {
    std::string value = ReadField(page, control);
    UrlEncode(value.c_str(), text + used, kAccountText - 1 - used);
    used += std::strlen(text + used);
    ZeroBytes(value.data(), value.size());
  };
  append("username=");
  append_field(kUserNameField);
  append("&password=");
  append_field(kPasswordField);
  DWORD total = 0;
  BYTE* packed = ByteToZip(kAccountLevel, text, static_cast<DWORD>(used + 1), &total);
  ZeroBytes(text, sizeof text);
  if (packed) {
    WriteUserAccount(std::vector<std::uint8_t>(packed, packed + total));
    ZeroBytes(packed, total);
    LocalFree(packed);
  }
  // The login state belonged to the previous account text. It is reset even when packing failed
  // and nothing was stored.
  SetLoggedIn(false);
}

void ClearAccount(HWND page) {
  if (MessageBoxW(page, SystemText(166), SystemText(237), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  RemoveUserAccount();
  ClearLoginParams();
  // The fields are emptied by hand because a refresh would not do it: FillAccountFields returns
  // early when the store is empty.
  SetDlgItemTextW(page, kUserNameField, u"");
  SetDlgItemTextW(page, kPasswordField, u"");
  SetLoggedIn(false);
}

void SwitchNetwork(HWND page) {
  // The setting must change before the refresh, which reads Settings() and not the check box.
  Settings().ConnectNetwork = IsDlgButtonChecked(page, kNetworkSwitch) == BST_CHECKED ? 1 : 0;
  WriteNetworkSetting(u"ConnectNetwork", Settings().ConnectNetwork);
  RefreshNetworkControls(page);
}

void SwitchAutoUpdate(HWND page) {
  Settings().AutoUpdate = IsDlgButtonChecked(page, kAutoUpdateSwitch) == BST_CHECKED ? 1 : 0;
  WriteNetworkSetting(u"AutoUpdate", Settings().AutoUpdate);
  RefreshNetworkControls(page);
  // The switch is already stored at this point, so the choice survives when a result of 1 closes
  // the launcher.
  if (Settings().ConnectNetwork != 0 && Settings().AutoUpdate != 0 && RunUpdateCheck(page) == 1)
    EndDialog(GetParent(GetParent(page)), IDCANCEL);  // the page sits on the launcher's tab control
}

// strtok's reading: leading delimiters skipped, the token up to the next delimiter, which is
// consumed. Null when only delimiters remain.
struct Tokens {
  // The reading position. Unlike strtok, the text itself is not written to.
  const char* at;
  // The returned pointer refers to `token` and holds only until the next call. `stop` receives the
  // place where the token ended, before the delimiter is consumed, so a caller can tell a real
  // delimiter from the end of the text.
  const char* next(const char* delimiters, const char** stop = nullptr) {
    at += std::strspn(at, delimiters);
    if (!*at) return nullptr;
    const char* start = at;
    at += std::strcspn(at, delimiters);
    if (stop) *stop = at;
    token.assign(start, at);
    if (*at) ++at;
    return token.c_str();
  }
  std::string token;
};

// The request and the parsing run without the lock, so the launcher's thread can still query or
// cancel the test. Only the outcome is handed over under it.
void RunTest(const HWND page, const std::shared_ptr<RequestCancel> cancel) {
  char reply[kInfoReplyBufferSize];
  reply[0] = 0;
  TestOutcome outcome;
  if (!RequestInfoServer("../login_u.html", "", reply, QueryEncoding::Switch(true), cancel.get())) {
    outcome.request_failed = true;
  } else {
    outcome.reply = ParseLoginReply(reply);
    // Any status but -1 replaces the login parameters, even one that is no login; only 100 sets
    // the logged-in state. A failed request leaves both as they were.
    if (outcome.reply.status == -1) ClearLoginParams();
    else SetLoginParams(outcome.reply.pairs);
    if (outcome.reply.status == 100) SetLoggedIn(true);
  }
  ConnectionTest& test = Test();
  // The outcome and the flag change under one lock, so whoever sees the test ended also finds its
  // outcome.
  std::lock_guard hold(test.lock);
  test.outcome = std::move(outcome);
  test.running = false;
  // The message is posted because a sent one would wait for the launcher's thread, which may
  // itself be joining this thread. The cancel check shares the lock with StopConnectionTest, so
  // nothing is posted after a cancel.
  if (page && !cancel->cancelled()) PostMessageW(page, kConnectionTestEndMessage, 0, 0);
  test.ended.notify_all();
}

}  // namespace

// "100 Welcome\r\nid=7\r\nkey=\r\n" gives status 100, the message "Welcome" and the pairs ("id",
// "7") and ("key", ""). Null, empty or all-space text gives status -1 and the message "Error".
LoginReply ParseLoginReply(const char* const text) {
  LoginReply reply;
  Tokens tokens{text ? text : "", {}};
  const char* status = tokens.next(" ");
  if (!status) {
    reply.message = "Error";
    return reply;
  }
  // A first word without a number gives 0, not -1, so RunTest then treats it as an answer from the
  // server.
  reply.status = std::atoi(status);
  if (const char* message = tokens.next("\r\n")) reply.message = message;
  while (reply.pairs.size() < kMostPairs) {
    // A key's line breaks are skipped, so the line after an empty value keeps its key whole.
    tokens.at += std::strspn(tokens.at, "\r\n");
    const char* stop = nullptr;
    const char* key = tokens.next("=", &stop);
    // A key that runs to the end of the text without "=" ends the reading, and the pairs found so
    // far are kept. The key is tested first because `stop` stays null when there is none.
    if (!key || *stop != '=') break;
    // An empty value must be caught here: the next call skips leading line breaks and would take
    // the following line as this key's value.
    if (*tokens.at == '\r' || *tokens.at == '\n' || *tokens.at == 0) {
      reply.pairs.emplace_back(key, "");
      continue;
    }
    // Copied before the next call overwrites the token that `key` points to.
    std::string name = key;
    // Only a line break ends a value, so "a=b=c" gives the key "a" and the value "b=c".
    const char* value = tokens.next("\r\n");
    if (!value) break;
    reply.pairs.emplace_back(std::move(name), value);
  }
  return reply;
}

void RefreshNetworkControls(HWND page) {
  const bool network = Settings().ConnectNetwork != 0;
  CheckDlgButton(page, kNetworkSwitch, network ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kAutoUpdateSwitch, Settings().AutoUpdate != 0 ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, kNetworkSwitch), TRUE);
  for (const int control : kSwitchedControls) EnableWindow(GetDlgItem(page, control), network ? TRUE : FALSE);
  // Puts the stored account back into the fields, replacing any text there that has not been
  // stored yet.
  FillAccountFields(page);
  SetDlgItemTextW(page, kConnectionTestButton, SystemText(ConnectionTestRunning() ? 169 : 170));
}

bool OnNetworkCommand(HWND page, const int control, const WORD code) {
  switch (control) {
    case kNetworkSwitch:
      if (code == BN_CLICKED) SwitchNetwork(page);
      return true;
    case kAutoUpdateSwitch:
      if (code == BN_CLICKED) SwitchAutoUpdate(page);
      return true;
    case kUserNameField:
    case kPasswordField:
      // Stored when the focus leaves the field, not at each keystroke. Both fields are written
      // together, and the login state is reset even if the text is unchanged.
      if (code == EN_KILLFOCUS) StoreAccount(page);
      return true;
    case kClearAccountButton:
      if (code == BN_CLICKED) ClearAccount(page);
      return true;
    case kConnectionTestButton:
      // Disabled only when a test really started, since ShowConnectionTestResult, run at that
      // test's end, enables it again.
      if (code == BN_CLICKED && StartConnectionTest(page)) EnableWindow(GetDlgItem(page, kConnectionTestButton), FALSE);
      return true;
    default: return false;
  }
}

void ShowConnectionTestResult(HWND page) {
  TestOutcome outcome;
  {
    ConnectionTest& test = Test();
    std::lock_guard hold(test.lock);
    // Moved out in a scope of its own: the message box below stays open until the user answers,
    // and the lock must not be held for that long.
    outcome = std::move(test.outcome);
  }
  if (outcome.request_failed) {
    MessageBoxW(page, SystemText(167), SystemText(235), MB_OK);
  } else {
    const std::u16string message = TRANS_CODE::Utf8StringToWstring(outcome.reply.message);
    MessageBoxW(page, message.c_str(), SystemText(outcome.reply.status == 100 ? 168 : 235), MB_OK);
  }
  EnableWindow(GetDlgItem(page, kConnectionTestButton), TRUE);
  SetDlgItemTextW(page, kConnectionTestButton, SystemText(170));
}

bool StartConnectionTest(HWND page) {
  ConnectionTest& test = Test();
  std::unique_lock hold(test.lock);
  if (test.running) return false;
  // A finished test leaves its thread joinable, and assigning over a joinable std::thread ends the
  // program. The flag is already false, so the join waits only for the thread's last steps.
  if (test.thread.joinable()) {
    hold.unlock();
    test.thread.join();
    hold.lock();
  }
  // Set while the lock is held, before the thread exists, so the test cannot report its end before
  // it counts as running.
  test.running = true;
  test.cancel = std::make_shared<RequestCancel>();
  test.thread = std::thread(RunTest, page, test.cancel);
  return true;
}

bool ConnectionTestRunning() {
  ConnectionTest& test = Test();
  std::lock_guard hold(test.lock);
  return test.running;
}

bool WaitForConnectionTest(const DWORD milliseconds) {
  ConnectionTest& test = Test();
  std::unique_lock hold(test.lock);
  // The condition also covers a test that ended before the wait and wake-ups without cause. At the
  // time-out its current value is returned.
  return test.ended.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return !test.running; });
}

void StopConnectionTest() {
  ConnectionTest& test = Test();
  {
    std::lock_guard hold(test.lock);
    if (test.cancel) test.cancel->cancel();
  }
  // Joined outside the lock, because RunTest needs the lock to finish. Without a thread nothing
  // happens, so Start and the dialog's destruction may both call this.
  if (test.thread.joinable()) test.thread.join();
}

}  // namespace tovrane::shell
