/*
 * Checks what D3DObject::Create builds from a model file: materials and their names, textures,
 * mesh pools, skin, base matrix, and the failures it reports. A test gets its model text from a
 * fixture, often edited with Replace, or from the one-triangle builder Plate, stores it through
 * Model and passes the resulting path to Create. The HRESULT of that call is left in result_,
 * which is checked before the returned object is used. A loaded object carries one reference that
 * the test gives back with Release, and the global object and container lists show whether
 * anything stayed behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "device/d3d/texture.h"
#include "device/objects/object_fixture.h"
#include "support/d3dx9_expect.h"
#include "support/test_names.h"
#include "support/xfile_writer.h"

namespace {

using object_test::Fixture;
using object_test::ObjectTest;
using object_test::Replace;
using tovrane::D3DMesh;
using tovrane::D3DObject;

// The model text carries this declaration itself, ahead of the mesh, so that the parser knows the
// layout when it meets a record of this type. The count stands before the names because it gives
// the length of the array.
const char kMaterialNameTemplate[] =
    "template MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD nMaterials;\n"
    " array STRING names[nMaterials];\n}\n";

// One triangle with the materials given (text of Material objects) and a material list.
std::string Plate(const std::string& materials, int count, const std::string& extra = "") {
  // The count goes into the material list as written and is not derived from the Material objects,
  // so a caller can make the two disagree. The single face uses material 0. Text in extra lands
  // inside the mesh, after the material list, which is where a record belonging to the mesh has to
  // be.
  return std::string("xof 0303txt 0032\n") + kMaterialNameTemplate +
         "Mesh Plate {\n 3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;;\n 1; 3; 0,1,2;;\n"
         " MeshMaterialList { " + std::to_string(count) + "; 1; 0;;\n" + materials + " }\n" + extra + "}\n";
}

// An empty name gives an anonymous Material object. An empty texture leaves the whole
// TextureFilename object out, which is a different input from one holding an empty string.
std::string Material(const std::string& name, const std::string& texture = "") {
  std::string text = " Material " + name + " { 0.5;0.25;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;";
  if (!texture.empty()) text += " TextureFilename { \"" + texture + "\"; }";
  return text + " }\n";
}

// std::nullopt means that the material has no name at all, which the tests keep apart from an
// empty name. The index is not checked here, so it has to be below the number of materials.
std::optional<std::string> NameOf(const D3DMesh* mesh, std::size_t material) { return mesh->material_names[material]; }

TEST_F(ObjectTest, ANewObjectIsListedAlignedWithFlagsSixAndOneReference) {
  D3DObject* const object = Create(Model("cube.x", Fixture("cube.x")));
  ASSERT_EQ(result_, S_OK);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object) % 16, 0u);
  EXPECT_EQ(object->flags, 6u);
  EXPECT_EQ(object->reference_count, 1u);
  // The name keeps the case of the file name, while the key holds the same text in upper case.
  EXPECT_EQ(object->name, u"cube.x");
  EXPECT_EQ(object->key, u"CUBE.X");
  EXPECT_EQ(tovrane::ObjectList().size(), 1u);
  EXPECT_EQ(tovrane::ContainerList().size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(object->root) % 16, 0u);
  // Release returns the references that are left, so 0 means the object is gone and the pointer
  // must not be used again. The checks after it show that destruction takes the object and its
  // container off the global lists.
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(tovrane::ObjectList().empty());
  EXPECT_TRUE(tovrane::ContainerList().empty());
}

TEST_F(ObjectTest, MaterialsGetTexturesAndNamesWithAmbientEqualToDiffuse) {
  // The picture has to exist before Create runs, because the textures are loaded together with the
  // model.
  Picture("wall.bmp");
  // Swapping the extension makes the fixture refer to the picture just written: without its hash
  // part, wall#stone.bmp becomes wall.bmp, and stone is left as the material's name.
  D3DObject* const object = Create(Model("cube.x", Replace(Fixture("cube.x"), "wall#stone.png", "wall#stone.bmp")));
  ASSERT_EQ(result_, S_OK);
  D3DMesh* const mesh = FirstContainer(object);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->NumMaterials, 2u);
  ASSERT_NE(mesh->textures[0], nullptr);
  EXPECT_EQ(std::u16string(mesh->textures[0]->display_name), u"wall.bmp");
  EXPECT_EQ(NameOf(mesh, 0), "stone");
  EXPECT_EQ(mesh->textures[1], nullptr);
  EXPECT_EQ(NameOf(mesh, 1), "Red");
  // The loaded container holds its texture in textures, so the file name pointer is null even for
  // material 0, which did name a texture.
  EXPECT_EQ(mesh->pMaterials[0].pTextureFilename, nullptr);
  // A Material object in a .x file has diffuse, specular and emissive colours but no ambient one,
  // so the load has to fill it in. For the red material that gives 1 in red and 0 in green.
  EXPECT_EQ(mesh->pMaterials[1].MatD3D.Ambient.r, 1.0f);
  EXPECT_EQ(mesh->pMaterials[1].MatD3D.Ambient.g, 0.0f);
  object->Release();
}

// Texture, material name and flags are expected separately because one texture name can yield some
// of them without the others: "#stone" gives a name but no texture.
struct TextureNameCase {
  std::string texture_name;
  std::string loaded;  // the texture's file name, empty for none
  std::optional<std::string> material_name;
  std::uint8_t flags;
};

// The parameter interface is mixed in beside ObjectTest, since these tests need its device and
// file helpers as well as a parameter.
class TextureNameTest : public ObjectTest, public ::testing::WithParamInterface<TextureNameCase> {};

TEST_P(TextureNameTest, NamesTheTextureAndTheMaterial) {
  const TextureNameCase& c = GetParam();
  // The three pictures are there in each case, so a null texture for "#stone" comes from the name
  // and not from an absent file.
  for (const char* file : {"wall.bmp", "plain.bmp", "@glow.bmp"}) Picture(file);
  // The Material object stays unnamed, because a name of its own would win over the part after the
  // hash and hide it.
  D3DObject* const object = Create(Model("plate.x", Plate(Material("", c.texture_name), 1)));
  ASSERT_EQ(result_, S_OK);
  D3DMesh* const mesh = FirstContainer(object);
  if (c.loaded.empty()) {
    EXPECT_EQ(mesh->textures[0], nullptr);
  } else {
    ASSERT_NE(mesh->textures[0], nullptr);
    EXPECT_EQ(platform::Utf16ToUtf8(mesh->textures[0]->display_name), c.loaded);
  }
  EXPECT_EQ(NameOf(mesh, 0), c.material_name);
  EXPECT_EQ(mesh->material_flags[0], c.flags);
  object->Release();
}

// The part from the hash up to the extension is cut out and becomes the material's name. With
// nothing before the hash there is no file to load. A directory is dropped from the display name,
// and a leading @ stays in it and sets flag 1. A picture that can't be found leaves the texture
// null, but the model still loads.
INSTANTIATE_TEST_SUITE_P(
    Names, TextureNameTest,
    ::testing::Values(TextureNameCase{"wall#stone.bmp", "wall.bmp", "stone", 0},
                      TextureNameCase{"#stone", "", "stone", 0},
                      TextureNameCase{"textures\\plain.bmp", "plain.bmp", std::nullopt, 0},
                      TextureNameCase{"@glow.bmp", "@glow.bmp", std::nullopt, 1},
                      TextureNameCase{"missing.bmp", "", std::nullopt, 0}),
    [](const auto& info) { return test_support::TestName(info.param.texture_name); });

// The names of the Material objects count as a group only when there are as many of them as
// materials. Here it is one against two, so "Named" is ignored, material 0 keeps the name from its
// hash suffix and material 1 stays without one.
TEST_F(ObjectTest, MaterialNamesOfAGroupWithAnotherCountChangeNothing) {
  // Two materials in the list, one Material object: the group has one name.
  D3DObject* const object = Create(Model("plate.x", Plate(Material("Named", "#fromhash"), 2)));
  ASSERT_EQ(result_, S_OK);
  D3DMesh* const mesh = FirstContainer(object);
  ASSERT_EQ(mesh->NumMaterials, 2u);
  EXPECT_EQ(NameOf(mesh, 0), "fromhash");
  EXPECT_EQ(NameOf(mesh, 1), std::nullopt);
  object->Release();
}

// The model differs from the one above in its count alone. With one name for one material the
// group applies, and "Named" replaces "fromhash".
TEST_F(ObjectTest, MaterialObjectNamesOutrankTheHashSuffix) {
  D3DObject* const object = Create(Model("plate.x", Plate(Material("Named", "#fromhash"), 1)));
  ASSERT_EQ(result_, S_OK);
  EXPECT_EQ(NameOf(FirstContainer(object), 0), "Named");
  object->Release();
}

// The record is raw text put into the mesh, and first and second are the names expected for its
// two materials.
struct MeshMaterialNameCase {
  std::string name;
  std::string record;
  std::optional<std::string> first, second;
};

class MeshMaterialNameTest : public ObjectTest, public ::testing::WithParamInterface<MeshMaterialNameCase> {};

TEST_P(MeshMaterialNameTest, NamesTheFirstMaterialsAsFarAsItGoes) {
  const MeshMaterialNameCase& c = GetParam();
  // Material A also carries a hash suffix, so up to three sources compete for the first name: the
  // record beats the Material object, which beats the suffix.
  const std::string text = Plate(Material("A", "#hash") + Material("B"), 2, c.record);
  D3DObject* const object = Create(Model("plate.x", text));
  ASSERT_EQ(result_, S_OK);
  D3DMesh* const mesh = FirstContainer(object);
  EXPECT_EQ(NameOf(mesh, 0), c.first);
  EXPECT_EQ(NameOf(mesh, 1), c.second);
  object->Release();
}

// Unlike the group of Material names, this record needs no matching count. Three names for two
// materials give x and y and drop z; one name gives x, and the second material keeps B from its
// own object.
INSTANTIATE_TEST_SUITE_P(
    Records, MeshMaterialNameTest,
    ::testing::Values(
        MeshMaterialNameCase{"none", "", "A", "B"},
        MeshMaterialNameCase{"more names than materials", "MeshMaterialName { 3; \"x\", \"y\", \"z\"; }", "x", "y"},
        MeshMaterialNameCase{"fewer names", "MeshMaterialName { 1; \"x\"; }", "x", "B"}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

// Loads each fixture as text and again after conversion to the binary format, then walks the two
// frame trees in step and compares them pair by pair.
TEST_F(ObjectTest, TextAndBinaryModelsLoadEqualObjects) {
  for (const char* fixture : {"cube.x", "two_frames.x", "skinned_strip.x"}) {
    const std::string text = Fixture(fixture);
    D3DObject* const from_text = Create(Model("text.x", text));
    ASSERT_EQ(result_, S_OK) << fixture;
    D3DObject* const from_binary = Create(Model("binary.x", test_support::XFileBinaryWriter::FromText(text)));
    ASSERT_EQ(result_, S_OK) << fixture;
    D3DXFRAME* a = from_text->root;
    D3DXFRAME* b = from_binary->root;
    // A stack of pairs takes the place of recursion. Null pointers are pushed too, so that a
    // branch present in one tree and absent in the other is noticed.
    std::vector<std::pair<D3DXFRAME*, D3DXFRAME*>> pending{{a, b}};
    while (!pending.empty()) {
      auto [x, y] = pending.back();
      pending.pop_back();
      // This has to come before any dereference: once both are known to be null or non-null
      // together, testing x alone is enough.
      ASSERT_EQ(x == nullptr, y == nullptr);
      if (!x) continue;
      // A frame without a name has a null pointer, which std::string can't take, so it is compared
      // as an empty name.
      EXPECT_EQ(std::string(x->Name ? x->Name : ""), std::string(y->Name ? y->Name : ""));
      // The tolerance is 0 because both forms have to give exactly the same numbers.
      EXPECT_TRUE(test_support::Near(x->TransformationMatrix, y->TransformationMatrix, 0.0f));
      ASSERT_EQ(x->pMeshContainer == nullptr, y->pMeshContainer == nullptr);
      if (x->pMeshContainer) {
        auto* mx = static_cast<D3DMesh*>(x->pMeshContainer);
        auto* my = static_cast<D3DMesh*>(y->pMeshContainer);
        EXPECT_EQ(mx->material_names, my->material_names);
        EXPECT_EQ(mx->mesh()->GetNumVertices(), my->mesh()->GetNumVertices());
        EXPECT_EQ(mx->attribute_table.size(), my->attribute_table.size());
      }
      // The child is pushed after the sibling and so is popped first, which finishes a subtree
      // before its siblings are visited.
      pending.push_back({x->pFrameSibling, y->pFrameSibling});
      pending.push_back({x->pFrameFirstChild, y->pFrameFirstChild});
    }
    from_text->Release();
    from_binary->Release();
  }
}

// Vertex and index buffers have separate expectations, since one option can move just one of them
// to another pool.
struct PoolCase {
  std::string name;
  DWORD options;
  D3DPOOL vertices;
  D3DPOOL indices;
};

class ManagedPoolTest : public ObjectTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(ManagedPoolTest, ARequestForTheManagedPoolLoadsWhereTheDeviceCanHoldIt) {
  D3DObject* const object = Create(Model("cube.x", Fixture("cube.x")), GetParam().options);
  ASSERT_EQ(result_, S_OK);
  ID3DXMesh* const mesh = FirstContainer(object)->mesh();
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  // Both getters add a reference to the buffer they return, which is why the buffers are released
  // below, before the object.
  mesh->GetVertexBuffer(&vertices);
  mesh->GetIndexBuffer(&indices);
  D3DVERTEXBUFFER_DESC vertex_desc{};
  D3DINDEXBUFFER_DESC index_desc{};
  vertices->GetDesc(&vertex_desc);
  indices->GetDesc(&index_desc);
  EXPECT_EQ(vertex_desc.Pool, GetParam().vertices);
  EXPECT_EQ(index_desc.Pool, GetParam().indices);
  vertices->Release();
  indices->Release();
  object->Release();
}

// No case ends in D3DPOOL_MANAGED. A plain managed request goes to system memory and a write-only
// one to the default pool. With dynamic vertices just the vertex buffer moves to the default pool,
// while the indices stay in system memory.
INSTANTIATE_TEST_SUITE_P(
    Options, ManagedPoolTest,
    ::testing::Values(PoolCase{"managed", D3DXMESH_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SYSTEMMEM},
                      PoolCase{"managed write only", D3DXMESH_MANAGED | D3DXMESH_WRITEONLY, D3DPOOL_DEFAULT,
                               D3DPOOL_DEFAULT},
                      PoolCase{"managed dynamic vertices", D3DXMESH_MANAGED | D3DXMESH_VB_DYNAMIC, D3DPOOL_DEFAULT,
                               D3DPOOL_SYSTEMMEM},
                      PoolCase{"default", 0, D3DPOOL_DEFAULT, D3DPOOL_DEFAULT}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

// The attempts are the options of the successive mesh loads, in order, so their number also tells
// whether there was a retry.
struct RetryCase {
  std::string name;
  DWORD options;
  bool video_memory_exhausted;
  HRESULT forced;  // every mesh creation fails with this when set
  std::vector<DWORD> attempts;
  HRESULT result;
};

class OutOfMemoryRetryTest : public ObjectTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(OutOfMemoryRetryTest, RetriesOnceInSystemMemory) {
  const RetryCase& c = GetParam();
  const std::u16string path = Model("cube.x", Fixture("cube.x"));
  // Both switches have to be set before Create, whose first attempt is already meant to meet the
  // failure.
  platform::test::SetVideoMemoryExhausted(c.video_memory_exhausted);
  platform::test::SetMeshCreationFailure(c.forced);
  D3DObject* const object = Create(path, c.options);
  EXPECT_EQ(result_, c.result);
  EXPECT_EQ(platform::test::MeshHierarchyLoadOptions(), c.attempts);
  if (object) object->Release();
}

// 0x110 is D3DXMESH_SYSTEMMEM, made of 0x10 for the vertex buffer and 0x100 for the index buffer.
// An out-of-memory failure is retried with both bits set, so 0x10 becomes 0x110. If both were set
// already, a retry would change nothing and there is none; other errors are returned after the
// first attempt.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutOfMemoryRetryTest,
    ::testing::Values(
        RetryCase{"default pool without video memory", 0, true, S_OK, {0, 0x110}, S_OK},
        RetryCase{"index buffer in video memory", D3DXMESH_VB_SYSTEMMEM, true, S_OK, {0x10, 0x110}, S_OK},
        RetryCase{"vertex buffer in video memory", D3DXMESH_IB_SYSTEMMEM, true, S_OK, {0x100, 0x110}, S_OK},
        RetryCase{"out of memory twice", 0, false, E_OUTOFMEMORY, {0, 0x110}, E_OUTOFMEMORY},
        RetryCase{"both already in system memory", D3DXMESH_SYSTEMMEM, false, E_OUTOFMEMORY, {0x110}, E_OUTOFMEMORY},
        RetryCase{"another failure", 0, false, D3DERR_INVALIDCALL, {0}, D3DERR_INVALIDCALL}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

TEST_F(ObjectTest, AFailedCreationLogsTheResultAndThePathAndGivesNothing) {
  const std::u16string path = platform::Utf8ToUtf16((program() / "mesh" / "absent.x").string());
  EXPECT_EQ(Create(path), nullptr);
  EXPECT_EQ(result_, E_FAIL);
  EXPECT_TRUE(Logged(u": E_FAIL \"" + path + u"\""));
  // The pointer starts with a value that is not null, so finding null afterwards proves that the
  // failed call wrote to it.
  tovrane::D3DObject* object = reinterpret_cast<tovrane::D3DObject*>(1);
  EXPECT_EQ(D3DObject::Create(&object, nullptr, 0), E_FAIL);
  EXPECT_EQ(object, nullptr);
  EXPECT_TRUE(Logged(u": E_FAIL \"(NILL)\""));
  EXPECT_TRUE(tovrane::ObjectList().empty());
}

// A skinned container has two meshes with equally many vertices: bind_pose holds the unbent shape,
// and mesh() is the clone that receives the skinned result and is drawn.
TEST_F(ObjectTest, SkinnedContainersDrawACloneAndPointTheirBonesAtTheFrames) {
  D3DObject* const object = Create(Model("strip.x", Fixture("skinned_strip.x")));
  ASSERT_EQ(result_, S_OK);
  D3DMesh* const mesh = FirstContainer(object);
  ASSERT_TRUE(mesh->skinned());
  ASSERT_NE(mesh->bind_pose, nullptr);
  EXPECT_NE(mesh->bind_pose, mesh->mesh());
  EXPECT_EQ(mesh->mesh()->GetNumVertices(), mesh->bind_pose->GetNumVertices());
  EXPECT_EQ(mesh->attribute_table.size(), 2u);
  ASSERT_EQ(mesh->bone_matrices.size(), 2u);
  auto* const bone1 = static_cast<tovrane::D3DObjectFrame*>(D3DXFrameFind(object->root, "Bone1"));
  // The container holds the address of the frame's combined matrix, not a copy, so a later change
  // to the frame reaches the skin without binding again.
  EXPECT_EQ(mesh->bone_matrices[1], &bone1->combined);
  object->Release();
}

TEST_F(ObjectTest, ABoneWithoutItsFrameFailsTheLoad) {
  // The quoted name is the one in the skin weights, as a frame's own name has no quotes in a .x
  // file. The skin therefore asks for a frame Bone9 that doesn't exist.
  EXPECT_EQ(Create(Model("strip.x", Replace(Fixture("skinned_strip.x"), "\"Bone1\"", "\"Bone9\""))), nullptr);
  EXPECT_EQ(result_, E_FAIL);
}

const char kRecordTemplates[] =
    "template ObjectTransform {\n <DC2BED6E-02A4-41C5-98E9-A38269DE0459>\n"
    " FLOAT sx; FLOAT sy; FLOAT sz; FLOAT rx; FLOAT ry; FLOAT rz; FLOAT tx; FLOAT ty; FLOAT tz;\n}\n"
    "template AnimationEvents {\n <46787183-A277-4CCB-B4FB-FA4ECA5676F6>\n"
    " STRING animationSet; DWORD playbackType; DWORD nEvents; array DWORD events[nEvents][3];\n}\n";

// The templates go first, then the records that use them, then the text that was matched, so the
// root frame itself is kept.
std::string WithRecords(const std::string& records) {
  return Replace(Fixture("two_frames.x"), "\nFrame Root", std::string("\n") + kRecordTemplates + records + "\nFrame Root");
}

// Angles are in degrees and vectors are rows. The x axis, scaled by 1, turns to (0, 0, -1), and
// the z axis, scaled by 3, to (3, 0, 0). The move comes last and is not scaled, so the bottom row
// reads 4, 5, 6. The small tolerance absorbs the rounding of the quarter turn.
TEST_F(ObjectTest, TheTransformRecordSetsTheBaseMatrix) {
  D3DObject* const object =
      Create(Model("moved.x", WithRecords("ObjectTransform { 1.0; 2.0; 3.0; 0.0; 90.0; 0.0; 4.0; 5.0; 6.0; }")));
  ASSERT_EQ(result_, S_OK);
  // Scaling (1, 2, 3), a quarter turn about y, then the move: worked out by hand.
  const D3DXMATRIX expected(0, 0, -1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 4, 5, 6, 1);
  EXPECT_TRUE(test_support::Near(object->base_matrix, expected, 1e-6f));
  object->Release();
}

}  // namespace
