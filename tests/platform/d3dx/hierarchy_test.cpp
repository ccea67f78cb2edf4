/*
 * Loads .x data from memory and checks the resulting frames, meshes, skins and user-data calls,
 * then checks that malformed or damaged data is handled without leaks. The fixture's Load frees
 * the previous tree and keeps the new one in root_, using one counting allocator for both;
 * teardown frees the last tree and then expects the counts of live frames and containers to be
 * zero. A leak therefore fails a test even if its own checks pass. The test of cut and mutated
 * files calls the loader directly with a local root, so that it can free and count after each
 * attempt.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/hierarchy_fixture.h"
#include "support/test_names.h"
#include "support/d3d9_device.h"
#include "support/d3dx9_expect.h"
#include "support/xfile_writer.h"

namespace {

using test_support::XFileBinaryWriter;
using xfile_test::CountingAllocator;
using xfile_test::ReadFixture;

// Records the data objects the loader hands to the user-data callbacks.
class RecordingUserData final : public ID3DXLoadUserData {
 public:
  // Top-level data belongs to no frame or mesh, so the owner is null and is recorded as a dash.
  HRESULT LoadTopLevelData(ID3DXFileData* data) override { return Record("top", nullptr, data); }
  HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* data) override {
    return Record("frame", frame->Name, data);
  }
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) override {
    return Record("mesh", container->Name, data);
  }
  // Entries have the form place:owner:name and stay in the order in which the loader made the
  // calls.
  std::vector<std::string> seen;

 private:
  HRESULT Record(const char* where, const char* owner, ID3DXFileData* data) {
    SIZE_T size = 0;
    // The name is fetched in two calls: the first, with a null buffer, only asks for the size, and
    // the second fills the string. The size counts the terminating null, so "Top" reports 4 and
    // the resize brings the string back to 3 characters.
    data->GetName(nullptr, &size);
    std::string name(size, '\0');
    data->GetName(name.data(), &size);
    name.resize(size - 1);
    seen.push_back(std::string(where) + ":" + (owner ? owner : "-") + ":" + name);
    return S_OK;
  }
};

class HierarchyTest : public D3DDeviceTest {
 protected:
  // The order matters: the tree goes first, so that the counts below show only leaks, and the base
  // class teardown comes last because the meshes were created with its device. The checks are
  // EXPECTs, so the remaining steps run even after a failure.
  void TearDown() override {
    if (root_) {
      EXPECT_EQ(D3DXFrameDestroy(root_, &allocator_), S_OK);
    }
    EXPECT_EQ(allocator_.frames, 0);
    EXPECT_EQ(allocator_.containers, 0);
    platform::test::ResetMeshControls();
    D3DDeviceTest::TearDown();
  }

  // Can be called repeatedly in one test. Pointers into the previous tree are dead afterwards, and
  // root_ is cleared before loading so that a failed load cannot leave teardown a tree that has
  // already been freed.
  HRESULT Load(const std::string& bytes, DWORD options = D3DXMESH_SYSTEMMEM, ID3DXLoadUserData* user = nullptr) {
    if (root_) D3DXFrameDestroy(root_, &allocator_);
    root_ = nullptr;
    return D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()), options, device_,
                                              &allocator_, user, &root_, nullptr);
  }

  CountingAllocator allocator_;
  D3DXFRAME* root_ = nullptr;
};

TEST_F(HierarchyTest, FramesKeepTheirNamesMatricesMeshesAndNesting) {
  ASSERT_EQ(Load(ReadFixture("two_frames.x")), S_OK);
  ASSERT_NE(root_, nullptr);
  EXPECT_STREQ(root_->Name, "Root");
  // Translations sit in the fourth row of a D3DX matrix, so _41 is the offset along x and _42,
  // checked for the child, the one along y.
  EXPECT_EQ(root_->TransformationMatrix._41, 2.0f);
  ASSERT_NE(root_->pMeshContainer, nullptr);
  EXPECT_STREQ(root_->pMeshContainer->Name, "RootTriangle");
  D3DXFRAME* const child = root_->pFrameFirstChild;
  ASSERT_NE(child, nullptr);
  EXPECT_STREQ(child->Name, "Child");
  EXPECT_EQ(child->TransformationMatrix._42, 1.0f);
  EXPECT_EQ(child->pFrameSibling, nullptr);
  EXPECT_EQ(D3DXFrameFind(root_, "Child"), child);
  // Frame names are matched with regard to case, unlike the template names in a later test.
  EXPECT_EQ(D3DXFrameFind(root_, "child"), nullptr);
  EXPECT_EQ(root_->pMeshContainer->NumMaterials, 0u);
}

TEST_F(HierarchyTest, QuadsAreFannedNormalsSplitVerticesAndFacesAreSortedByMaterial) {
  ASSERT_EQ(Load(ReadFixture("cube.x")), S_OK);
  D3DXMESHCONTAINER* const container = root_->pMeshContainer;
  ASSERT_NE(container, nullptr);
  ID3DXMesh* const mesh = container->MeshData.pMesh;
  // Six quads, each split into two triangles.
  EXPECT_EQ(mesh->GetNumFaces(), 12u);
  EXPECT_EQ(mesh->GetNumVertices(), 24u);  // three normals meet at each corner
  EXPECT_EQ(mesh->GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  D3DXATTRIBUTERANGE ranges[4];
  DWORD count = 0;
  ASSERT_EQ(mesh->GetAttributeTable(ranges, &count), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(ranges[0].AttribId, 0u);
  EXPECT_EQ(ranges[0].FaceStart, 0u);
  // After sorting, the faces of one material are contiguous, so a range can be drawn in one call:
  // faces 0 to 3, then 4 to 11, which together cover all 12.
  EXPECT_EQ(ranges[0].FaceCount, 4u);
  EXPECT_EQ(ranges[1].AttribId, 1u);
  EXPECT_EQ(ranges[1].FaceStart, 4u);
  EXPECT_EQ(ranges[1].FaceCount, 8u);
  ASSERT_EQ(container->NumMaterials, 2u);
  EXPECT_STREQ(container->pMaterials[0].pTextureFilename, "wall#stone.png");
  EXPECT_EQ(container->pMaterials[1].pTextureFilename, nullptr);
  EXPECT_EQ(container->pMaterials[1].MatD3D.Diffuse.r, 1.0f);
  // A closed surface: every edge has a neighbour, and neighbours name each other.
  for (DWORD face = 0; face < 12; ++face) {
    for (int edge = 0; edge < 3; ++edge) {
      // Adjacency holds three entries for each face, one for each edge. The corners were split by
      // their normals, so two sides of the cube share no vertex index, and neighbours have to be
      // found by position.
      const DWORD neighbour = container->pAdjacency[face * 3 + edge];
      // An open edge is marked with 0xFFFFFFFF, so this check must stop the test before the value
      // is used as an index.
      ASSERT_LT(neighbour, 12u);
      const DWORD* back = container->pAdjacency + neighbour * 3;
      EXPECT_TRUE(back[0] == face || back[1] == face || back[2] == face);
    }
  }
}

// Common exporters spell standard template names with other capitals (TextureFileName).
TEST_F(HierarchyTest, TemplateNamesAreMatchedWithoutRegardToCase) {
  std::string text = ReadFixture("cube.x");
  const std::size_t at = text.find("TextureFilename {");
  ASSERT_NE(at, std::string::npos);
  // Both spellings have 15 characters and differ in one letter, so the rest of the text keeps its
  // place.
  text.replace(at, 15, "TextureFileName");
  ASSERT_EQ(Load(text), S_OK);
  EXPECT_STREQ(root_->pMeshContainer->pMaterials[0].pTextureFilename, "wall#stone.png");
}

TEST_F(HierarchyTest, SkinWeightsBecomeBonesWithNamesOffsetsAndInfluences) {
  ASSERT_EQ(Load(ReadFixture("skinned_strip.x")), S_OK);
  const D3DXFRAME* strip_frame = root_;
  ASSERT_NE(strip_frame->pMeshContainer, nullptr);
  ID3DXSkinInfo* const skin = strip_frame->pMeshContainer->pSkinInfo;
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetNumBones(), 2u);
  EXPECT_STREQ(skin->GetBoneName(0), "Bone0");
  EXPECT_STREQ(skin->GetBoneName(1), "Bone1");
  EXPECT_EQ(skin->GetBoneOffsetMatrix(1)->_41, -2.0f);
  DWORD most = 0;
  // This is the largest number of bones that act on any single vertex, not the number of vertices
  // under a bone.
  skin->GetMaxVertexInfluences(&most);
  EXPECT_EQ(most, 2u);
  DWORD vertices[6];
  float weights[6];
  // The arrays hold six entries and the next call fills one for each influence, so the count has
  // to be confirmed first.
  ASSERT_EQ(skin->GetNumBoneInfluences(1), 6u);
  ASSERT_EQ(skin->GetBoneInfluence(1, vertices, weights), S_OK);
  EXPECT_EQ(vertices[0], 4u);
  EXPECT_EQ(weights[0], 0.5f);
  EXPECT_NE(D3DXFrameFind(root_, "Bone1"), nullptr);
}

TEST_F(HierarchyTest, TextBinaryAndDoubleFloatFilesLoadEqualHierarchies) {
  for (const char* fixture : {"cube.x", "two_frames.x", "skinned_strip.x"}) {
    const std::string text = ReadFixture(fixture);
    ASSERT_EQ(Load(text), S_OK) << fixture;
    // The description is kept as text because the next Load destroys the tree it was made from.
    // Comparing whole descriptions covers the vertices, indices, materials, adjacency and bones in
    // one step.
    const std::string expected = xfile_test::DescribeHierarchy(root_);
    ASSERT_EQ(Load(XFileBinaryWriter::FromText(text)), S_OK) << fixture;
    EXPECT_EQ(xfile_test::DescribeHierarchy(root_), expected) << fixture;
    // The second argument makes the writer store floating-point values as doubles; the loader has
    // to narrow them to the same floats.
    ASSERT_EQ(Load(XFileBinaryWriter::FromText(text, true)), S_OK) << fixture;
    EXPECT_EQ(xfile_test::DescribeHierarchy(root_), expected) << fixture;
  }
}

TEST_F(HierarchyTest, SeveralTopLevelObjectsHangFromAnUnnamedRoot) {
  const std::string text =
      "xof 0303txt 0032\nFrame A { }\nMesh Loose { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }\n";
  ASSERT_EQ(Load(text), S_OK);
  // Two objects at the top leave no single frame to act as the root, so the loader makes one
  // without a name. The loose mesh likewise gets an unnamed frame of its own, placed after A as
  // its sibling.
  EXPECT_EQ(root_->Name, nullptr);
  ASSERT_NE(root_->pFrameFirstChild, nullptr);
  EXPECT_STREQ(root_->pFrameFirstChild->Name, "A");
  const D3DXFRAME* const loose = root_->pFrameFirstChild->pFrameSibling;
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->Name, nullptr);
  ASSERT_NE(loose->pMeshContainer, nullptr);
  EXPECT_STREQ(loose->pMeshContainer->Name, "Loose");
}

TEST_F(HierarchyTest, DataTheLoaderDoesNotReadGoesToTheUserDataCallbacks) {
  const std::string text = std::string("xof 0303txt 0032\n") +
                           "template Note { <12345678-0000-0000-0000-000000000001> DWORD n; }\n"
                           "Note Top { 1; }\n"
                           "Frame F { Note InFrame { 2; }\n"
                           "  Mesh M { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; Note InMesh { 3; } } }\n";
  // The text defines its own template, which the loader has no use for, and puts one object of it
  // at each of the three levels that have a callback.
  RecordingUserData user;
  ASSERT_EQ(Load(text, D3DXMESH_SYSTEMMEM, &user), S_OK);
  EXPECT_EQ(user.seen, (std::vector<std::string>{"top:-:Top", "frame:F:InFrame", "mesh:M:InMesh"}));
}

TEST_F(HierarchyTest, AFailedLoadDestroysEverythingItBuilt) {
  // Set before the load so that a container allocation fails when part of the tree may already
  // exist.
  allocator_.fail_containers_after = 1;
  EXPECT_EQ(Load(ReadFixture("two_frames.x")), E_OUTOFMEMORY);
  EXPECT_EQ(root_, nullptr);
  // The counts are checked right after the load: root_ is null, so teardown has no tree to free
  // and the loader itself must have cleaned up.
  EXPECT_EQ(allocator_.frames, 0);
  EXPECT_EQ(allocator_.containers, 0);
}

TEST_F(HierarchyTest, LargeMeshesGetThirtyTwoBitIndices) {
  std::string text = "xof 0303txt 0032\nMesh Big {\n70000;\n";
  for (int i = 0; i < 70000; ++i) text += std::to_string(i) + ".0;0.0;0.0;,\n";
  // The newline after the last vertex becomes the semicolon that closes the vertex list.
  text.back() = ';';
  text += "\n1;\n3; 0, 1, 69999;;\n}\n";
  ASSERT_EQ(Load(text), S_OK);
  ID3DXMesh* const mesh = root_->pMeshContainer->MeshData.pMesh;
  EXPECT_NE(mesh->GetOptions() & D3DXMESH_32BIT, 0u);
  void* indices = nullptr;
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
  // 70000 vertices exceed what 16 bits can address. The face uses the last vertex on purpose: cut
  // to 16 bits, 69999 would read as 4463.
  EXPECT_EQ(static_cast<DWORD*>(indices)[2], 69999u);
  mesh->UnlockIndexBuffer();
}

struct BadMeshCase {
  std::string name;
  // Only the mesh object; the test puts the file header in front of it.
  std::string mesh;
};

// HierarchyTest already derives from the test base class, so the parameter comes in through the
// interface class and not through TestWithParam.
class HierarchyBadMeshTest : public HierarchyTest, public ::testing::WithParamInterface<BadMeshCase> {};

TEST_P(HierarchyBadMeshTest, IsRefusedAsInvalidData) {
  EXPECT_EQ(Load("xof 0303txt 0032\n" + GetParam().mesh), D3DXERR_INVALIDDATA);
}

// Each mesh breaks one rule between its parts: index 3 with vertices 0 to 2, a face with two
// corners, material 1 in a list of one, normals for two faces where the mesh has one, or a weight
// on vertex 7 of three. The last claims 4000000000 materials but lists none, so reserving room by
// that count would ask for a huge block. The names contain spaces, which TestName turns into valid
// test names.
INSTANTIATE_TEST_SUITE_P(
    Meshes, HierarchyBadMeshTest,
    ::testing::Values(
        BadMeshCase{"index beyond the vertices", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }"},
        BadMeshCase{"face of two corners", "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 2;0,1;; }"},
        BadMeshCase{"material index beyond the list",
                    "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; "
                    "MeshMaterialList { 1; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }"},
        BadMeshCase{"normals for other faces",
                    "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; "
                    "MeshNormals { 1; 0.0;0.0;1.0;; 2; 3;0,0,0;, 3;0,0,0;; } }"},
        BadMeshCase{"skin weight on a missing vertex",
                    "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; "
                    "SkinWeights { \"B\"; 1; 7; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; } }"},
        BadMeshCase{"far more materials than listed",
                    "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; "
                    "MeshMaterialList { 4000000000; 1; 0;; } }"}),
    [](const auto& info) { return test_support::TestName(info.param.name); });

// A damaged file fails cleanly: every cut of a small binary model and thousands of random
// byte changes load or fail without reading outside the bytes, and leave nothing behind.
TEST_F(HierarchyTest, CutAndMutatedBinaryFilesFailCleanly) {
  const std::string whole = XFileBinaryWriter::FromText(ReadFixture("skinned_strip.x"));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    // A separate copy of exactly the cut length puts any read past the end outside the allocation,
    // where a memory checker can notice it; within the whole string it would find valid bytes.
    const std::vector<char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    D3DXFRAME* root = nullptr;
    const HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(cut.empty() ? nullptr : cut.data(),
                                                          static_cast<DWORD>(cut.size()), D3DXMESH_SYSTEMMEM, device_,
                                                          &allocator_, nullptr, &root, nullptr);
    // Success is allowed, since a cut or changed file may still parse; the tree then has to be
    // freed before counting.
    if (SUCCEEDED(hr)) D3DXFrameDestroy(root, &allocator_);
    ASSERT_EQ(allocator_.frames, 0) << length;
  }
  // The fixed seed makes each run repeat the same damage, so the round number in a failure message
  // is enough to find the case again.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    std::vector<char> damaged(whole.begin(), whole.end());
    // One to four bytes change in each round. The same position may be drawn twice, or a byte may
    // get its old value back.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = static_cast<char>(random());
    D3DXFRAME* root = nullptr;
    const HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(damaged.data(), static_cast<DWORD>(damaged.size()),
                                                          D3DXMESH_SYSTEMMEM, device_, &allocator_, nullptr, &root,
                                                          nullptr);
    if (SUCCEEDED(hr)) D3DXFrameDestroy(root, &allocator_);
    // Stops at the first round that leaks, because the counts carry over and later rounds would
    // fail for the same reason.
    ASSERT_EQ(allocator_.frames, 0) << round;
    ASSERT_EQ(allocator_.containers, 0) << round;
  }
}

}  // namespace
