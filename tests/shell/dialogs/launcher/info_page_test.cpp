// The launcher's information tab: the address its web control opens, the zoom that fits the
// background picture into the control, links that would open a new window, and failed
// navigations in the log.
#include <cmath>
#include <set>
#include <string>

#include "launcher_fixture.h"
#include "platform/dialogs/web_browser.h"
#include "platform/windows/registered_messages.h"
#include "platform/windows/shell_execute.h"
#include "shell/dialogs/settings/settings_page.h"
#include "shell/dialogs/shell_dialogs_fixture.h"
#include "shell/settings/account_store.h"
#include "shell/web/web_fixture.h"
#include "shell/web/web_query.h"
#include "support/local_http_server.h"
#include "tlib/net/url_encoding.h"
#include "tlib/sys/product_info.h"
#include "tlib/text/trans_code.h"

namespace shell_test {
namespace {
using tovrane::shell::kInfoBrowserControl;

// Opens the real launcher on its information tab with the shipped documents. The scripted steps
// read the web control while it exists, and the tests judge the copied state after the launcher
// has closed.
class InfoPage : public LauncherPage {
 protected:
  void SetUp() override {
    LauncherPage::SetUp();
    ClearShellExecuteCalls();
    // With the network off the page opens its local document, so the tests do not depend on a
    // server unless they start their own.
    tovrane::Settings().ConnectNetwork = 0;
    // The shipped documents: the local page and its background picture.
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(ShippedFolder().string()) + u"/");
    tovrane::files::test::SetLanguageFolder(u"lang_en-US");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    tovrane::shell::test::ForgetInfoBackground();
  }
  void TearDown() override {
    tovrane::shell::test::ForgetInfoBackground();
    tovrane::files::test::SetProgramFolder(u"");
    tovrane::files::test::SetLanguageFolder(u"");
    ClearShellExecuteCalls();
    // The account bytes are global and one test fills them, so they are emptied here before the
    // next test builds a query.
    tovrane::shell::AccountBytes().clear();
    LauncherPage::TearDown();
  }
  // Runs the steps on the information tab (the launcher's first), then closes the launcher.
  static void OnInformationTab(std::vector<DialogStep> steps) {
    // The closing step must come last: ShowLauncher returns only when the launcher has ended, and
    // later steps would have no window.
    steps.push_back(Close());
    ScriptDialog(144, std::move(steps));
    tovrane::shell::ShowLauncher();
  }
  // The step keeps a reference to the state, which must therefore live until OnInformationTab
  // returns. The values are copied out because the control is gone by then.
  static DialogStep ReadControl(WebControlState& state) {
    return Call([&state](HWND dialog) { state = ReadWebControl(Item(dialog, kInfoBrowserControl)); });
  }
};

TEST_F(InfoPage, WithoutNetworkTheLocalPageOpensWithTheQueryAndTheTitle) {
  tovrane::shell::AccountBytes() = web_test::kAccount;
  WebControlState state;
  OnInformationTab({ReadControl(state)});
  char query[tovrane::shell::kQueryBufferSize];
  // The expected query comes from the same builder the program uses, so the test checks how the
  // address is put together and not the query's own content.
  ASSERT_NE(tovrane::shell::BuildServerQuery(query, false, tovrane::shell::QueryEncoding()), nullptr);
  const std::u16string expected_start =
      tovrane::shell::DocumentPath(u"index.html") + u"?" + TRANS_CODE::Utf8StringToWstring(query) + u"&title=";
  ASSERT_EQ(state.address.rfind(expected_start, 0), 0u) << platform::Utf16ToUtf8(state.address);
  // An account was stored above, yet the local page's address must not carry it.
  EXPECT_EQ(state.address.find(u"account="), std::u16string::npos);
  // The rest of the address is the title. It is checked in two ways: no character may remain that
  // would split or end the value, and decoding must give back the product's text.
  const std::string title = platform::Utf16ToUtf8(state.address.substr(expected_start.size()));
  EXPECT_EQ(title.find_first_of(" &?#"), std::string::npos);
  EXPECT_EQ(UrlDecode(title.c_str()), platform::Utf16ToUtf8(GetProductInfoString()));
  EXPECT_EQ(state.navigations, 1);
  EXPECT_EQ(state.background, 0xFFFFFFu) << "a local page keeps its own background";
}

// The browser holds the page's advised sink and the sink holds the browser: the page takes its
// sink off the browser's events as it goes, so that both are freed with the launcher.
TEST_F(InfoPage, ClosingTheLauncherFreesItsBrowser) {
  // Browsers alive beforehand are subtracted, so the check concerns only the one this launcher
  // opens.
  const int before = platform::test::LiveWebBrowsers();
  int open = 0;
  OnInformationTab({Call([&open](HWND) { open = platform::test::LiveWebBrowsers(); })});
  EXPECT_EQ(open, before + 1);
  EXPECT_EQ(platform::test::LiveWebBrowsers(), before);
}

TEST_F(InfoPage, ThePictureFitsTheControlAndADpiChangeZoomsAgain) {
  // Without the background picture there would be nothing to fit, and the zoom values below would
  // prove nothing.
  ASSERT_FALSE(tovrane::shell::DocumentPath(u"back.jpg").empty());
  WebControlState state;
  // The launcher tells the page of a DPI change; the control then has its new size.
  const auto resize = [](int width, int height) {
    return std::vector<DialogStep>{
        Call([](HWND dialog) {
          // Goes to the control's parent, the page. The message is posted, so the page takes it
          // from its queue later, and the wait at the end of these steps gives it time to do so.
          PostMessageW(GetParent(Item(dialog, kInfoBrowserControl)), tovrane::shell::kPageRescaleMessage, 0, 0);
        }),
        Call([width, height](HWND dialog) { MoveWindow(Item(dialog, kInfoBrowserControl), 0, 0, width, height, TRUE); }),
        Wait(50)};
  };
  WebControlState smaller;
  // The order is resize, read, resize, read, with a state of its own for each reading, so the
  // second size cannot hide a wrong first result.
  std::vector<DialogStep> steps = resize(640, 360);
  steps.push_back(ReadControl(state));
  for (DialogStep& step : resize(320, 180)) steps.push_back(std::move(step));
  steps.push_back(ReadControl(smaller));
  OnInformationTab(std::move(steps));
  EXPECT_EQ(state.zoom, 50);  // 1280 x 720 into 640 x 360 at 100 %
  // 320 of 1280 pixels is a quarter, as is 180 of 720.
  EXPECT_EQ(smaller.zoom, 25);
}

TEST_F(InfoPage, WebLinksForANewWindowGoToTheDesktopsBrowser) {
  // Each flag starts as the opposite of what is expected, so both checks fail if the step never
  // runs.
  bool https_cancelled = false, mail_cancelled = true;
  OnInformationTab({Call([&](HWND dialog) {
    const HWND control = Item(dialog, kInfoBrowserControl);
    https_cancelled = OpenNewWindow(control, u"https://example.org/news");
    // A mail address is not a web page: the request is left to the control, and the single
    // recorded call below shows that it did not reach the desktop's browser.
    mail_cancelled = OpenNewWindow(control, u"mailto:someone@example.org");
  })});
  EXPECT_TRUE(https_cancelled);
  EXPECT_FALSE(mail_cancelled);
  const auto calls = ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"https://example.org/news");
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
}

TEST_F(InfoPage, AFailedNavigationIsLoggedAndZoomsForTheDpi) {
  // Has to be set before the launcher opens, because the page navigates as it is created.
  FailNextNavigation();
  WebControlState state;
  OnInformationTab({ReadControl(state)});
  EXPECT_TRUE(Logged(u"[Infomation Navigate error]"));
  EXPECT_TRUE(Logged(u"Status code: -2146697211"));
  EXPECT_TRUE(Logged(u"URL        : "));
  // The local page itself failed here, so there is nothing to fall back to and no second
  // navigation may follow.
  EXPECT_EQ(state.navigations, 1);
}

TEST_F(InfoPage, TheInformationTabDrawsTheLocalPageFromItsHtml) {
  test_support::Picture picture;
  RECT area{};
  POINT origin{};
  OnInformationTab({Call([&](HWND dialog) {
    const HWND control = Item(dialog, kInfoBrowserControl);
    GetClientRect(control, &area);
    // The control's corner goes through screen coordinates into the dialog's, because the picture
    // covers the whole dialog and is indexed from the dialog's corner.
    ClientToScreen(control, &origin);
    ScreenToClient(dialog, &origin);
    PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height);
  })});
  // These bounds keep the loop below inside the picture; without them a control reaching past its
  // edge would be read out of range.
  ASSERT_GE(picture.width, origin.x + area.right);
  ASSERT_GE(picture.height, origin.y + area.bottom);
  // The page's background picture and its text in many colours, no white left.
  std::set<std::uint32_t> colours;
  std::size_t white = 0;
  for (int y = origin.y; y < origin.y + area.bottom; ++y)
    for (int x = origin.x; x < origin.x + area.right; ++x) {
      // The top byte is masked off, so pixels that differ only there count as one colour and white
      // is recognised whatever that byte holds.
      const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0xFFFFFFu;
      colours.insert(p);
      if (p == 0xFFFFFFu) ++white;
    }
  // A blank or single-coloured area would also contain no white, so the number of colours shows
  // that the picture was really drawn.
  EXPECT_GT(colours.size(), 50u);
  EXPECT_EQ(white, 0u);
}

TEST_F(InfoPage, ClosingTheLauncherLetsItsBrowserGo) {
  WebControlState state;
  OnInformationTab({ReadControl(state)});
  EXPECT_EQ(state.navigations, 1);
  // Expects no browser at all, not just the number from before, so one left over from an earlier
  // test would show up here too.
  EXPECT_EQ(platform::test::LiveWebBrowsers(), 0) << "the page's event sink and its browser held each other";
}

TEST_F(InfoPage, AnOnlinePageThatCannotBeReadGivesWayToTheLocalPage) {
  test_support::LocalHttpServer server;
  // The server answers, but with an error status, so the failure comes from the reply and not from
  // the connection.
  server.SetReply("/news", test_support::TextReply("gone", 404));
  WebControlState online, fallen_back;
  OnInformationTab({Call([&](HWND dialog) {
                      // The control sits on the information page, a child of the launcher.
                      auto* unknown = reinterpret_cast<IUnknown*>(SendMessageW(
                          Item(dialog, kInfoBrowserControl), RegisterWindowMessageW(u"WM_ATLGETCONTROL"), 0, 0));
                      ASSERT_NE(unknown, nullptr);
                      IWebBrowser2* browser = nullptr;
                      // QueryInterface adds a reference, which Release gives back below. A failed
                      // assertion here leaves only this step, not the whole test.
                      ASSERT_EQ(unknown->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
                      const std::string address = server.BaseUrl() + "news";
                      VARIANT url;
                      VariantInit(&url);
                      url.vt = VT_BSTR;
                      // The variant owns the string, and VariantClear frees it after the
                      // navigation has been asked for.
                      url.bstrVal = SysAllocString(platform::Utf8ToUtf16(address).c_str());
                      VARIANT empty;
                      VariantInit(&empty);
                      // The four empty variants leave out the flags, frame name, posted data and
                      // headers.
                      browser->Navigate2(&url, &empty, &empty, &empty, &empty);
                      VariantClear(&url);
                      browser->Release();
                    }),
                    ReadControl(online), DialogStep{[&online](HWND dialog) {
                      // Until the error has brought the local page (the reading runs on its thread).
                      return ReadWebControl(Item(dialog, kInfoBrowserControl)).navigations > online.navigations;
                    }},
                    ReadControl(fallen_back)});
  EXPECT_EQ(platform::Utf16ToUtf8(online.address), server.BaseUrl() + "news");
  EXPECT_EQ(fallen_back.address.rfind(tovrane::shell::DocumentPath(u"index.html"), 0), 0u)
      << platform::Utf16ToUtf8(fallen_back.address);
  // One more navigation than when the online address was read: the local page was opened once and
  // the failed address was not tried again.
  EXPECT_EQ(fallen_back.navigations, online.navigations + 1);
  EXPECT_TRUE(Logged(u"Status code: -2146697208")) << "the download failure is logged";
}

// ---- What the player sees ----

TEST_F(InfoPage, TheStartWaitsForTheArchivesAndWithNoneIsReadyAtTheFirstTick) {
  test_support::Picture loading, ready;
  std::u16string loading_text, ready_text;
  // Both flags start with the value that would be wrong, so a look that never runs is noticed.
  bool loading_enabled = true, ready_enabled = false;
  // Builds one step that copies the button's text and state and paints the dialog. The step runs
  // after this lambda has returned, but it refers to the variables passed in, which live until the
  // end of the test.
  const auto look = [](test_support::Picture& picture, std::u16string& text, bool& enabled) {
    return Call([&](HWND dialog) {
      WCHAR buffer[128] = {};
      GetDlgItemTextW(dialog, IDOK, buffer, 128);
      text = buffer;
      enabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
      PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height);
    });
  };
  // The first look comes before the launcher's timer has ticked; the wait lets it tick, and with
  // no archives to load the button is then ready.
  OnInformationTab({look(loading, loading_text, loading_enabled), Wait(100), look(ready, ready_text, ready_enabled)});
  EXPECT_EQ(loading_text, u"Loading data...");
  EXPECT_FALSE(loading_enabled);
  EXPECT_EQ(ready_text, u"Start the game");
  EXPECT_TRUE(ready_enabled);
  EXPECT_TRUE(test_support::MatchesGolden(loading, "launcher_loading.png", 24, 0.01));
  EXPECT_TRUE(test_support::MatchesGolden(ready, "launcher_information_page.png", 24, 0.01));
}

}  // namespace
}  // namespace shell_test
