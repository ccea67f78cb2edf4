// Screenshots on the software device: the extension of each format, automatic names numbered
// within one second, a caller's path, the logical-screen part of a letterboxed back buffer, a
// format that cannot be saved, and F12 in a started game.
#include "shell/screenshot/screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "platform/files/paths.h"
#include "platform/kernel/datetime.h"
#include "platform/kernel/format.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "shell/frame/frame_environment.h"
#include "shell/shell_fixture.h"
#include "support/golden_picture.h"
#include "tlib/files/file_names.h"

namespace shell_test {
namespace {
namespace fs = std::filesystem;
using tovrane::shell::CaptureScreenshot;

// Takes pictures of the software device through CaptureScreenshot and checks the files that appear
// in a temporary user folder. The Screenshots fixture sets up the file system and can stop the
// clock, which makes automatic names predictable. Its tests start window and device first, since a
// capture without a device fails, and then vary the format, the path or the screen's shape. The
// last test goes the whole way instead, from a posted key press in a running WinMain to the file
// on disk.
TEST(CaptureExtension, EachFormatHasItsExtensionAndEveryOtherABareDot) {
  // 2 and 5 are gaps between known formats and -1 lies below them. They get a lone dot, not an
  // empty text.
  const std::pair<int, const char16_t*> cases[] = {{0, u".bmp"}, {1, u".jpg"}, {2, u"."},    {3, u".png"},
                                                   {4, u".dds"}, {5, u"."},    {6, u".dib"}, {-1, u"."}};
  for (const auto& [format, extension] : cases)
    EXPECT_EQ(std::u16string(tovrane::shell::CaptureExtension(format)), extension) << format;
}

class Screenshots : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  }
  // Passing null lets the clock that StopClock fixed run again, so the next test does not inherit
  // a stopped time.
  void TearDown() override {
    platform::test::FixSystemTime(nullptr);
    ShellTest::TearDown();
  }
  fs::path Folder() const { return home_.documents() / "HalvicorWorks" / "zerin_1" / "ss"; }
  // Stops the clock at a moment; answers its local "yymmdd_hhmmss".
  static std::string StopClock() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Fixed before the local time is read, so the answered stamp and the names of later pictures
    // come from the same moment even if a second passes in between.
    platform::test::FixSystemTime(&now);
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return platform::Utf16ToUtf8(platform::Format(u"%02d%02d%02d_%02d%02d%02d", local.wYear % 100, local.wMonth,
                                                  local.wDay, local.wHour, local.wMinute, local.wSecond));
  }
  static std::u16string Captured() {
    std::u16string path(tovrane::shell::kScreenshotPathUnits, u'\0');
    // The buffer starts out empty, which asks for an automatic name and has it written back.
    // Failure is answered as an empty string.
    if (!CaptureScreenshot(path.data())) return {};
    // Going through c_str cuts the text at its first zero. The string itself is
    // kScreenshotPathUnits long.
    return path.c_str();
  }
};

TEST_F(Screenshots, TwoPicturesInOneSecondGetThePlainNameAndThenTheNumberedOne) {
  ASSERT_NO_FATAL_FAILURE(StartWindowAndDevice());
  const std::string stamp = StopClock();
  // The two are initialised from left to right, so first really is the earlier picture.
  const std::u16string first = Captured(), second = Captured();
  EXPECT_EQ(platform::HostPath(first), (Folder() / (stamp + ".png")).string());
  EXPECT_EQ(platform::HostPath(second), (Folder() / (stamp + "(1).png")).string());
  EXPECT_TRUE(fs::exists(platform::HostPath(second)));
  // The picture is still written and takes the next free number, (2).
  EXPECT_TRUE(CaptureScreenshot(nullptr)) << "no buffer: the name is not reported";
  EXPECT_TRUE(fs::exists(Folder() / (stamp + "(2).png")));
}

TEST_F(Screenshots, AGivenPathGetsTheFormatsExtensionAndTheBufferStays) {
  ASSERT_NO_FATAL_FAILURE(StartWindowAndDevice());
  // Format 1 has the extension .jpg, so harbour is saved as harbour.jpg.
  tovrane::Settings().CaptureFormat = 1;
  const std::u16string given = platform::Utf8ToUtf16((home_.path() / "pictures" / "harbour").string());
  std::u16string buffer = given;
  // Padded with zeros to the size that Captured also passes. A buffer that already holds text is
  // taken as the wanted path, unlike the empty one there.
  buffer.resize(tovrane::shell::kScreenshotPathUnits, u'\0');
  ASSERT_TRUE(CaptureScreenshot(buffer.data()));
  EXPECT_EQ(std::u16string(buffer.c_str()), given);
  EXPECT_TRUE(fs::exists(home_.path() / "pictures" / "harbour.jpg")) << "its folder made on the way";
  // The format is still 1, but a name that brings .bmp is not given .jpg as well.
  buffer = given + u".bmp";
  buffer.resize(tovrane::shell::kScreenshotPathUnits, u'\0');
  ASSERT_TRUE(CaptureScreenshot(buffer.data()));
  EXPECT_TRUE(fs::exists(home_.path() / "pictures" / "harbour.bmp")) << "an extension of its own stays";
}

TEST_F(Screenshots, OnlyTheLogicalScreenOfALetterboxedBackBufferIsSaved) {
  // The settings are stored before the start, because the window and device are made from them.
  StoreDword(u"Fullscreen", 1);
  StoreDword(u"ScreenWidth", 1024);
  StoreDword(u"ScreenHeight", 768);
  ASSERT_NO_FATAL_FAILURE(StartWindowAndDevice());
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  // GetBackBuffer added a reference, and one that is kept would stand in the way of a later device
  // reset.
  back->Release();
  tovrane::SetClientSize(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
  const RECT screen = tovrane::ShellGlobals().ScreenRect;
  ASSERT_EQ(screen.left, 0);
  // A 16:9 screen 1024 wide is 1024 * 9 / 16 = 576 high, which leaves (768 - 576) / 2 = 96 rows
  // above it.
  ASSERT_EQ(screen.top, 96) << "1024 x 576 in the middle of 1024 x 768";
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  const D3DRECT inside{screen.left, screen.top, screen.right, screen.bottom};
  device->Clear(1, &inside, D3DCLEAR_TARGET, 0xFF3060A0, 1.0f, 0);
  // The white 8 x 8 mark shows where the saved picture begins: a capture of the whole back buffer
  // would start with a black pixel.
  const D3DRECT corner{screen.left, screen.top, screen.left + 8, screen.top + 8};
  device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
  const std::u16string path = Captured();
  ASSERT_FALSE(path.empty());
  test_support::Picture saved;
  ASSERT_TRUE(test_support::LoadPicturePng(platform::HostPath(path), saved));
  ASSERT_EQ(saved.width, 1024);
  ASSERT_EQ(saved.height, 576);
  EXPECT_EQ(saved.pixels[0], 0xFFFFFFFFu) << "the screen's corner, not the letterbox";
  // Counts the pixels outside the white mark that differ from the fill colour, so a single
  // letterbox row or a shifted edge would show.
  int other = 0;
  for (int y = 0; y < saved.height; ++y)
    for (int x = 0; x < saved.width; ++x)
      if ((x >= 8 || y >= 8) && saved.pixels[static_cast<std::size_t>(y) * saved.width + x] != 0xFF3060A0u) ++other;
  EXPECT_EQ(other, 0);
}

TEST_F(Screenshots, AFormatThatCannotBeSavedFailsAndNamesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWindowAndDevice());
  tovrane::Settings().CaptureFormat = 7;  // a format the device cannot write
  EXPECT_TRUE(Captured().empty());
  // Drops what the start and the first attempt may have logged, so the check covers the next call
  // alone.
  log_.Clear();
  EXPECT_FALSE(CaptureScreenshot(nullptr));
  EXPECT_TRUE(log_.Text().empty()) << "a failed picture is not logged";
  // Back to a format that can be saved, so that the failure below comes from the missing device.
  tovrane::Settings().CaptureFormat = 3;
  tovrane::D3DApplication::Destroy();
  EXPECT_FALSE(CaptureScreenshot(nullptr)) << "no device";
}

TEST(ScreenshotInAGame, F12WritesAPictureIntoTheUsersScreenshotFolder) {
  const test_support::TempHome home;
  const int result = RunWinMainUntilFirstFrame(
      [] { PostMessageW(tovrane::ShellGlobals().MainWindow, WM_KEYDOWN, VK_F12, 1); });
  EXPECT_EQ(result, 0);
  const fs::path folder = home.documents() / "HalvicorWorks" / "zerin_1" / "ss";
  ASSERT_TRUE(fs::is_directory(folder));
  std::vector<fs::path> pictures;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) pictures.push_back(entry.path());
  ASSERT_EQ(pictures.size(), 1u);
  // The test stores no settings, so this is the format a fresh user gets.
  EXPECT_EQ(pictures[0].extension(), ".png");
  test_support::Picture saved;
  ASSERT_TRUE(test_support::LoadPicturePng(pictures[0].string(), saved));
  // Multiplied crosswise to compare with 16:9 without rounding: 1024 * 9 and 576 * 16 are both
  // 9216.
  EXPECT_EQ(saved.width * 9, saved.height * 16) << "the logical screen's shape";
}

}  // namespace
}  // namespace shell_test
