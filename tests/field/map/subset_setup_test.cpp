// The preparation of a model's subsets: which section of the material text applies, the flags
// the device keeps, the draw routine, the textures the section names and the vertex format.
#include <gtest/gtest.h>

#include <cstring>

#include "device/d3d/texture.h"
#include "field/draw/subset_draw.h"
#include "field/field_fixture.h"
#include "platform/files/paths.h"
#include "support/test_names.h"

namespace subset_setup_test {

using namespace tovrane;

namespace {

// Subset preparation is checked here from the outside: a picture and a quad model with a material
// text are written to disk, loaded through the fixture, and the resulting FieldSubset is compared
// with expected values. SubsetSetup and AnimationFrames run one body over a table of rows, while
// the remaining tests are single cases. Pictures are written before the load, so a null texture
// afterwards means its file was absent. NoStencil changes the device before any model is loaded,
// which shows how the outcome depends on the depth format.
class Subsets : public field_test::FieldTest {};

struct SubsetCase {
  const char* name;
  const char* material;  // the quad's material name
  const char* text;      // its material text (none when empty)
  // In the rows below, "alpha" comes out as blend 9 and "add" as 13. Without an applying blend
  // line the subset gets blend 1 and layer 0.
  std::int32_t blend, layer;
  // The rows with literal values share 0x3000 and add the bits of their own section, as 0x3008
  // does for a @trans line.
  std::uint32_t flags;
  FieldDrawHook draw;
  FieldUpdateHook update;
  std::uint32_t map_flags;  // the material bits the load adds to the shared feature flags
};

class SubsetSetup : public field_test::FieldTest, public ::testing::WithParamInterface<SubsetCase> {};

// The rows differ only in material name and text, so any change in the subset comes from the
// section that was chosen. The geometry checks are the same for all rows.
TEST_P(SubsetSetup, TakesItsSectionFlagsAndRoutine) {
  const SubsetCase& c = GetParam();
  Picture("stone.bmp");
  const std::u16string path = Write("quad.x", field_test::QuadsModel({{c.material, "stone.bmp", "0.5"}}), c.text);
  CModel* const model = Load(path);
  ASSERT_NE(model, nullptr);
  const FieldSubset& subset = Subset(model);
  EXPECT_EQ(subset.blend, c.blend);
  EXPECT_EQ(subset.layer, c.layer);
  EXPECT_EQ(subset.flags, c.flags);
  EXPECT_EQ(subset.draw_hook, c.draw);
  EXPECT_EQ(subset.update_hook, c.update);
  // The saved blend must equal the resolved one, not the one in the text: the poket and clip rows
  // ask for alpha, yet both fields hold 1.
  EXPECT_EQ(subset.extension->saved_blend, c.blend);
  // The quad's two triangles share corners, but each vertex is listed once, in ascending order.
  EXPECT_EQ(subset.vertices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(subset.centre.x, 0.5f);
  EXPECT_FLOAT_EQ(subset.centre.z, 0.5f);
  // This is an exact comparison, so a bit that the device gave up during preparation must not
  // reach the shared flags either.
  EXPECT_EQ(FieldState().feature_flags, c.map_flags | FIELD_FEATURES_OF_LOAD);
  // The shader map row names n.bmp, c.dds and b.bmp, which are never written, and that must still
  // log no error.
  EXPECT_FALSE(Logged(u"error"));
}

// A material section wins over a texture section even when it comes later in the text, and its
// name matches without regard to case: "@material stone" applies to "Stone" and gives 13 and layer
// 3, not the 9 of the texture section above it.
INSTANTIATE_TEST_SUITE_P(
    Materials, SubsetSetup,
    ::testing::Values(
        SubsetCase{"DefaultsWithoutText", "Stone", "", 1, 0, MATEXT_DEFAULT, DrawSubsetStandard, nullptr, 0},
        SubsetCase{"DefaultsWithoutSection", "Stone", "@material Other\n@blend add\n", 1, 0, MATEXT_DEFAULT,
                   DrawSubsetStandard, nullptr, 0},
        SubsetCase{"MaterialNameBeforeTextureName", "Stone",
                   "@texture STONE.BMP\n@blend alpha\n@material stone\n@blend add\n@layer 3\n", 13, 3, MATEXT_DEFAULT,
                   DrawSubsetStandard, nullptr, 0},
        SubsetCase{"TextureFileName", "Other", "@texture stone.bmp\n@blend alpha\n@layer 2\n", 9, 2, MATEXT_DEFAULT,
                   DrawSubsetStandard, nullptr, 0},
        SubsetCase{"Trans", "Stone", "@material Stone\n@trans 2.0 51\n", 1, 0, 0x3008, DrawSubsetFaded,
                   UpdateTransFade, MATEXT_TRANS},
        SubsetCase{"PoketDrawsAsCopy", "Stone", "@material Stone\n@poket\n@blend alpha\n", 1, 0, 0x3002,
                   DrawSubsetStandard, nullptr, MATEXT_POKET},
        SubsetCase{"ClipDrawsPlainAsCopy", "Stone", "@material Stone\n@clip\n@blend alpha\n", 1, 0, 0x3004,
                   DrawSubsetPlain, nullptr, MATEXT_CLIP},
        SubsetCase{"WaterLosesWavesWithoutShaders", "Stone", "@material Stone\n@water\n@reflect\n@blend alpha\n", 9,
                   0, 0x3011, DrawSubsetStandard, nullptr, MATEXT_WATER},
        SubsetCase{"ShaderMapsAreClearedWithoutShaders", "Stone",
                   "@material Stone\n@normalmap n.bmp\n@cubemap c.dds\n@bump b.bmp\n", 1, 0, 0x3081,
                   DrawSubsetStandard, nullptr, MATEXT_BUMP}),
    test_support::ByName());

TEST_F(Subsets, AFadingSubsetKeepsItsMaterialAlphaAndBox) {
  Picture("stone.bmp");
  CModel* const model = Load(Write("quad.x", field_test::QuadsModel({{"Stone", "stone.bmp", "0.5"}}, "0.25"),
                                   "@material Stone\n@trans\n"));
  ASSERT_NE(model, nullptr);
  const SFieldMaterialExtend& extension = *Subset(model).extension;
  EXPECT_FLOAT_EQ(extension.material_alpha, 0.5f);
  // A bare @trans, with no numbers after it, leaves mode 2.
  EXPECT_EQ(extension.trans_mode, 2);
  // The quad is flat, so its box has the same y at both ends: the 0.25 handed to QuadsModel. In x
  // and z it runs from 0 to 1.
  EXPECT_EQ(extension.subset_min, (std::array<float, 3>{0.0f, 0.25f, 0.0f}));
  EXPECT_EQ(extension.subset_max, (std::array<float, 3>{1.0f, 0.25f, 1.0f}));
}

// D16 has no stencil bits, so after this reset a subset that needs the stencil buffer must fall
// back. The reset has to precede the load because preparation picks the flags and the draw
// routine. A failed assertion in SetUp keeps the test body from running on the wrong format.
class NoStencil : public field_test::FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    D3DPRESENT_PARAMETERS p = GetD3DApplication()->present_parameters;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    ASSERT_EQ(D3DApplication::Reset(&p), D3D_OK);
  }
};

// Compared with the table above, 0x3002 and 0x3004 both shrink to 0x3000, and the clip subset
// trades DrawSubsetPlain for the standard routine.
TEST_F(NoStencil, PoketAndClipDrawAsOrdinaryCopy) {
  Picture("stone.bmp");
  CModel* const model = Load(Write("quads.x", field_test::QuadsModel({{"Poket", "stone.bmp"}, {"Clip", "stone.bmp"}}),
                                   "@material Poket\n@poket\n@material Clip\n@clip\n"));
  ASSERT_NE(model, nullptr);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Subset(model, i).blend, 1);
    EXPECT_EQ(Subset(model, i).flags, 0x3000u) << i;
    EXPECT_EQ(Subset(model, i).draw_hook, DrawSubsetStandard) << i;
  }
  // Neither material may leave its bit in the shared flags once it has been dropped from the
  // subset.
  EXPECT_EQ(FieldState().feature_flags, FIELD_FEATURES_OF_LOAD);
}

TEST_F(Subsets, ASecondLayerGetsItsTextureAndScaledCoordinates) {
  Picture("stone.bmp");
  Picture("moss.bmp");
  CModel* const model =
      Load(Write("quad.x", field_test::QuadsModel({{"Stone", "stone.bmp"}}), "@material Stone\n@multi moss.bmp 2 3\n"));
  ASSERT_NE(model, nullptr);
  D3DMesh* const container = FirstContainer(model->object());
  ASSERT_NE(container->second_textures[0], nullptr);
  EXPECT_NE(std::u16string(container->second_textures[0]->path).find(u"moss.bmp"), std::u16string::npos);
  ID3DXMesh* const mesh = container->mesh();
  // The mask leaves out position and normal bits, so the check covers just the colour and the
  // number of coordinate sets.
  EXPECT_EQ(mesh->GetFVF() & (D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK), D3DFVF_DIFFUSE | D3DFVF_TEX2);
  // The offsets are asked of the mesh because preparation changes the vertex layout, and fixed
  // numbers would break with it.
  const DWORD first = GetVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 0);
  const DWORD second = GetVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 1);
  BYTE* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data)), D3D_OK);
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
    float uv[2], scaled[2];
    // Copying the bytes avoids reading floats through a pointer that may not be aligned for them.
    std::memcpy(uv, data + v * mesh->GetNumBytesPerVertex() + first, sizeof uv);
    std::memcpy(scaled, data + v * mesh->GetNumBytesPerVertex() + second, sizeof scaled);
    // The two numbers after the file name scale u and v separately: a corner at (1, 1) becomes (2,
    // 3) in the second set.
    EXPECT_FLOAT_EQ(scaled[0], uv[0] * 2) << v;
    EXPECT_FLOAT_EQ(scaled[1], uv[1] * 3) << v;
  }
  mesh->UnlockVertexBuffer();
  EXPECT_EQ(FieldState().feature_flags & MATEXT_MULTI, MATEXT_MULTI);
}

struct FramesCase {
  const char* name;
  const char* texture;
  int count;
  std::vector<const char*> frames;  // the file each slot holds; "" for an empty slot
};
class AnimationFrames : public field_test::FieldTest, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(AnimationFrames, CountOnFromTheTexturesNumber) {
  const FramesCase& c = GetParam();
  // There is no 9.png here, which is what leaves the third slot empty when three frames count on
  // from 7.png.
  for (const char* picture : {"wave03.png", "wave04.png", "wave05.png", "wave06.png", "a.png", "a0.png", "a1.png",
                              "a2.png", "7.png", "8.png"})
    Picture(picture);
  CModel* const model = Load(Write("quad.x", field_test::QuadsModel({{"Stone", c.texture}}),
                                   "@material Stone\n@anime " + std::to_string(c.count) + " 0.5\n"));
  ASSERT_NE(model, nullptr);
  const std::vector<D3DTexture*>& frames = Subset(model).extension->anime_frames;
  // The sizes must match before the loop, since it indexes both lists with the same k.
  ASSERT_EQ(frames.size(), c.frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    if (c.frames[k][0] == 0) {
      EXPECT_EQ(frames[k], nullptr) << k;
      continue;
    }
    ASSERT_NE(frames[k], nullptr) << k;
    EXPECT_EQ(std::u16string(PathFindFileNameW(frames[k]->path)), platform::Utf8ToUtf16(c.frames[k])) << k;
  }
}

// Counting keeps the width of the number, so wave03 goes on to wave04. A name without a number
// gets one appended from 0, so a.png itself is not a frame. A missing file keeps its slot as null,
// and later frames would not move up.
INSTANTIATE_TEST_SUITE_P(Names, AnimationFrames,
                         ::testing::Values(FramesCase{"TrailingNumber", "wave03.png", 4,
                                                      {"wave03.png", "wave04.png", "wave05.png", "wave06.png"}},
                                           FramesCase{"NoNumber", "a.png", 3, {"a0.png", "a1.png", "a2.png"}},
                                           FramesCase{"OnlyANumber", "7.png", 2, {"7.png", "8.png"}},
                                           FramesCase{"MissingFrameLeavesItsSlot", "7.png", 3, {"7.png", "8.png", ""}}),
                         test_support::ByName());

}  // namespace

}  // namespace subset_setup_test
