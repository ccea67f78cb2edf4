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

}  // namespace
