// The cursor table's records, the cursor's shapes, pictures and animation, and the glide.
#include "shell/cursor/mouse_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/cursor_glide.h"
#include "app/settings/settings_values.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/texture.h"
#include "platform/d3d9/access.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "shell/cursor/cursor_table.h"
#include "shell/shell_fixture.h"
#include "support/picture_files.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace shell_test {
namespace {

using tovrane::shell::CursorRecord;
using tovrane::shell::MouseCursor;

// Writes the low byte first, so 120 (0x78) is stored as 78 00 00 00. The vector must already reach
// to at + 3, because indexing neither grows it nor checks the range.
void PutU32(std::vector<std::uint8_t>& b, const std::size_t at, const std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Stores each UTF-16 unit as two bytes, low byte first, and writes no terminator: the zero after
// the text comes from the record being zero-filled. "Arrow" takes bytes 0 to 9. The fields follow
// one another directly, so a name longer than 32 units would run into the picture name at byte 64.
void PutText(std::vector<std::uint8_t>& b, const std::size_t at, const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    b[at + 2 * i] = static_cast<std::uint8_t>(text[i]);
    b[at + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
}

// One animation entry: how many rows of the sheet it steps through and how long each stays. A
// shape stands still with one frame or with a time of zero.
struct Shape {
  int frames;
  std::uint32_t milliseconds;
};

// One 360-byte record with 8 x 8 frames, hot spot (shape, shape + 1) and the given animations.
std::vector<std::uint8_t> Record(const std::u16string& name, const std::u16string& picture,
                                 const std::vector<Shape>& shapes) {
  // The zero fill matters: a shape missing from the list keeps no frames, no time and a hot spot
  // of (0, 0).
  std::vector<std::uint8_t> b(tovrane::shell::kCursorRecordSize, 0);
  PutText(b, 0, name);
  PutText(b, 64, picture);
  PutU32(b, 96, 8);
  PutU32(b, 100, 8);
  for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
    // Hot spots start at byte 104 and animations at 232, both 8 bytes per shape. That leaves room
    // for (232 - 104) / 8 = 16 shapes, and 232 + 16 * 8 = 360 ends the record. A seventeenth would
    // write its hot spot over the first animation.
    PutU32(b, 104 + 8 * shape, static_cast<std::uint32_t>(shape));
    PutU32(b, 108 + 8 * shape, static_cast<std::uint32_t>(shape + 1));
    PutU32(b, 232 + 8 * shape, static_cast<std::uint32_t>(shapes[shape].frames));
    PutU32(b, 236 + 8 * shape, shapes[shape].milliseconds);
  }
  return b;
}

TEST(CursorTable, RecordsAreReadFieldByFieldAtTheirOffsets) {
  std::vector<std::uint8_t> bytes = Record(u"Arrow", u"cursor.bmp", {{1, 0}, {3, 120}});
  bytes.resize(bytes.size() + 100, 0xFF);  // a partial second record
  const std::vector<CursorRecord> records = tovrane::shell::ParseCursorTable(bytes.data(), bytes.size());
  // The 460 bytes hold one whole record, so the 100 left over must not become a second one. The
  // assertion also protects the access to records[0].
  ASSERT_EQ(records.size(), 1u);
  const CursorRecord& r = records[0];
  EXPECT_EQ(r.display_name, u"Arrow");
  EXPECT_EQ(r.picture, u"cursor.bmp");
  EXPECT_EQ(r.frame_width, 8);
  EXPECT_EQ(r.frame_height, 8);
  // Shape 1 has its hot spot at bytes 112 and 116 and its animation at 240 and 244. Checking the
  // second entry rather than the first proves the 8-byte stride as well as the start of each
  // array.
  EXPECT_EQ(r.hot_spots[1].x, 1);
  EXPECT_EQ(r.hot_spots[1].y, 2);
  EXPECT_EQ(r.animations[1].frames, 3);
  EXPECT_EQ(r.animations[1].milliseconds_per_frame, 120u);
  EXPECT_FALSE(r.SystemCursor());
}

// Colour of the sheet cell (column, row): red grows by column, green by row.
std::uint32_t SheetPattern(const int x, const int y) {
  // Cells are 8 x 8 pixels. Pixel (8, 0) is in column 1, row 0, which gives red 0x60 and green
  // 0x20, that is 0x602000. Three columns and rows give 0x20, 0x60 and 0xA0, so a single pixel
  // tells which cell a frame came from.
  return static_cast<std::uint32_t>((x / 8) * 0x40 + 0x20) << 16 | static_cast<std::uint32_t>((y / 8) * 0x40 + 0x20) << 8;
}

// Gives each test a program folder with a real picture file, a window with a device, and the
// pointer inside that window, since an update with the pointer outside does nothing.
class Cursor : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const std::filesystem::path program = home_.path() / "program";
    std::filesystem::create_directories(program / "bmp");
    std::filesystem::create_directories(program / "data");
    // 24 x 24 pixels make three columns, one per shape, and three rows, one per animation frame.
    const std::vector<std::uint8_t> sheet = test_support::MakeBmp(24, 24, SheetPattern);
    std::ofstream(program / "bmp" / "cursor.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(sheet.data()), static_cast<std::streamsize>(sheet.size()));
    tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(program.string()) + u"/");
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    StartWindowAndDevice();
    RECT rect{};
    GetWindowRect(window_, &rect);
    SetCursorPos(rect.left + 100, rect.top + 100);  // inside the window
  }
  // The window and device go first; then the archives and program folder, which are shared by the
  // whole program, are reset for the next test.
  void TearDown() override {
    ShellTest::TearDown();
    tovrane::files::test::ResetArchives();
    tovrane::files::test::SetProgramFolder(u"");
  }
  // Joins the records into one block and sends it through the real parser, so a record's place in
  // the list is the number CursorImage selects. It also sets CursorImage back to 0, so a test that
  // wants another image must choose it after this call.
  static void UseRecords(const std::vector<std::vector<std::uint8_t>>& records) {
    std::vector<std::uint8_t> bytes;
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    tovrane::shell::CursorTable() = tovrane::shell::ParseCursorTable(bytes.data(), bytes.size());
    tovrane::Settings().CursorImage = 0;
  }
  // Reads the device's own cursor state, which shows what really reached the device and not just
  // what MouseCursor remembers. It needs the device that SetUp starts.
  static const platform::d3d9::CursorState& DeviceCursor() {
    return *platform::d3d9::CursorOf(tovrane::GetD3DDevice());
  }
};

TEST_F(Cursor, AShapeOfOneFrameIsNeverAnimated) {
  // Shape 1 has a frame time but only one frame. The later update of 0.5 s covers ten such times,
  // so a row taken from the time alone would move on.
  UseRecords({Record(u"A", u"cursor.bmp", {{1, 0}, {1, 50}})});
  tovrane::shell::ApplyCursorShape(1);
  // An elapsed time of zero applies the shape without advancing its animation.
  ASSERT_EQ(tovrane::shell::UpdateMouseCursor(0.0), 1);
  const std::uint32_t first = DeviceCursor().pixels[0];
  EXPECT_EQ(tovrane::shell::UpdateMouseCursor(0.5), 1);
  EXPECT_EQ(MouseCursor().applied_row, 0);
  EXPECT_EQ(DeviceCursor().pixels[0], first);
  EXPECT_EQ(DeviceCursor().hotspot_x, 1u);
  EXPECT_EQ(DeviceCursor().hotspot_y, 2u);
  EXPECT_TRUE(DeviceCursor().visible);
}

TEST_F(Cursor, AnAnimatedShapeStepsThroughTheRowsOfItsColumn) {
  UseRecords({Record(u"A", u"cursor.bmp", {{1, 0}, {3, 100}})});
  tovrane::shell::ApplyCursorShape(1);
  tovrane::shell::UpdateMouseCursor(0.0);
  // The mask keeps red and green, the two channels that identify the cell, and ignores alpha and
  // blue.
  EXPECT_EQ(DeviceCursor().pixels[0] & 0x00FFFF00u, 0x00602000u);  // column 1, row 0
  // 0.15 s at 100 ms per frame is 1.5 frames, so row 1 is shown and green rises from 0x20 to 0x60
  // while red stays at column 1.
  tovrane::shell::UpdateMouseCursor(0.15);
  EXPECT_EQ(MouseCursor().applied_row, 1);
  EXPECT_EQ(DeviceCursor().pixels[0] & 0x00FFFF00u, 0x00606000u);
  tovrane::shell::UpdateMouseCursor(0.2);  // 0.35 s: row 3 mod 3
  EXPECT_EQ(MouseCursor().applied_row, 0);
}

TEST_F(Cursor, SeveralFramesAtNoMillisecondsAreNotAnimated) {
  // Two frames with a time of zero: working out a row from the elapsed time would divide by zero,
  // so the shape has to stay on row 0.
  UseRecords({Record(u"A", u"cursor.bmp", {{1, 0}, {2, 0}})});
  tovrane::shell::ApplyCursorShape(1);
  EXPECT_EQ(tovrane::shell::UpdateMouseCursor(0.0), 1);
  EXPECT_EQ(tovrane::shell::UpdateMouseCursor(0.25), 1);
  EXPECT_EQ(MouseCursor().applied_row, 0);
}

TEST_F(Cursor, ChangingTheImageReloadsTheSheetAndKeepsTheShape) {
  UseRecords({Record(u"A", u"cursor.bmp", {{1, 0}, {1, 0}}), Record(u"B", u"*", {})});
  tovrane::shell::ApplyCursorShape(1);
  tovrane::shell::UpdateMouseCursor(0.0);
  // Makes sure a sheet was loaded, so that the null below shows it was let go and not that it
  // never existed.
  ASSERT_NE(MouseCursor().sheet, nullptr);
  tovrane::Settings().CursorImage = 1;  // the system arrow
  EXPECT_EQ(tovrane::shell::UpdateMouseCursor(0.0), 1);
  EXPECT_EQ(MouseCursor().sheet, nullptr);
  EXPECT_EQ(MouseCursor().applied_image, 1);
  EXPECT_EQ(MouseCursor().applied_shape, 1);
  // The arrow belongs to the window system, so the device's own cursor has to be hidden or two
  // pointers would show.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_FALSE(DeviceCursor().visible);
}

TEST_F(Cursor, ASheetThatCannotBeLoadedTurnsTheImageToTheFirst) {
  // The first record uses the system cursor and needs no picture, so falling back to image 0
  // cannot fail in the same way.
  UseRecords({Record(u"A", u"*", {}), Record(u"B", u"missing.bmp", {{1, 0}, {1, 0}})});
  tovrane::Settings().CursorImage = 1;
  tovrane::shell::ApplyCursorShape(1);
  EXPECT_EQ(tovrane::shell::UpdateMouseCursor(0.0), 0);
  EXPECT_EQ(tovrane::Settings().CursorImage, 0);
}

TEST_F(Cursor, WithoutTheHardwareCursorTheFrameIsASoftwareTexture) {
  tovrane::Settings().HWCursor = 0;
  UseRecords({Record(u"A", u"cursor.bmp", {{1, 0}, {1, 0}})});
  tovrane::shell::ApplyCursorShape(1);
  ASSERT_EQ(tovrane::shell::UpdateMouseCursor(0.0), 1);
  ASSERT_NE(MouseCursor().software, nullptr);
  EXPECT_EQ(std::u16string(MouseCursor().software->display_name), u"SW Cursor");
  EXPECT_EQ(MouseCursor().software->format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(MouseCursor().hardware, nullptr);
}

TEST_F(Cursor, OutsideTheWindowNothingHappens) {
  UseRecords({Record(u"A", u"cursor.bmp", {{1, 0}, {1, 0}})});
  // Moves the pointer off the window before the first update. The sheet staying null shows that
  // the update stops before it loads anything.
  SetCursorPos(-50, -50);
  tovrane::shell::ApplyCursorShape(1);
  EXPECT_EQ(tovrane::shell::UpdateMouseCursor(0.0), 0);
  EXPECT_EQ(MouseCursor().sheet, nullptr);
}

// The glide.
POINT ClientPointer(const HWND window) {
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(window, &p);
  return p;
}

// Takes the point by value because ClientToScreen rewrites it in place.
void PointAt(const HWND window, POINT client) {
  ClientToScreen(window, &client);
  SetCursorPos(client.x, client.y);
}

constexpr double kStep = 1.0 / 60.0;

TEST_F(Cursor, TheGlideMovesAQuarterOfTheWayEachStepAndEndsAtTheTarget) {
  PointAt(window_, {0, 0});
  tovrane::SetCursorGlideTarget(100, 40);
  // One step covers a quarter of the distance left: 100 / 4 = 25 and 40 / 4 = 10.
  tovrane::shell::GlideCursor(kStep);
  EXPECT_EQ(ClientPointer(window_).x, 25);
  EXPECT_EQ(ClientPointer(window_).y, 10);
  // A target_x of -1 means there is no target. Without rounding, 100 pixels shrink below one after
  // 17 steps, so 60 are plenty, and the limit makes a glide that never arrives fail instead of
  // hang.
  for (int i = 0; i < 60 && tovrane::CursorGlide().target_x >= 0; ++i) tovrane::shell::GlideCursor(kStep);
  EXPECT_EQ(ClientPointer(window_).x, 100);
  EXPECT_EQ(ClientPointer(window_).y, 40);
  EXPECT_EQ(tovrane::CursorGlide().target_x, -1);
}

TEST_F(Cursor, OneNudgeDoesNotStopTheGlideButTwoDo) {
  PointAt(window_, {0, 0});
  tovrane::SetCursorGlideTarget(200, 0);
  tovrane::shell::GlideCursor(kStep);
  // The first step left the pointer at x = 50, y = 0, so (10, 90) counts as the player moving the
  // mouse.
  PointAt(window_, {10, 90});
  tovrane::shell::GlideCursor(kStep);
  EXPECT_EQ(tovrane::CursorGlide().deviations, 1);
  EXPECT_EQ(tovrane::CursorGlide().target_x, 200);
  EXPECT_NE(ClientPointer(window_).y, 90);  // put back on its way
  // The second deviation gives the pointer to the player: the target is dropped and the pointer
  // stays where it was put.
  PointAt(window_, {10, 90});
  tovrane::shell::GlideCursor(kStep);
  EXPECT_EQ(tovrane::CursorGlide().target_x, -1);
  EXPECT_EQ(ClientPointer(window_).y, 90);
}

TEST_F(Cursor, LessThanAStepWaitsForTheNextFrame) {
  PointAt(window_, {0, 0});
  tovrane::SetCursorGlideTarget(100, 0);
  // Time is gathered over calls. Halving a double is exact, so the two halves add up to precisely
  // one step and the second call makes the move.
  tovrane::shell::GlideCursor(kStep / 2);
  EXPECT_EQ(ClientPointer(window_).x, 0);
  tovrane::shell::GlideCursor(kStep / 2);
  EXPECT_EQ(ClientPointer(window_).x, 25);
}

TEST_F(Cursor, WithAutomaticMovingOffATargetIsDropped) {
  tovrane::Settings().CursorAutoMove = 0;
  PointAt(window_, {0, 0});
  tovrane::SetCursorGlideTarget(100, 0);
  tovrane::shell::GlideCursor(kStep);
  EXPECT_EQ(tovrane::CursorGlide().target_x, -1);
  EXPECT_EQ(ClientPointer(window_).x, 0);
}

}  // namespace
}  // namespace shell_test
