/*
 * Draws loaded objects and checks the pictures, the world matrix left behind, the walk over mesh
 * containers, the searches by name and the colours that carry vertex alpha. An object is created
 * from a fixture, brought to a moment by SetAnimation and Update, and rendered by Draw between
 * BeginScene and EndScene, which returns the picture. Skinned objects are drawn from a mesh
 * computed out of their bind pose, so several tests look at both meshes. Vertex data is read
 * through locks that are released before the mesh is used again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/d3d/texture.h"
#include "device/objects/object_fixture.h"
#include "support/d3dx9_expect.h"

namespace {

using object_test::Fixture;
using object_test::ObjectTest;
using object_test::Replace;
using tovrane::D3DMesh;
using tovrane::D3DObject;

// The mesh must have a colour element, because the offset of an absent one is 0xFFFFFFFF and would
// point far outside the buffer. The result is in 0xAARRGGBB order, so the alpha is its top byte.
D3DCOLOR ColorOf(ID3DXMesh* mesh, DWORD vertex) {
  const DWORD offset = tovrane::GetVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
  BYTE* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&data));
  D3DCOLOR color = 0;
  std::memcpy(&color, data + vertex * mesh->GetNumBytesPerVertex() + offset, 4);
  mesh->UnlockVertexBuffer();
  return color;
}

class RenderTest : public ObjectTest {
 protected:
  // The caller owns the reference and has to release it. The check is an EXPECT because the ASSERT
  // macros can't be used in a function that returns a value.
  D3DObject* Strip() {
    D3DObject* const object = Create(Model("strip.x", Fixture("skinned_strip.x")));
    EXPECT_EQ(result_, S_OK);
    return object;
  }
  test_support::Picture Draw(D3DObject* object) {
    BeginScene();
    EXPECT_EQ(object->Render(), S_OK);
    return EndScene();
  }
};

// Update takes the time passed since the last call, so the two steps of 0.25 show the animation at
// 0.25 and then at 0.5.
TEST_F(RenderTest, TheStripBendsAsItsAnimationPlays) {
  D3DObject* const object = Strip();
  ASSERT_EQ(object->SetAnimation(0, 0.0), S_OK);
  object->Update(0.25);
  EXPECT_TRUE(test_support::MatchesGolden(Draw(object), "object_strip_bend_quarter.png", 4, 1.0 / 500));
  object->Update(0.25);
  EXPECT_TRUE(test_support::MatchesGolden(Draw(object), "object_strip_bend_half.png", 4, 1.0 / 500));
  object->Release();
}

TEST_F(RenderTest, TheStripAtVertexAlphaHalf) {
  D3DObject* const object = Strip();
  object->SetAnimation(0, 0.0);
  object->Update(0.25);
  // The user pointer carries the alpha level itself, 128 out of 255, and points at nothing. The
  // walk returns 1 because the visitor let it run to its end.
  EXPECT_EQ(object->ForEachMeshContainer(object->root, D3DMesh::VertexAlphaVisitor, reinterpret_cast<void*>(128)), 1);
  EXPECT_TRUE(test_support::MatchesGolden(Draw(object), "object_strip_alpha_half.png", 4, 1.0 / 500));
  object->Release();
}

// Exporters write a bone that influences no vertex as a weight list of length 0.
std::string StripWithAnEmptyBone() {
  // In the fixture, Bone1 holds half of vertices 4 and 5 and the whole of 6 to 9. With a count of
  // 0 both lists are empty, but their closing semicolons stay, as the parser still expects them.
  return Replace(Fixture("skinned_strip.x"),
                 "\"Bone1\";\n      6;\n      4, 5, 6, 7, 8, 9;\n      0.5, 0.5, 1.0, 1.0, 1.0, 1.0;",
                 "\"Bone1\";\n      0;\n      ;\n      ;");
}

TEST_F(RenderTest, ABoneWithoutWeightsLoadsBindsAndDraws) {
  const std::string text = StripWithAnEmptyBone();
  // Proves that the edit took hold; with the text unchanged, the test would pass on the ordinary
  // strip.
  ASSERT_NE(text, Fixture("skinned_strip.x"));
  D3DObject* const object = Create(Model("strip.x", text));
  ASSERT_EQ(result_, S_OK);
  D3DMesh* const mesh = FirstContainer(object);
  ASSERT_TRUE(mesh->skinned());
  // The empty bone keeps its place: there are still two matrices, and the second still points at
  // the frame of Bone1.
  ASSERT_EQ(mesh->bone_matrices.size(), 2u);
  auto* const bone1 = static_cast<tovrane::D3DObjectFrame*>(D3DXFrameFind(object->root, "Bone1"));
  EXPECT_EQ(mesh->bone_matrices[1], &bone1->combined);
  ASSERT_EQ(object->SetAnimation(0, 0.0), S_OK);
  object->Update(0.25);
  // The picture itself is dropped; what counts is the check inside Draw that rendering succeeds.
  Draw(object);
  object->Release();
}

TEST_F(RenderTest, SkinnedContainersAreDrawnWithAnIdentityWorld) {
  D3DObject* const strip = Strip();
  // Moving the strip makes sure that an identity world is not just the result of an object
  // standing at the origin. The flag tells Update that the position has changed.
  strip->position = D3DXVECTOR3(5.0f, 0.0f, 0.0f);
  strip->flags |= tovrane::D3DObjectWorldChanged;
  strip->Update(0.0);
  Draw(strip);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The bones' combined matrices are already applied to the skinned vertices, so a world matrix
  // other than identity would transform them a second time.
  EXPECT_TRUE(test_support::Near(tovrane::GetD3DApplication()->world, identity, 0.0f));
  D3DObject* const frames = Create(Model("two.x", Fixture("two_frames.x")));
  frames->Update(0.0);
  Draw(frames);
  // A container without a skin is drawn with its frame's combined matrix as the world. The
  // application keeps the matrix that was set last, here the one of the child frame.
  const auto* const child = static_cast<tovrane::D3DObjectFrame*>(frames->root->pFrameFirstChild);
  EXPECT_TRUE(test_support::Near(tovrane::GetD3DApplication()->world, child->combined, 0.0f));
  strip->Release();
  frames->Release();
}

TEST_F(RenderTest, AVisitorReturningZeroStopsTheWalk) {
  D3DObject* const object = Create(Model("two.x", Fixture("two_frames.x")));
  int visits = 0;
  // A visitor returns nonzero to go on and 0 to stop, and the walk passes that answer to its
  // caller. The counter travels through the user pointer, as a lambda with captures couldn't
  // become a plain function pointer.
  auto count = [](D3DObject*, D3DXFRAME*, D3DMesh*, void* user) {
    ++*static_cast<int*>(user);
    return 1;
  };
  EXPECT_EQ(object->ForEachMeshContainer(object->root, count, &visits), 1);
  EXPECT_EQ(visits, 2);
  visits = 0;
  auto stop = [](D3DObject*, D3DXFRAME*, D3DMesh*, void* user) {
    ++*static_cast<int*>(user);
    return 0;
  };
  EXPECT_EQ(object->ForEachMeshContainer(object->root, stop, &visits), 0);
  EXPECT_EQ(visits, 1);
  object->Release();
}

// "ONE1" matches the end of "Bone1". An empty suffix is the end of any name, so the search stops
// at the first frame, the root; a suffix that fits no frame gives null.
TEST_F(RenderTest, FramesAreFoundByTheEndOfTheirNamesInAnyCase) {
  D3DObject* const object = Strip();
  EXPECT_STREQ(tovrane::FindFrameBySuffix(object->root, "ONE1")->Name, "Bone1");
  EXPECT_STREQ(tovrane::FindFrameBySuffix(object->root, "bone0")->Name, "Bone0");
  EXPECT_EQ(tovrane::FindFrameBySuffix(object->root, ""), object->root);
  EXPECT_EQ(tovrane::FindFrameBySuffix(object->root, "Bone2"), nullptr);
  // The query is passed along the walk and gathers the result: the index of the matching material
  // and the containers that have it.
  tovrane::MaterialQuery query;
  query.name = "ORANGE";
  object->ForEachMeshContainer(object->root, tovrane::FindMaterialByName, &query);
  EXPECT_EQ(query.index, 1);
  EXPECT_EQ(query.containers, std::vector<D3DMesh*>{FirstContainer(object)});
  object->Release();
}

TEST_F(RenderTest, VertexElementsAreFoundAndAddedAtTheEnd) {
  D3DObject* const object = Create(Model("cube.x", Fixture("cube.x")));
  ID3DXMesh* const mesh = FirstContainer(object)->mesh();
  // The normal follows a position of three floats, hence 12 bytes. An element that the mesh lacks
  // is reported as 0xFFFFFFFF, since 0 is a valid offset.
  EXPECT_EQ(tovrane::GetVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0), 12u);
  EXPECT_EQ(tovrane::GetVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0), 0xFFFFFFFFu);
  // The array has the full maximum size, which leaves room to add an element in front of the end
  // marker.
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  mesh->GetDeclaration(declaration);
  // The offset of 0 is a placeholder, as AddVertexElement works out the real one. The second call
  // finds the usage present and adds nothing, so three elements become four. The colour lands at
  // 12 + 12 + 8 = 32, behind position, normal and texture coordinates.
  const D3DVERTEXELEMENT9 color{0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0};
  tovrane::AddVertexElement(declaration, color);
  tovrane::AddVertexElement(declaration, color);
  EXPECT_EQ(D3DXGetDeclLength(declaration), 4u);
  EXPECT_EQ(declaration[3].Offset, 32u);
  object->Release();
}

TEST_F(RenderTest, AlphaFullAddsWhiteColoursAndChangesNothingElse) {
  D3DObject* const object = Create(Model("cube.x", Fixture("cube.x")));
  D3DMesh* const mesh = FirstContainer(object);
  ID3DXMesh* const before = mesh->mesh();
  // SetVertexAlpha puts a new mesh with colours in place of this one, so the extra reference keeps
  // the old one alive for the comparison.
  before->AddRef();
  ASSERT_EQ(mesh->SetVertexAlpha(255), S_OK);
  ID3DXMesh* const after = mesh->mesh();
  EXPECT_EQ(after->GetFVF(), before->GetFVF() | D3DFVF_DIFFUSE);
  EXPECT_EQ(after->GetNumVertices(), before->GetNumVertices());
  for (DWORD v = 0; v < after->GetNumVertices(); ++v) EXPECT_EQ(ColorOf(after, v), 0xFFFFFFFFu) << v;
  BYTE *old_data = nullptr, *new_data = nullptr;
  before->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&old_data));
  after->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&new_data));
  EXPECT_EQ(std::memcmp(old_data, new_data, 24), 0);  // position and normal of vertex 0
  before->UnlockVertexBuffer();
  after->UnlockVertexBuffer();
  EXPECT_EQ(mesh->vertex_alpha, 255u);
  before->Release();
  object->Release();
}

// The container remembers its level, and a call with the same level returns without writing. A
// colour planted by hand between two calls shows whether the vertices were touched.
TEST_F(RenderTest, TheSameAlphaTwiceTouchesTheVerticesOnce) {
  D3DObject* const object = Create(Model("cube.x", Fixture("cube.x")));
  D3DMesh* const mesh = FirstContainer(object);
  ASSERT_EQ(mesh->SetVertexAlpha(128), S_OK);
  EXPECT_EQ(ColorOf(mesh->mesh(), 0), 0x80FFFFFFu);
  // Mark vertex 0: a second call with the same level must leave it alone.
  BYTE* data = nullptr;
  mesh->mesh()->LockVertexBuffer(0, reinterpret_cast<void**>(&data));
  const D3DCOLOR marker = 0x12345678;
  std::memcpy(data + tovrane::GetVertexElementOffset(mesh->mesh(), D3DDECLUSAGE_COLOR, 0), &marker, 4);
  mesh->mesh()->UnlockVertexBuffer();
  ASSERT_EQ(mesh->SetVertexAlpha(128), S_OK);
  EXPECT_EQ(ColorOf(mesh->mesh(), 0), marker);
  ASSERT_EQ(mesh->SetVertexAlpha(300), S_OK);  // clamped to 255, from the saved base colours
  EXPECT_EQ(ColorOf(mesh->mesh(), 0), 0xFFFFFFFFu);
  object->Release();
}

// Skinning fills the drawn mesh from the bind pose, so alpha has to be stored there to survive the
// next update. The level 64 is 0x40 in the top byte.
TEST_F(RenderTest, ASkinnedContainerTakesItsAlphaIntoTheBindPose) {
  D3DObject* const object = Strip();
  D3DMesh* const mesh = FirstContainer(object);
  ASSERT_EQ(mesh->SetVertexAlpha(64), S_OK);
  EXPECT_EQ(ColorOf(mesh->bind_pose, 3), 0x40FFFFFFu);
  // The skin info has to describe the same vertex layout as the mesh it blends, so it must follow
  // when the colour is added.
  EXPECT_EQ(mesh->pSkinInfo->GetFVF(), mesh->bind_pose->GetFVF());
  object->Update(0.0);
  object->UpdateSkinning(mesh);
  EXPECT_EQ(ColorOf(mesh->mesh(), 3), 0x40FFFFFFu);
  object->Release();
}

// A texture coordinate too large for a float reads as infinity; the triangle holding it draws
// with a defined result under every filter, and nothing outside it changes.
TEST_F(RenderTest, ATextureCoordinateReadAsInfinityDraws) {
  test_support::PngLayout layout;
  layout.width = layout.height = 4;
  std::vector<std::uint16_t> samples;
  // Three samples make one pixel. Red rises from 0 to 240 while blue falls from 255 to 15, so the
  // sixteen pixels all differ and reading a wrong one changes the picture.
  for (int i = 0; i < 16; ++i) samples.insert(samples.end(), {std::uint16_t(i * 16), 200, std::uint16_t(255 - i * 16)});
  test_support::WriteBytes(program() / "mesh" / "a.png", test_support::MakePng(layout, samples));
  const std::string wild = Fixture("wild_texture_pair.x");
  D3DObject* const object = Create(Model("wild.x", wild));
  ASSERT_EQ(result_, S_OK);
  // The twin differs only in the coordinate: 3.5e38 is above the largest float, about 3.4e38, and
  // becomes 0.5. Its picture is the reference for the ordinary triangle.
  D3DObject* const tame = Create(Model("tame.x", Replace(wild, "3.5e38;", "0.5;")));
  ASSERT_EQ(result_, S_OK);
  for (const DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
    SCOPED_TRACE(filter);
    const auto draw = [&](D3DObject* drawn) {
      BeginScene();
      device_->SetRenderState(D3DRS_LIGHTING, FALSE);
      for (const D3DSAMPLERSTATETYPE state : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
        device_->SetSamplerState(0, state, filter);
      EXPECT_EQ(drawn->Render(), S_OK);
      return EndScene();
    };
    const test_support::Picture wild_picture = draw(object);
    const test_support::Picture tame_picture = draw(tame);
    int changed_right = 0, drawn_right = 0;
    // Only the right half is compared, because the triangle on the left may differ between the two
    // models.
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = kWidth / 2; x < kWidth; ++x) {
        changed_right += wild_picture.pixels[y * kWidth + x] != tame_picture.pixels[y * kWidth + x];
        drawn_right += tame_picture.pixels[y * kWidth + x] != 0xFF202020u;
      }
    EXPECT_EQ(changed_right, 0);  // the ordinary triangle, right of the middle, as drawn before
    // Guards the comparison above, which two empty right halves would pass as well.
    EXPECT_GT(drawn_right, 100);
  }
  object->Release();
  tame->Release();
}

}  // namespace
