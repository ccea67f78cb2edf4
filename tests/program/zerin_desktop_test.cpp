// The game program started on a fresh virtual X display of its own, as a newcomer starts it: the
// start-up's network question is a window a player sees (a picture of the whole screen goes to
// the test output) and real X input from xdotool answers it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
#include <thread>
#include <vector>

#include "platform/kernel/registry.h"
#include "support/child_process.h"
#include "support/golden_picture.h"
#include "support/temp_home.h"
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
  void SetUp() override {
    XSetErrorHandler(IgnoreXError);
    x_ = XOpenDisplay(nullptr);
    if (!x_) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
  }

  // Neither ZERIN_DIALOG_DEFAULTS nor a stored answer: the program asks as it would a newcomer.
  std::vector<std::string> Environment() const {
    return {"HOME=" + home_.path().string(), "XDG_CONFIG_HOME=" + home_.config().string(),
            "XDG_DOCUMENTS_DIR=" + home_.documents().string(), "SDL_AUDIODRIVER=dummy",
            test_support::InheritedVariable("PATH"), test_support::InheritedVariable("DISPLAY"),
            test_support::InheritedVariable("XAUTHORITY"), test_support::InheritedVariable("ASAN_OPTIONS"),
            test_support::InheritedVariable("UBSAN_OPTIONS"), test_support::InheritedVariable("LSAN_OPTIONS")};
  }
  // Runs xdotool to its end (a search with --sync waits for its window): its exit code.
  int Xdotool(const std::vector<std::string>& arguments) const {
    ChildProcess tool(XDOTOOL_PROGRAM, arguments, Environment());
    return tool.Wait(90);
  }

  Display* x_ = nullptr;
  test_support::TempHome home_;
};

TEST_F(ZerinOnADesktop, TheNetworkQuestionIsAWindowAndTheKeyboardAnswersIt) {
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(zerin.started());
  // xdotool waits until one of the program's windows shows (this xdotool cannot match the UTF-8
  // names SDL gives them, so the name is checked here).
  ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--classname", "zerin"}), 0) << "the program shows nothing";
  ::Window question = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(question = WindowNamed(x_, kQuestionCaption)) && std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
  ASSERT_NE(question, 0u) << "no window asks the question";
  XWindowAttributes where{};
  ASSERT_TRUE(XGetWindowAttributes(x_, question, &where));
  ::Window child = 0;
  int left = 0, top = 0;
  XTranslateCoordinates(x_, question, DefaultRootWindow(x_), 0, 0, &left, &top, &child);
  // Mapped comes before drawn: the screen is read again until the window shows more than a plain
  // background.
  test_support::Picture screen;
  bool drawn = false;
  while (!drawn && std::chrono::steady_clock::now() < give_up) {
    ASSERT_TRUE(PictureOfScreen(x_, screen));
    drawn = ColoursIn(screen, left, top, where.width, where.height) > 2;
  }
  const std::string saved = (test_support::TestOutputDir() / "zerin_network_question_screen.png").string();
  EXPECT_TRUE(test_support::SavePicturePng(saved, screen));
  EXPECT_TRUE(drawn) << "the question is not drawn: " << saved;

  // Escape answers No, where a box nobody saw would have taken its default, Yes.
  EXPECT_EQ(Xdotool({"windowfocus", "--sync", std::to_string(question), "key", "Escape"}), 0);
  zerin.Terminate();  // whatever start-up shows next, the game ends cleanly
  EXPECT_EQ(zerin.Wait(60), 0);
  std::int32_t connect = -1, update = -1;
  RegReadValue(u"main", u"ConnectNetwork", connect);
  RegReadValue(u"main", u"AutoUpdate", update);
  EXPECT_EQ(connect, 0);
  EXPECT_EQ(update, 0);
}

// The log's text (UTF-16 with its byte-order mark), ASCII characters only; empty until written.
std::string LogIn(const std::filesystem::path& home) {
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(home, error);
       entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (entry->path().filename() != "zerin_1.log") continue;
    std::ifstream file(entry->path(), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
      if (raw[i + 1] == 0) text.push_back(raw[i]);
    return text;
  }
  return {};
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

// On a desktop of 1280 x 720 the game's window at its default size (a 1280 x 720 client and the
// menu bar) would not fit: it is placed and made smaller so that all of it is on the screen, and
// the title's last button shows whole.
TEST_F(ZerinOnADesktop, OnASmallDesktopTheWholeWindowIsOnTheScreen) {
  XWindowAttributes root{};
  ASSERT_TRUE(XGetWindowAttributes(x_, DefaultRootWindow(x_), &root));
  if (root.width > 1280 || root.height > 720) GTEST_SKIP() << "a larger desktop";
  const std::int32_t no = 0;
  ASSERT_TRUE(RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no));
  ASSERT_TRUE(RegWriteValue(u"main", u"AutoUpdate", REG_DWORD, &no, sizeof no));
  std::vector<std::string> environment = Environment();
  environment.push_back("ZERIN_DIALOG_DEFAULTS=1");  // the launcher starts the game
  ChildProcess zerin(ZERIN_PROGRAM, environment);
  ASSERT_TRUE(zerin.started());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (LogIn(home_.path()).find("title: shown") == std::string::npos && !zerin.Ended() &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(LogIn(home_.path()).find("title: shown"), std::string::npos) << LogIn(home_.path());
  // The title slides in for two seconds.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const ::Window game = LargestProgramWindow(x_);
  ASSERT_NE(game, 0u);
  XWindowAttributes where{};
  ASSERT_TRUE(XGetWindowAttributes(x_, game, &where));
  ::Window child = 0;
  int left = 0, top = 0;
  XTranslateCoordinates(x_, game, DefaultRootWindow(x_), 0, 0, &left, &top, &child);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(left + where.width, root.width);
  EXPECT_LE(top + where.height, root.height);
  test_support::Picture screen;
  ASSERT_TRUE(PictureOfScreen(x_, screen));
  const std::string saved = (test_support::TestOutputDir() / "zerin_small_desktop_title.png").string();
  EXPECT_TRUE(test_support::SavePicturePng(saved, screen));
  // The last button (Test field) in the client area below the 20-pixel menu bar, scaled with it.
  constexpr int kMenuBar = 20;
  const double scale = std::min(where.width / 1280.0, (where.height - kMenuBar) / 720.0);
  const int button_top = top + kMenuBar + static_cast<int>(624 * scale);
  const int button_bottom = top + kMenuBar + static_cast<int>(672 * scale);
  EXPECT_LE(button_bottom, root.height) << saved;
  EXPECT_GT(ColoursIn(screen, left + static_cast<int>(160 * scale), button_top, static_cast<int>(192 * scale),
                      button_bottom - button_top),
            4u)
      << "the last button is drawn: " << saved;
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(60), 0);
  EXPECT_NE(LogIn(home_.path()).find("does not fit the desktop"), std::string::npos) << LogIn(home_.path());
}

}  // namespace
