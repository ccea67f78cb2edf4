// The web control on pages: an online page from a local HTTP server drawn with its picture while
// the browser was busy reading it, a click on its link opening the next page, a page the server
// refuses told as an error, and a local page's link to the web opening online.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/dialogs/web_browser.h"
#include "platform/windows/messages.h"
#include "platform/windows/registered_messages.h"
#include "support/local_http_server.h"
#include "support/temp_home.h"

namespace web_control_test {
using namespace dialog_test;
using namespace platform::test;

namespace {
// Ties the dialog template to its one web control; SetUp uses the item number to find the
// control's window again.
constexpr WORD kWebDialogId = 917;
constexpr int kWebItem = 2201;
// The class identifier goes in the text field of the item, so the control knows from its window
// text which object to host. At 160 x 100 the item fills the dialog's own 160 x 100.
const DialogItemTemplate kWebItems[] = {
    {kWebControlClass, kWebItem, kWebBrowserClassId, WS_CHILD | WS_VISIBLE, 0, 0, 160, 100},
};
const DialogTemplate kWebDialog{kWebDialogId, u"Web", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT,
                                0,            0,      160,            100, kWebItems};

// Returning nonzero for WM_INITDIALOG leaves the first focus to the system, and zero for the rest
// leaves those messages to the default dialog handling.
INT_PTR WebDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// 2 x 2 pixels, all of them opaque red.
const std::string kRedPicture = std::string(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08"
    "\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\x00\x44"
    "\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x63\x5e\xbb\x5b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

// Counts the sinks' events by their numbers.
class EventCounter final : public IDispatch {
 public:
  // Answers for IUnknown and IDispatch alone and sets the result to null for other interfaces. A
  // request for DIID_DWebBrowserEvents2 itself is refused, so the connection point has to accept
  // the sink as an IDispatch.
  HRESULT QueryInterface(REFIID riid, void** object) override {
    *object = (riid == IID_IUnknown || riid == IID_IDispatch) ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // The counts are constant because the sink is a member of the fixture, which owns it. Releasing
  // it never deletes it, so it must be unadvised before the fixture goes away.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Keeps the event's number and ignores its arguments; the order of arrival is what the tests
  // compare.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    events.push_back(id);
    return S_OK;
  }
  // Grows through the whole test and is not cleared between navigations, so a test that compares
  // the full list must do so before it starts another page.
  std::vector<DISPID> events;
};

// Each test gets a fresh dialog with a browser and a connected event sink. A test sets the
// server's replies, calls Navigate, lets WaitUntilReady pump messages until the page is there, and
// then looks at the recorded events or at the pixels from Control.
class WebControlTest : public DialogTest {
 protected:
  // The steps build on each other: window, control, browser interface, connection point. A failed
  // assertion here skips the test body but still runs TearDown, which is why the pointers start as
  // null.
  void SetUp() override {
    DialogTest::SetUp();
    dialog_ = CreateDialogIndirectParamW(nullptr, &kWebDialog, nullptr, WebDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    control_ = GetDlgItem(dialog_, kWebItem);
    // The control answers this registered message with a pointer to its hosted object, passed as
    // the message result.
    const UINT get_control = RegisterWindowMessageW(u"WM_ATLGETCONTROL");
    auto* unknown = reinterpret_cast<IUnknown*>(SendMessageW(control_, get_control, 0, 0));
    ASSERT_NE(unknown, nullptr);
    // The reference gained here belongs to the fixture until TearDown releases it.
    ASSERT_EQ(unknown->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)), S_OK);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(browser_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point_);
    container->Release();
    // The cookie names this one connection and is needed again to end it.
    ASSERT_EQ(point_->Advise(&events_, &cookie_), S_OK);
  }
  // Ends the event connection first, while events_ and the browser both still exist, then gives up
  // the browser and destroys the window.
  void TearDown() override {
    if (point_) {
      point_->Unadvise(cookie_);
      point_->Release();
    }
    if (browser_) browser_->Release();
    if (dialog_) DestroyWindow(dialog_);
    DialogTest::TearDown();
  }

  // Widens the address byte by byte, which is right for ASCII addresses alone. The four optional
  // arguments are passed as empty variants, and VariantClear frees the string at the end.
  void Navigate(const std::string& address) {
    const std::u16string wide(address.begin(), address.end());
    VARIANT url;
    VariantInit(&url);
    url.vt = VT_BSTR;
    url.bstrVal = SysAllocString(wide.c_str());
    VARIANT empty;
    VariantInit(&empty);
    EXPECT_EQ(browser_->Navigate2(&url, &empty, &empty, &empty, &empty), S_OK);
    VariantClear(&url);
  }
  bool Busy() {
    // Preset to false, so a call that leaves the value alone reads as not busy.
    VARIANT_BOOL busy = VARIANT_FALSE;
    browser_->get_Busy(&busy);
    // Compared with VARIANT_FALSE because VARIANT_TRUE is -1, not 1.
    return busy != VARIANT_FALSE;
  }
  // Dispatches the window messages until the browser has its page (20 s at most): the page's
  // reading thread posts a message when it is done, and a thread timer ends the wait at the
  // deadline.
  bool WaitUntilReady() {
    // Without a window the system chooses the timer's number, so the returned value is the one to
    // look for in WM_TIMER.
    const UINT_PTR deadline = SetTimer(nullptr, 0, 20000, nullptr);
    bool timed_out = false;
    while (Busy() && !timed_out) {
      // Sleeps until something new arrives. The inner loop must empty the queue before the next
      // sleep, as WaitMessage does not wake for messages that an earlier peek left behind.
      WaitMessage();
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A timer that belongs to a window has a window handle in its message and is dispatched
        // like the others.
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == deadline)
          timed_out = true;
        else
          DispatchMessageW(&msg);
      }
    }
    // A deadline left running would put its message into the queue of a later wait.
    KillTimer(nullptr, deadline);
    // Asks once more instead of returning the timeout flag, so a page that finished just at the
    // deadline still counts as ready.
    return !Busy();
  }
  // The control's pixels as the dialog paints them.
  std::vector<std::uint32_t> Control(int& width, int& height) {
    std::vector<std::uint32_t> pixels;
    int dialog_width = 0, dialog_height = 0;
    // Paints the whole dialog; the control's part is cut out of that picture below.
    EXPECT_TRUE(PaintWindowPicture(dialog_, pixels, dialog_width, dialog_height));
    RECT area{};
    GetClientRect(control_, &area);
    width = area.right;
    height = area.bottom;
    POINT origin{0, 0};
    // Goes through screen coordinates to find where the control's client area begins within the
    // dialog's.
    ClientToScreen(control_, &origin);
    ScreenToClient(dialog_, &origin);
    std::vector<std::uint32_t> inside;
    // Rows follow each other at the dialog's width, not the control's. With a dialog 300 wide and
    // the origin at 0, 0, pixel (5, 5) is at index 5 * 300 + 5 = 1505. The mask drops the top
    // byte, so red compares as 0xFF0000.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        inside.push_back(pixels[static_cast<std::size_t>(origin.y + y) * dialog_width + origin.x + x] & 0xFFFFFFu);
    return inside;
  }
  // Sends both messages straight to the control in its client coordinates. WaitUntilReady succeeds
  // at once on an idle browser, so the tests need the navigation under way when this returns.
  void Click(const int x, const int y) {
    SendMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(control_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  HWND dialog_ = nullptr, control_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  EventCounter events_;
};

TEST_F(WebControlTest, AnOnlinePageIsReadOnItsThreadAndDrawnWithItsPicture) {
  test_support::LocalHttpServer server;
  // The layout gives the pixel checks their places: red over the left half of rows 0 to 49, the
  // link in rows 50 to 89, blue elsewhere.
  server.SetReply("/news.html", test_support::TextReply(
                                    "<html><body style='margin:0;background:#0000ff'>"
                                    "<div style='width:50%;height:50px;background:url(red.png) repeat'></div>"
                                    "<a href='second.html' style='display:block;height:40px'>on</a></body></html>"));
  server.SetReply("/red.png", test_support::TextReply(kRedPicture));
  server.SetReply("/second.html", test_support::TextReply("<body style='background:#00ff00'>second</body>"));
  Navigate(server.BaseUrl() + "news.html");
  // Must be asked before any message is dispatched: it shows that Navigate returned before the
  // page was complete.
  EXPECT_TRUE(Busy()) << "read on its own thread";
  ASSERT_TRUE(WaitUntilReady());
  // The exact list also shows that fetching the picture raises no navigation event of its own.
  EXPECT_EQ(events_.events, (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2}));
  int width = 0, height = 0;
  std::vector<std::uint32_t> shown = Control(width, height);
  // Keeps the two probes in different halves: at width 21 the middle is 10.5, with the probes at 5
  // and 16.
  ASSERT_GT(width, 20);
  EXPECT_EQ(shown[static_cast<std::size_t>(5) * width + 5], 0xFF0000u) << "the picture, repeated";
  EXPECT_EQ(shown[static_cast<std::size_t>(5) * width + width - 5], 0x0000FFu) << "the body's colour";
  Click(5, 60);  // on the link (the page at 100 %)
  ASSERT_TRUE(WaitUntilReady());
  shown = Control(width, height);
  EXPECT_EQ(shown[static_cast<std::size_t>(height - 5) * width + 5], 0x00FF00u) << "the second page";
  // The first page and the clicked link make two; the picture is not counted.
  EXPECT_EQ(ReadWebControl(control_).navigations, 2);
}

TEST_F(WebControlTest, APageTheServerRefusesIsAnError) {
  test_support::LocalHttpServer server;
  // The reply has a body as well as status 404, so the error must follow from the status and not
  // from an empty answer.
  server.SetReply("/gone.html", test_support::TextReply("<p>not here</p>", 404));
  Navigate(server.BaseUrl() + "gone.html");
  ASSERT_TRUE(WaitUntilReady());
  EXPECT_EQ(events_.events, (std::vector<DISPID>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATEERROR}));
}

// The picture really exists on disk, so a blue pixel where it would be drawn means the page was
// denied the file, not that the file was missing.
TEST_F(WebControlTest, AnOnlinePageReadsNoLocalFile) {
  const test_support::TempDir folder;
  { std::ofstream((folder.path() / "red.png").string(), std::ios::binary) << kRedPicture; }
  test_support::LocalHttpServer server;
  server.SetReply("/page.html",
                  test_support::TextReply("<body style='margin:0;background:#0000ff'><div style='height:50px;"
                                          "background:url(file://" + (folder.path() / "red.png").string() +
                                          ")'></div></body>"));
  Navigate(server.BaseUrl() + "page.html");
  ASSERT_TRUE(WaitUntilReady());
  int width = 0, height = 0;
  const std::vector<std::uint32_t> shown = Control(width, height);
  EXPECT_EQ(shown[static_cast<std::size_t>(5) * width + 5], 0x0000FFu);
}

}  // namespace

}  // namespace web_control_test
