// The staff roll tests' world.
#include "frontend/staff_roll/staff_roll_fixture.h"

#include <filesystem>

#include "device/d3d/d3d_application.h"
#include "device/fonts/d3d_font.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "script/scene/objects/object_list.h"
#include "support/picture_files.h"
#include "tlib/sys/log.h"
#include "tlib/sys/registry_settings.h"

namespace staff_roll_test {

using tovrane::frontend::CStaffRoll;

void StaffRollTest::SetUp() {
  ToplevelTest::SetUp();
  StartDevice();
  SetLogSwitch(1);
  RegRemoveValue(u"main", u"StaffSkip");
  // The clock reads music_ms_ through this fixture, so it must be taken away in TearDown before
  // the fixture is destroyed. A test moves the music by setting the member.
  tovrane::frontend::test::SetStaffRollMusicClock([this] { return music_ms_; });
}

// The loop ends because deleting a process takes it off the stack, which brings the next one to
// the top. Processes go first, then the rolls in the shared state and the scene's layers, since
// these can hold textures.
void StaffRollTest::TearDown() {
  while (tovrane::CProcess* top = tovrane::GetTopProcess()) delete top;
  tovrane::frontend::staff_roll_state() = {};
  tovrane::frontend::test::SetStaffRollMusicClock({});
  tovrane::frontend::reset_staff_roll_clock();
  tovrane::script::test::ResetSceneObjects();
  RegRemoveValue(u"main", u"StaffSkip");
  // Counted after the rolls and layers are gone and before the base fixture ends, so a texture
  // still listed here was leaked by the test.
  EXPECT_EQ(tovrane::TextureNameMapSize(), 0u) << "a picture kept its texture";
  ToplevelTest::TearDown();
}

void StaffRollTest::WriteRoll(const std::string& name, const Records& records) const {
  const std::vector<std::uint8_t> bytes = srw::WriteRecords(records);
  // The string is built from a range and not from a C string, because the records contain zero
  // bytes that would cut it short.
  WriteLoose("data/" + name + ".dat", std::string(bytes.begin(), bytes.end()));
}

// The size need not be a multiple of the record size, which lets tests write broken files.
void StaffRollTest::WriteBytes(const std::string& name, const std::size_t size) const {
  WriteLoose("data/" + name + ".dat", std::string(size, '\0'));
}

void StaffRollTest::WritePicture(const std::string& name, const int width, const int height,
                                 const std::uint32_t argb) const {
  test_support::PngLayout layout;
  layout.width = width;
  layout.height = height;
  // PNG colour type 6 is red, green, blue and alpha, so each pixel needs four samples.
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  // The samples go out in PNG order, with alpha last although it is the top byte: 0xFF102030
  // becomes 0x10, 0x20, 0x30, 0xFF.
  for (int i = 0; i < width * height; ++i)
    for (const int shift : {16, 8, 0, 24}) samples.push_back(static_cast<std::uint16_t>((argb >> shift) & 0xFF));
  const std::vector<std::uint8_t> png = test_support::MakePng(layout, samples);
  WriteLoose("bmp/" + name + ".png", std::string(png.begin(), png.end()));
}

void StaffRollTest::CopyProjectPicture(const std::string& name) const {
  const std::filesystem::path target = program() / "bmp" / (name + ".png");
  // Names such as "title/logo" contain a folder, and copy_file does not create one.
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data" / "bmp" / (name + ".png"),
                             target, std::filesystem::copy_options::overwrite_existing);
}

std::unique_ptr<CStaffRoll> StaffRollTest::ReadRoll(const std::string& name) {
  auto roll = std::make_unique<CStaffRoll>();
  // A roll that fails to read is destroyed here, so a caller never sees a half-filled one.
  if (!roll->read_file(platform::Utf8ToUtf16(name))) return nullptr;
  return roll;
}

bool StaffRollTest::DrawRoll(CStaffRoll& roll) {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->BeginScene();
  // The roll is drawn without its process here, so the blending that fades depend on is set by
  // hand.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  const bool finished = roll.draw(0xFFFFFFFFu);
  device->EndScene();
  return finished;
}

bool StaffRollTest::StepProcess(const double seconds) {
  tovrane::frontend::CStaffProcess* const process = tovrane::frontend::staff_roll_state().process;
  if (!process) return false;
  process->advance(seconds);
  // Advancing can end the process, and then the local pointer must not be used any more. The
  // shared state is asked again before drawing.
  if (!tovrane::frontend::staff_roll_state().process) return false;
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->BeginScene();
  process->draw();
  device->EndScene();
  return true;
}

void StaffRollTest::SetStaffSkip(const std::uint32_t value) {
  const DWORD stored = value;
  RegWriteValue(u"main", u"StaffSkip", REG_DWORD, &stored, sizeof stored);
}

bool StaffRollTest::StaffSkipStored(std::uint32_t* const value) {
  DWORD stored = 0;
  // On false, *value is left as it was; the caller's pointer must not be null.
  if (!RegReadValue(u"main", u"StaffSkip", stored)) return false;
  *value = stored;
  return true;
}

std::string StaffRollTest::LogText() const { return platform::Utf16ToUtf8(Log()); }

Record Line(const int size, const std::string& text, const char align) {
  // Sizes run from 0 to 4 and are added to the first line type: size 3 gives type 13.
  return {srw::kFirstLine + size, 0, align, text};
}
Record Value(const std::int32_t type, const std::int32_t value) { return {type, value, 0, ""}; }
Record Picture(const std::int32_t type, const std::string& name, const std::int32_t value) {
  return {type, value, 0, name};
}

}  // namespace staff_roll_test
