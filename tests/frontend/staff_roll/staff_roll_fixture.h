// The staff roll tests' world on the top-level menus' one (program folder, main window with its
// input object, software device at 1280 x 720): roll files written with the staff roll writer,
// pictures made in memory or copied from the project's data, a music clock the test sets, and no
// "StaffSkip" setting. The rolls, their process and the scene's layers are gone after each test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/menus/toplevel_fixture.h"
#include "frontend/staff_roll/staff_process.h"
#include "frontend/staff_roll/staff_roll.h"
#include "staff_roll/staff_roll_writer.h"

namespace staff_roll_test {

using Record = staff_roll_writer::Record;
using Records = std::vector<Record>;
namespace srw = staff_roll_writer;

class StaffRollTest : public toplevel_test::ToplevelTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // data\<name>.dat below the program folder.
  void WriteRoll(const std::string& name, const Records& records) const;
  void WriteBytes(const std::string& name, std::size_t size) const;
  // bmp\<name>.png: a picture of one colour (0xAARRGGBB).
  void WritePicture(const std::string& name, int width, int height, std::uint32_t argb) const;
  // bmp\<name>.png copied from the project's data.
  void CopyProjectPicture(const std::string& name) const;
  // A roll read from the file; null when reading failed.
  static std::unique_ptr<tovrane::frontend::CStaffRoll> ReadRoll(const std::string& name);
  // The back buffer cleared to black, then the roll drawn with white text; the roll's answer.
  static bool DrawRoll(tovrane::frontend::CStaffRoll& roll);
  // The staff process advanced by `seconds` and drawn, as one frame of the game; false once it is gone.
  static bool StepProcess(double seconds);
  static void SetStaffSkip(std::uint32_t value);
  static bool StaffSkipStored(std::uint32_t* value);
  std::string LogText() const;

  std::uint32_t music_ms_ = 0;
};

Record Line(int size, const std::string& text, char align = 'C');
Record Value(std::int32_t type, std::int32_t value);
Record Picture(std::int32_t type, const std::string& name, std::int32_t value = 0);

}  // namespace staff_roll_test
