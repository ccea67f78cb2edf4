// The game program on a fresh virtual X display of its own (its server chose a free display),
// as a newcomer starts it: the start-up's network question is a window a player sees (a picture
// of the whole screen goes to the test output), found by what it shows, and real X input from
// xdotool answers it; SIGTERM while it is up ends the program; and when the display goes away
// under the running game, the game saves and ends at once (and as its close does when it was
// closing); on a desktop smaller than its window the whole window stays on the screen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
// Xlib's macros that meet other names.
#undef None
#undef Bool
#undef Status

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kernel/registry.h"
#include "support/child_process.h"
#include "support/folder_watch.h"
#include "support/golden_picture.h"
#include "support/program_log.h"
#include "support/temp_home.h"
#include "support/virtual_display.h"
#include "tlib/sys/registry_settings.h"

namespace {
using test_support::ChildProcess;

constexpr const char* kQuestionCaption = "Question";  // the caption of the network question

// The root window's pixels, as a player would see the screen.
bool PictureOfScreen(Display* x, test_support::Picture& picture) {
  XWindowAttributes root{};
  if (!XGetWindowAttributes(x, DefaultRootWindow(x), &root)) return false;
  XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(root.width),
                            static_cast<unsigned>(root.height), AllPlanes, ZPixmap);
  if (!image) return false;
  picture.width = root.width;
  picture.height = root.height;
  picture.pixels.resize(static_cast<std::size_t>(root.width) * root.height);
  for (int y = 0; y < root.height; ++y)
    for (int x_at = 0; x_at < root.width; ++x_at)
      picture.pixels[static_cast<std::size_t>(y) * root.width + x_at] =
          0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x_at, y) & 0xFFFFFF);
  XDestroyImage(image);
  return true;
}

// How many different colours the picture holds inside a rectangle: a drawn window has several.
std::size_t ColoursIn(const test_support::Picture& picture, int left, int top, int width, int height) {
  std::vector<std::uint32_t> seen;
  for (int y = std::max(top, 0); y < std::min(top + height, picture.height); ++y)
    for (int x = std::max(left, 0); x < std::min(left + width, picture.width); ++x) {
      const std::uint32_t c = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      if (seen.size() > 16) return seen.size();
    }
  return seen.size();
}

// The viewable top-level window with this exact name, else 0.
::Window WindowNamed(Display* x, const std::string& name) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    XTextProperty title{};  // SDL names its windows in UTF-8, which XFetchName does not read
    XWindowAttributes attributes{};
    if (XGetWMName(x, children[i], &title) && title.value) {
      const std::string text(reinterpret_cast<const char*>(title.value), title.nitems);
      if (text == name && XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable)
        found = children[i];
      XFree(title.value);
    }
  }
  if (children) XFree(children);
  return found;
}

// Windows come and go while the test looks at them: an error about one that went is no failure.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class ZerinOnADesktop : public testing::Test {
 protected:
  explicit ZerinOnADesktop(const std::string& screen = "1280x1024x24") : display_(screen) {}
  void SetUp() override {
    if (!display_.started()) GTEST_SKIP() << "no virtual display";
    XSetErrorHandler(IgnoreXError);
    x_ = XOpenDisplay(display_.name().c_str());
    if (!x_) GTEST_SKIP() << "the virtual display takes no client";
    // Top-level windows made, mapped, unmapped or gone wake the waits below.
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
    XFlush(x_);
  }
  void TearDown() override { CloseConnection(); }
  // The test's own connection goes before its server does (Xlib ends a process whose connection
  // breaks).
  void CloseConnection() {
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
  }

  // Neither ZERIN_DIALOG_DEFAULTS nor a stored answer: the program asks as it would a newcomer.
  std::vector<std::string> Environment() const {
    return {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME=" + home_.config().string(),
            "XDG_DOCUMENTS_DIR=" + home_.documents().string(), "SDL_AUDIODRIVER=dummy",
            test_support::InheritedVariable("PATH"), display_.Variable(),
            test_support::InheritedVariable("ASAN_OPTIONS"), test_support::InheritedVariable("UBSAN_OPTIONS"),
            test_support::InheritedVariable("LSAN_OPTIONS")};
  }
  // Runs xdotool to its end: its exit code.
  int Xdotool(const std::vector<std::string>& arguments) const {
    ChildProcess tool(XDOTOOL_PROGRAM, arguments, Environment());
    return tool.Wait(90);
  }
  // The question's window once the program shows it (however it is drawn: by the desktop's
  // message box or the program's own dialog), else 0 after a minute or when the program ended.
  ::Window WaitForQuestion(const ChildProcess& zerin) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ::Window question = 0;
    while (!(question = WindowNamed(x_, kQuestionCaption)) && !zerin.Ended() &&
           std::chrono::steady_clock::now() < give_up)
      WaitForWindowChange(give_up, zerin.end_descriptor());
    return question;
  }
  // Blocks until the X server reports a top-level window made, mapped, unmapped or gone, the
  // descriptor `ended` (a child's end, or -1) becomes readable, or the deadline passes.
  void WaitForWindowChange(std::chrono::steady_clock::time_point deadline, int ended = -1) const {
    if (XPending(x_) == 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return;
      pollfd watched[2] = {{ConnectionNumber(x_), POLLIN, 0}, {ended, POLLIN, 0}};
      ::poll(watched, ended >= 0 ? 2 : 1, static_cast<int>(left));
    }
    while (XPending(x_) > 0) {
      XEvent event;
      XNextEvent(x_, &event);
    }
  }

  test_support::VirtualDisplay display_;
  Display* x_ = nullptr;
  test_support::TempHome home_;
};

TEST_F(ZerinOnADesktop, TheNetworkQuestionIsAWindowAndTheKeyboardAnswersIt) {
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(zerin.started());
  ASSERT_NE(WaitForQuestion(zerin), 0u) << "no window asks the question";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Mapped comes before drawn, and the window may be made again while it settles: it is looked for
  // anew until it shows more than a plain background.
  test_support::Picture screen;
  bool drawn = false;
  while (!drawn && std::chrono::steady_clock::now() < give_up) {
    const ::Window question = WindowNamed(x_, kQuestionCaption);
    XWindowAttributes where{};
    ::Window child = 0;
    int left = 0, top = 0;
    if (!question || !XGetWindowAttributes(x_, question, &where) ||
        !XTranslateCoordinates(x_, question, DefaultRootWindow(x_), 0, 0, &left, &top, &child))
      continue;
    ASSERT_TRUE(PictureOfScreen(x_, screen));
    drawn = ColoursIn(screen, left, top, where.width, where.height) > 2;
  }
  const std::string saved = (test_support::TestOutputDir() / "zerin_network_question_screen.png").string();
  EXPECT_TRUE(test_support::SavePicturePng(saved, screen));
  EXPECT_TRUE(drawn) << "the question is not drawn: " << saved;

  // Escape answers No, where a box nobody saw would have taken its default, Yes; the question
  // then goes.
  bool answered = false;
  while (!answered && std::chrono::steady_clock::now() < give_up) {
    const ::Window question = WindowNamed(x_, kQuestionCaption);
    answered = question && Xdotool({"windowfocus", "--sync", std::to_string(question), "key", "Escape"}) == 0;
  }
  EXPECT_TRUE(answered) << "the key did not reach the question";
  while (WindowNamed(x_, kQuestionCaption) && std::chrono::steady_clock::now() < give_up)
    WaitForWindowChange(give_up);
  EXPECT_EQ(WindowNamed(x_, kQuestionCaption), 0u) << "Escape left the question up";
  zerin.Terminate();  // whatever start-up shows next, the game ends cleanly
  EXPECT_EQ(zerin.Wait(60), 0);
  std::int32_t connect = -1, update = -1;
  RegReadValue(u"main", u"ConnectNetwork", connect);
  RegReadValue(u"main", u"AutoUpdate", update);
  EXPECT_EQ(connect, 0);
  EXPECT_EQ(update, 0);
}

// SIGTERM while the question waits for an answer: the box answers as Escape would and the program
// closes, taking the box with it.
TEST_F(ZerinOnADesktop, SigtermWhileTheQuestionIsUpEndsTheProgram) {
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(zerin.started());
  ASSERT_NE(WaitForQuestion(zerin), 0u) << "no window asks the question";
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0) << "the program still runs";
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (WindowNamed(x_, kQuestionCaption) && std::chrono::steady_clock::now() < give_up)
    WaitForWindowChange(give_up);
  EXPECT_EQ(WindowNamed(x_, kQuestionCaption), 0u) << "the question outlives the program";
}

// The X server ends under the running game: the game saves what a close saves (the clean-end
// marker, its log) and ends within seconds, without waiting on the dead display.
TEST_F(ZerinOnADesktop, TheGameEndsAtOnceWhenItsDisplayGoesAway) {
  const std::int32_t no = 0;
  ASSERT_TRUE(RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no));
  ASSERT_TRUE(RegWriteValue(u"main", u"AutoUpdate", REG_DWORD, &no, sizeof no));
  std::vector<std::string> environment = Environment();
  environment.push_back("ZERIN_DIALOG_DEFAULTS=1");  // the launcher takes its defaults
  ChildProcess zerin(ZERIN_PROGRAM, environment);
  ASSERT_TRUE(zerin.started());
  const auto log_has = [&](const char* text) {
    return test_support::ProgramLogText(home_.path()).find(text) != std::string::npos;
  };
  ASSERT_TRUE(test_support::WaitForChangeUntil(
                  home_.path(), 60, [&] { return log_has("start: first frame") || zerin.Ended(); },
                  zerin.end_descriptor()) &&
              !zerin.Ended())
      << test_support::ProgramLogText(home_.path());
  CloseConnection();
  display_.End();
  const auto ending = std::chrono::steady_clock::now();
  EXPECT_EQ(zerin.Wait(20), 1) << "the program still runs, or ended otherwise";
  EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::seconds(10));
  EXPECT_TRUE(log_has("The display is gone")) << test_support::ProgramLogText(home_.path());
  std::int32_t safety_quit = -1;
  RegReadValue(u"main", u"SafetyQuit", safety_quit);
  EXPECT_EQ(safety_quit, 0) << "a close's clean end";
}

// SIGTERM, then the X server ends: the display goes while the program closes, or once its exit
// has begun (its exit handlers tearing down what its last words would write through). Either way
// the program ends as its close does, with status 0, every time.
TEST_F(ZerinOnADesktop, ADisplayGoingAfterSigtermEndsTheProgramAsTheCloseDoes) {
  const std::int32_t no = 0;
  ASSERT_TRUE(RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no));
  ASSERT_TRUE(RegWriteValue(u"main", u"AutoUpdate", REG_DWORD, &no, sizeof no));
  CloseConnection();
  constexpr int kRuns = 5;
  for (int run = 0; run < kRuns; ++run) {
    test_support::VirtualDisplay display;
    ASSERT_TRUE(display.started()) << run;
    std::vector<std::string> environment = Environment();
    for (std::string& variable : environment)
      if (variable.rfind("DISPLAY=", 0) == 0) variable = display.Variable();
    environment.push_back("ZERIN_DIALOG_DEFAULTS=1");
    // The wait below reads this run's log, not the last one's.
    std::vector<std::filesystem::path> logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path()))
      if (entry.path().filename() == "zerin_1.log") logs.push_back(entry.path());
    for (const auto& log : logs) std::filesystem::remove(log);
    ChildProcess zerin(ZERIN_PROGRAM, environment);
    ASSERT_TRUE(zerin.started());
    ASSERT_TRUE(test_support::WaitForChangeUntil(
                    home_.path(), 60,
                    [&] {
                      return test_support::ProgramLogText(home_.path()).find("start: first frame") != std::string::npos ||
                             zerin.Ended();
                    },
                    zerin.end_descriptor()) &&
                !zerin.Ended())
        << "run " << run << "\n" << test_support::ProgramLogText(home_.path());
    zerin.Terminate();
    display.End();
    EXPECT_EQ(zerin.Wait(30), 0) << "run " << run << "\n" << test_support::ProgramLogText(home_.path());
  }
}

// The largest viewable top-level window of the program (xdotool's class name "zerin"), else 0.
::Window LargestProgramWindow(Display* x) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
  ::Window found = 0;
  long long largest = 0;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    XWindowAttributes attributes{};
    if (!XGetClassHint(x, children[i], &hint)) continue;
    const bool ours = hint.res_name && std::string(hint.res_name) == "zerin";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    if (!ours || !XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    const long long area = static_cast<long long>(attributes.width) * attributes.height;
    if (area > largest) {
      largest = area;
      found = children[i];
    }
  }
  if (children) XFree(children);
  return found;
}

// A desktop of 1280 x 720.
class ZerinOnASmallDesktop : public ZerinOnADesktop {
 protected:
  ZerinOnASmallDesktop() : ZerinOnADesktop("1280x720x24") {}
};

// The game's window at its default size (a 1280 x 720 client and the menu bar) would not fit: it
// is placed and made smaller so that all of it is on the screen, and the title's last button
// shows whole.
TEST_F(ZerinOnASmallDesktop, TheWholeWindowIsOnTheScreen) {
  XWindowAttributes root{};
  ASSERT_TRUE(XGetWindowAttributes(x_, DefaultRootWindow(x_), &root));
  const std::int32_t no = 0;
  ASSERT_TRUE(RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no));
  ASSERT_TRUE(RegWriteValue(u"main", u"AutoUpdate", REG_DWORD, &no, sizeof no));
  std::vector<std::string> environment = Environment();
  environment.push_back("ZERIN_DIALOG_DEFAULTS=1");  // the launcher starts the game
  ChildProcess zerin(ZERIN_PROGRAM, environment);
  ASSERT_TRUE(zerin.started());
  test_support::WaitForChangeUntil(
      home_.path(), 90,
      [&] { return test_support::ProgramLogText(home_.path()).find("title: shown") != std::string::npos || zerin.Ended(); },
      zerin.end_descriptor());
  ASSERT_NE(test_support::ProgramLogText(home_.path()).find("title: shown"), std::string::npos) << test_support::ProgramLogText(home_.path());
  // The title slides in for two seconds: the last button is waited for until it is drawn and
  // holds still between two looks, or the program ends, or the deadline passes.
  ::Window game = 0;
  XWindowAttributes where{};
  int left = 0, top = 0;
  test_support::Picture screen;
  constexpr int kMenuBar = 20;  // the client area lies below the 20-pixel menu bar
  double scale = 1.0;
  int button_top = 0, button_bottom = 0;
  const auto button = [&] {
    return ColoursIn(screen, left + static_cast<int>(160 * scale), button_top, static_cast<int>(192 * scale),
                     button_bottom - button_top);
  };
  std::vector<std::uint32_t> last_look;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (bool settled = false; !settled && std::chrono::steady_clock::now() < give_up && !zerin.Ended();) {
    game = LargestProgramWindow(x_);
    if (game != 0 && XGetWindowAttributes(x_, game, &where) && PictureOfScreen(x_, screen)) {
      ::Window child = 0;
      XTranslateCoordinates(x_, game, DefaultRootWindow(x_), 0, 0, &left, &top, &child);
      scale = std::min(where.width / 1280.0, (where.height - kMenuBar) / 720.0);
      button_top = top + kMenuBar + static_cast<int>(624 * scale);
      button_bottom = top + kMenuBar + static_cast<int>(672 * scale);
      std::vector<std::uint32_t> look;
      for (int y = std::max(button_top, 0); y < std::min(button_bottom, screen.height); ++y)
        look.insert(look.end(), screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width,
                    screen.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * screen.width);
      settled = button() > 4u && look == last_look;
      last_look = std::move(look);
    }
    if (!settled) {
      pollfd ended{zerin.end_descriptor(), POLLIN, 0};
      ::poll(&ended, 1, 200);  // the next look, or at once when the program ends
    }
  }
  ASSERT_NE(game, 0u);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(left + where.width, root.width);
  EXPECT_LE(top + where.height, root.height);
  const std::string saved = (test_support::TestOutputDir() / "zerin_small_desktop_title.png").string();
  EXPECT_TRUE(test_support::SavePicturePng(saved, screen));
  EXPECT_LE(button_bottom, root.height) << saved;
  EXPECT_GT(button(), 4u) << "the last button is drawn: " << saved;
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(60), 0);
  EXPECT_NE(test_support::ProgramLogText(home_.path()).find("does not fit the desktop"), std::string::npos) << test_support::ProgramLogText(home_.path());
}

}  // namespace
