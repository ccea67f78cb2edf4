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

// Adds a small device and a temporary folder to the application fixture. The base SetUp has to run
// first, because a device can only be opened once Direct3D exists.
class D3DEffectTest : public D3DAppTest {
 protected:
  void SetUp() override {
    D3DAppTest::SetUp();
    CreateDevice(320, 200);
  }
  std::u16string WriteEffectFile() {
    const std::filesystem::path file = folder_.path() / "glow.fx";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // effect is loaded.
    std::ofstream(file) << "technique t { pass p { } }\n";
    const std::string text = file.string();
    // Each byte becomes one UTF-16 unit, which holds only for paths in plain ASCII.
    return std::u16string(text.begin(), text.end());
  }
  test_support::TempDir folder_;
};

TEST_F(D3DEffectTest, CompileFailureLogsTheCompilerTextAndLeavesNoRecord) {
  const std::u16string path = WriteEffectFile();
  // The pointer starts as a non-null dummy, so the null check below proves that a failed Make
  // clears it.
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
    // The log is silent only within this block. Make still returns the same error, but the
    // compiler's text never reaches the capture.
    const ScopedLogSilence silence;
    EXPECT_EQ(D3DEffect::Make(&effect, path.c_str()), D3DERR_NOTAVAILABLE);
  }
  EXPECT_FALSE(Logged(u"no shader compiler"));
}

TEST_F(D3DEffectTest, MissingFileIsOutOfMemory) {
  D3DEffect* effect = nullptr;
  // A file that cannot be loaded gives the same code as running out of memory, so the caller
  // learns the cause only from the path in the log.
  EXPECT_EQ(D3DEffect::Make(&effect, u"shader\\missing.fx"), E_OUTOFMEMORY);
  EXPECT_EQ(effect, nullptr);
  EXPECT_TRUE(Logged(u": E_OUTOFMEMORY \"shader\\missing.fx\""));
  // A null path takes the same route and is logged as (NILL).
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

namespace {

// A compiled effect stand-in that counts its calls.
class FakeEffect final : public ID3DXEffect {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++count; }
  // The remaining count is held in a local because the object, and its counter with it, may be
  // gone by the time of the return.
  ULONG Release() override {
    const ULONG left = --count;
    if (left == 0) delete this;
    return left;
  }
  D3DXHANDLE GetTechniqueByName(LPCSTR) override { return nullptr; }
  HRESULT SetTechnique(D3DXHANDLE) override { return D3D_OK; }
  HRESULT SetFloat(D3DXHANDLE, FLOAT) override { return D3D_OK; }
  HRESULT SetBool(D3DXHANDLE, BOOL) override { return D3D_OK; }
  HRESULT SetMatrix(D3DXHANDLE, const D3DXMATRIX*) override { return D3D_OK; }
  HRESULT SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return D3D_OK; }
  HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture9*) override { return D3D_OK; }
  HRESULT SetValue(D3DXHANDLE, LPCVOID, UINT) override { return D3D_OK; }
  // The comma expression counts the call and then returns D3D_OK.
  HRESULT Begin(UINT*, DWORD) override { return ++begins, D3D_OK; }
  HRESULT BeginPass(UINT) override { return D3D_OK; }
  HRESULT CommitChanges() override { return D3D_OK; }
  HRESULT EndPass() override { return D3D_OK; }
  HRESULT End() override { return ++ends, D3D_OK; }
  HRESULT OnLostDevice() override { return ++losses, D3D_OK; }
  HRESULT OnResetDevice() override { return ++resets, D3D_OK; }
  // The object starts with one reference, owned by whoever asked for its creation, so a single
  // Release deletes it.
  ULONG count = 1;
  int begins = 0, ends = 0, losses = 0, resets = 0;
};

HRESULT MakeFake(ID3DXEffect** const effect) {
  *effect = new FakeEffect();
  return D3D_OK;
}

class CompiledEffectTest : public D3DEffectTest {
 protected:
  void SetUp() override {
    D3DEffectTest::SetUp();
    // The factory applies to the whole process. It replaces the failing compiler from here on, and
    // TearDown removes it before the device goes, so that other tests meet the failure again.
    platform::test::SetEffectFactory(MakeFake);
  }
  void TearDown() override {
    platform::test::SetEffectFactory(nullptr);
    D3DEffectTest::TearDown();
  }
  // The file has to exist, since a missing one fails before the factory matters, but its text is
  // ignored by the fake. A failed Make is reported without stopping the test, so the result may
  // need a null check.
  D3DEffect* Make(const char* file) {
    const std::filesystem::path path = folder_.path() / file;
    std::ofstream(path) << "technique t { }\n";
    const std::string text = path.string();
    D3DEffect* effect = nullptr;
    EXPECT_EQ(D3DEffect::Make(&effect, std::u16string(text.begin(), text.end()).c_str()), D3D_OK);
    return effect;
  }
  // The cast is valid only for effects created while MakeFake is the factory.
  static FakeEffect& Fake(D3DEffect* effect) { return *static_cast<FakeEffect*>(effect->effect); }
};

TEST_F(CompiledEffectTest, EffectsAreFoundByPathIgnoringCaseAndNamedAfterTheFile) {
  D3DEffect* const effect = Make("Glow.fx");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(std::u16string(effect->name), u"Glow.fx");
  std::u16string upper(effect->path);
  // Only a to z are changed, by subtracting 32: 97 becomes 65, turning a into A.
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  EXPECT_EQ(tovrane::D3D_FindEffect(upper.c_str()), effect);
  effect->Release();
  EXPECT_EQ(tovrane::LiveSetSize(tovrane::D3DLiveKind::Effect), 0u);
}

TEST_F(CompiledEffectTest, BeginWhileAnotherIsCurrentEndsTheOtherAndNamesIt) {
  D3DEffect* const a = Make("a.fx");
  D3DEffect* const b = Make("b.fx");
  EXPECT_EQ(a->Begin(), D3D_OK);
  // The first effect is still open here. Beginning the second ends it once, logs its name and
  // makes the second current, so at most one effect is open.
  EXPECT_EQ(b->Begin(), D3D_OK);
  EXPECT_EQ(Fake(a).ends, 1);
  EXPECT_EQ(tovrane::GetCurrentEffect(), b);
  EXPECT_TRUE(Logged(u": a.fx"));
  EXPECT_EQ(b->End(), D3D_OK);
  EXPECT_EQ(tovrane::GetCurrentEffect(), nullptr);
  a->Release();
  b->Release();
}

TEST_F(CompiledEffectTest, DestroyingTheCurrentEffectEndsIt) {
  D3DEffect* const a = Make("current.fx");
  a->Begin();
  // The last Release must also clear the current effect, or the global pointer would be left
  // pointing at a deleted record.
  a->Release();
  EXPECT_EQ(tovrane::GetCurrentEffect(), nullptr);
  EXPECT_TRUE(Logged(u": current.fx"));
}

TEST_F(CompiledEffectTest, ResetLosesAndRestoresEveryEffect) {
  D3DEffect* const a = Make("reset.fx");
  // With a device present, null parameters are accepted. The reset must tell the effect once that
  // the device is lost and once that it is back.
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  EXPECT_EQ(Fake(a).losses, 1);
  EXPECT_EQ(Fake(a).resets, 1);
  a->reference_count = 3;  // shutdown ends it whatever its count
}

}  // namespace
