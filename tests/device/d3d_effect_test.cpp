// Shader effects: creation fails here (no shader compiler) with its log lines and leaves
// nothing behind; a missing file is out of memory; Begin/End through the current effect.
#include <filesystem>
#include <fstream>

#include "d3d_app_fixture.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/live_set.h"
#include "support/temp_home.h"
#include "tlib/sys/log.h"

namespace {

using tovrane::D3DEffect;

class D3DEffectTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice(320, 200);
  }
  std::u16string WriteEffectFile() {
    const std::filesystem::path file = folder_.path() / "glow.fx";
    std::ofstream(file) << "technique t { pass p { } }\n";
    const std::string text = file.string();
    return std::u16string(text.begin(), text.end());
  }
  test_support::TempDir folder_;
};

TEST_F(D3DEffectTest, CompileFailureLogsTheCompilerTextAndLeavesNoRecord) {
  const std::u16string path = WriteEffectFile();
  D3DEffect* effect = reinterpret_cast<D3DEffect*>(1);
  EXPECT_EQ(D3DEffect::Make(&effect, path.c_str()), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(effect, nullptr);
  EXPECT_EQ(tovrane::LiveSetSize(tovrane::D3DLiveKind::Effect), 0u);
  EXPECT_TRUE(Logged(u"no shader compiler"));
  EXPECT_TRUE(Logged(u": D3DERR_NOTAVAILABLE \"" + path + u"\""));
  EXPECT_EQ(tovrane::D3D_FindEffect(path.c_str()), nullptr);
}

TEST_F(D3DEffectTest, CompilerTextIsLeftOutWhileTheLogIsOff) {
  const std::u16string path = WriteEffectFile();
  D3DEffect* effect = nullptr;
  {
    const ScopedLogSilence silence;
    EXPECT_EQ(D3DEffect::Make(&effect, path.c_str()), D3DERR_NOTAVAILABLE);
  }
  EXPECT_FALSE(Logged(u"no shader compiler"));
}

TEST_F(D3DEffectTest, MissingFileIsOutOfMemory) {
  D3DEffect* effect = nullptr;
  EXPECT_EQ(D3DEffect::Make(&effect, u"shader\\missing.fx"), E_OUTOFMEMORY);
  EXPECT_EQ(effect, nullptr);
  EXPECT_TRUE(Logged(u": E_OUTOFMEMORY \"shader\\missing.fx\""));
  EXPECT_EQ(D3DEffect::Make(&effect, nullptr), E_OUTOFMEMORY);
  EXPECT_TRUE(Logged(u": E_OUTOFMEMORY \"(NILL)\""));
}

TEST(D3DXEffectTest, CreationWithoutDeviceOrDataIsAnInvalidCall) {
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  EXPECT_EQ(D3DXCreateEffect(nullptr, "x", 1, nullptr, nullptr, 0, nullptr, &effect, &errors), D3DERR_INVALIDCALL);
  EXPECT_EQ(errors, nullptr);
}

}  // namespace
