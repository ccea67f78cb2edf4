// Dialog 142: the screenshot posting.
#include "shell/dialogs/screenshot_post_dialog.h"

#include <climits>
#include <string_view>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_timer.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/dialogs/template_styles.h"
#include "shell/web/info_server.h"
#include "tlib/files/file_names.h"
#include "tlib/net/http_form.h"

namespace tovrane::shell {
namespace {

using template_styles::kChild;
// Shows the server's posting rules, then sends a titled picture and reports the answer.
// WM_INITDIALOG keeps the pointer to the path in DWLP_USER and asks for the rules; without them
// the dialog ends with -1 before anything can be posted. Send checks the title, asks for
// confirmation, posts the form and passes the reply to ShowUploadAnswer, which ends the dialog
// with 0. Both requests run inside the message handler, so the dialog does not respond while one
// is under way.
constexpr char kRulesPage[] = "../ss_regulation.php";
constexpr UINT kServerCodePage = 932;
// The edit control stops typing at this many characters, while the buffer in Send is far larger,
// so a title typed by the player is read whole with its terminating null.
constexpr int kTitleLimit = 140;
constexpr int kTitleUnits = 4096;
enum : std::uint32_t {
  kNoConnection = 167,
  kSending = 175,
  kNoTitle = 176,
  kPostQuestion = 177,
  kNoSpoilers = 178,
  kSpoilers = 179,
  kErrorCaption = 235,
  kQuestionCaption = 237,
  kInformationCaption = 238,
};

const DialogItemTemplate kItems[] = {
    {WC_STATIC, kPostRulesText, u"", kChild | SS_LEFT | SS_NOPREFIX, 7, 7, 276, 112},
    {WC_STATIC, kPostTitleLabel, u"タイトル", kChild, 7, 128, 44, 10},
    {WC_EDIT, kPostTitleEdit, u"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 54, 126, 229, 14},
    {WC_BUTTON, kPostSpoilerCheck, u"ネタバレを含む", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 54, 144, 229, 10},
    {WC_BUTTON, kPostSendButton, u"送信", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 157, 162, 60, 16},
    {WC_BUTTON, IDCANCEL, u"キャンセル", kChild | WS_TABSTOP | BS_PUSHBUTTON, 223, 162, 60, 16},
};
const DialogTemplate kTemplate{kScreenshotPostDialogId,
                               u"スクリーンショットの投稿",
                               u"Meiryo UI",
                               9,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                               0,
                               0,
                               290,
                               185,
                               kItems};

// The string is borrowed, not copied: it belongs to the caller of OpenScreenshotPostDialog and can
// be read only after WM_INITDIALOG has stored the pointer.
const std::string& PicturePath(HWND dialog) {
  return *reinterpret_cast<const std::string*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Ends the dialog with the result and shows the box on it.
void EndWith(HWND dialog, INT_PTR result, const std::u16string& text, std::uint32_t caption) {
  // EndDialog only marks the dialog to end; the window lives until the dialog procedure returns,
  // so it can still own the message box.
  EndDialog(dialog, result);
  MessageBoxW(dialog, text.c_str(), SystemText(caption), MB_OK | (caption == kErrorCaption ? MB_ICONERROR : MB_ICONINFORMATION));
}

// The server's messages are converted with a fixed code page, whatever the system's own is. The
// copy into a std::string adds the terminating null that a view into the reply may lack.
std::u16string ServerText(std::string_view text) {
  return MultiByteToWideAlloc(kServerCodePage, std::string(text).c_str());
}

// The rules are shown when the server has them ("*" first); otherwise the dialog ends.
void ShowRules(HWND dialog) {
  char reply[kInfoReplyBufferSize];
  if (!RequestInfoServer(kRulesPage, nullptr, reply, QueryEncoding())) {
    EndWith(dialog, -1, SystemText(kNoConnection), kErrorCaption);
    return;
  }
  // A reply without the leading mark is itself the server's message, shown as the error.
  if (reply[0] != '*') {
    EndWith(dialog, -1, ServerText(reply), kErrorCaption);
    return;
  }
  SetDlgItemTextW(dialog, kPostRulesText, MultiByteToWideAlloc(CP_ACP, reply));
  // Only a dialog that stays open gets this far; both failures above return before the limit, the
  // focus and the timer are set.
  SendDlgItemMessageW(dialog, kPostTitleEdit, EM_LIMITTEXT, kTitleLimit, 0);
  SetFocus(GetDlgItem(dialog, kPostTitleEdit));
  StartDialogTimer(dialog);
}

// The leading decimal number of a token (a sign allowed, saturated); 0 when it has none.
long long LeadingNumber(std::string_view token) {
  bool negative = false;
  std::size_t at = 0;
  if (at < token.size() && (token[at] == '+' || token[at] == '-')) negative = token[at++] == '-';
  long long value = 0;
  // The check comes before the multiplication, so value * 10 + 9 cannot overflow. Once at
  // LLONG_MAX the value stays there, and its negation still fits. "100" passes through 1 and 10 to
  // 100; "-3x" stops at the x and gives -3.
  for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at)
    value = value > (LLONG_MAX - 9) / 10 ? LLONG_MAX : value * 10 + (token[at] - '0');
  return negative ? -value : value;
}

// The upload's answer: its first line holds a code, a space and the server's message.
void ShowUploadAnswer(HWND dialog, std::string_view reply) {
  // With no line break, find_first_of returns npos and the whole reply is the line. A line that is
  // empty or only spaces, as after a failed post, gives the plain "Error" box.
  const std::string_view line = reply.substr(0, reply.find_first_of("\r\n"));
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    EndWith(dialog, 0, u"Error", kErrorCaption);
    return;
  }
  // Without a space after the code, find returns npos and the minimum makes the code run to the
  // end of the line, leaving an empty message. "100 Done" splits into the code 100 and the message
  // "Done".
  const std::size_t end = std::min(line.find(' ', start), line.size());
  const long long code = LeadingNumber(line.substr(start, end - start));
  std::string_view message = line.substr(end);
  message.remove_prefix(std::min(message.find_first_not_of(' '), message.size()));
  // Exactly 100 means success. Codes above 100 or below 0 show the server's message as an error. 0
  // to 99 show the no-connection text instead, and this includes a first word that is no number,
  // since LeadingNumber gives 0 for it.
  if (code == 100) EndWith(dialog, 0, ServerText(message), kInformationCaption);
  else if (code > 100 || code < 0) EndWith(dialog, 0, ServerText(message), kErrorCaption);
  else EndWith(dialog, 0, SystemText(kNoConnection), kErrorCaption);
}

void Send(HWND dialog) {
  WCHAR title[kTitleUnits] = {};
  GetDlgItemTextW(dialog, kPostTitleEdit, title, kTitleUnits);
  // An empty title leaves the dialog open for another try.
  if (!title[0]) {
    MessageBoxW(dialog, SystemText(kNoTitle), SystemText(kInformationCaption), MB_OK | MB_ICONINFORMATION);
    return;
  }
  const bool spoilers = IsDlgButtonChecked(dialog, kPostSpoilerCheck) == BST_CHECKED;
  const std::u16string question = platform::Format(u"%s\r\n%s\r\n%s", title, SystemText(spoilers ? kSpoilers : kNoSpoilers),
                                                   SystemText(kPostQuestion));
  // "No" is the default button, so pressing Enter at once does not post.
  if (MessageBoxW(dialog, question.c_str(), SystemText(kQuestionCaption), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
      IDYES)
    return;
  EnableWindow(GetDlgItem(dialog, kPostTitleLabel), FALSE);
  EnableWindow(GetDlgItem(dialog, kPostTitleEdit), FALSE);
  SetDlgItemTextW(dialog, kPostRulesText, SystemText(kSending));
  // The post below blocks the message loop, so the progress text must be painted now or it would
  // not appear until the upload had finished.
  UpdateWindow(dialog);
  HttpForm form;
  form.AddText("comment", WideToAnsi(title));
  form.AddText("secret", spoilers ? "1" : "0");
  form.AddFile("ss", PicturePath(dialog));
  char reply[kInfoReplyBufferSize] = {};
  // A failed post is turned into an empty reply, so ShowUploadAnswer handles it as an answer
  // without a code.
  if (!PostToInfoServer(form, reply, QueryEncoding())) reply[0] = 0;
  ShowUploadAnswer(dialog, reply);
}

}  // namespace

void RegisterScreenshotPostDialog() { platform::RegisterDialogTemplate(kTemplate); }

INT_PTR ScreenshotPostDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      LocalizeShellDialog(dialog, kScreenshotPostDialogId);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ShowRules(dialog);
      return FALSE;  // the focus is set (or the dialog has ended)
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPostSendButton:
        case IDOK: Send(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, -1); return TRUE;
        default: return FALSE;
      }
    case WM_DPICHANGED: ShellDialogFont(kScreenshotPostDialogId).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY:
      StopDialogTimer(dialog);
      ShellDialogFont(kScreenshotPostDialogId).detach();
      return FALSE;
    default: return FALSE;
  }
}

void OpenScreenshotPostDialog(const std::string& path) {
  // Passing the address is enough because DialogBoxParamW returns only after the dialog has ended,
  // so the caller's string outlives its use.
  DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kScreenshotPostDialogId), ShellGlobals().MainWindow,
                  ScreenshotPostDialogProc, reinterpret_cast<LPARAM>(&path));
}

}  // namespace tovrane::shell
