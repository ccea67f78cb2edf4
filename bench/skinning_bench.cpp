// Skinning many characters per frame: 64 skinned containers of 2,000 vertices and 30 bones,
// skinned at once on the calling thread (batch depth 0) or queued to the worker pool and waited
// for; and the per-frame update of an object with 40 bones while two animation sets cross-fade.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/app_device.h"
#include "device/d3d/d3d_application.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "platform/kernel/strings.h"
#include "tlib/files/file_names.h"
#include "scratch_folder.h"

namespace {

constexpr int kContainers = 64;
constexpr DWORD kVertices = 2000;
constexpr DWORD kBones = 30;

// The Direct3D application on a small windowed device, for the whole program.
void StartDevice() {
  static const bool started = [] {
    test_support::OpenAppDevice({.width = 64, .height = 64, .depth = D3DFMT_UNKNOWN});
    return true;
  }();
  (void)started;
}

// One object holding one skinned container whose bones point at `bones`.
struct Character {
  tovrane::D3DObject* object = nullptr;
  tovrane::D3DMesh* container = nullptr;
};

Character MakeCharacter(std::vector<D3DXMATRIX>& bones) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  Character c;
  c.object = new tovrane::D3DObject();
  c.container = new tovrane::D3DMesh();
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  D3DXCreateMeshFVF(kVertices / 2, kVertices, D3DXMESH_SYSTEMMEM, fvf, device, &c.container->bind_pose);
  float* v = nullptr;
  c.container->bind_pose->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  for (DWORD i = 0; i < kVertices; ++i) {
    float* const vertex = v + i * 8;
    vertex[0] = static_cast<float>(i % 50);
    vertex[1] = static_cast<float>(i / 50);
    vertex[2] = 0.0f;
    vertex[5] = -1.0f;
  }
  c.container->bind_pose->UnlockVertexBuffer();
  c.container->bind_pose->CloneMeshFVF(D3DXMESH_SYSTEMMEM, fvf, device, &c.container->MeshData.pMesh);
  D3DXCreateSkinInfoFVF(kVertices, fvf, kBones, &c.container->pSkinInfo);
  // Each vertex follows two neighbouring bones half and half.
  for (DWORD b = 0; b < kBones; ++b) {
    std::vector<DWORD> vertices;
    std::vector<float> weights;
    for (DWORD i = 0; i < kVertices; ++i) {
      const DWORD first = i * kBones / kVertices;
      if (first == b || (first + 1) % kBones == b) {
        vertices.push_back(i);
        weights.push_back(0.5f);
      }
    }
    c.container->pSkinInfo->SetBoneInfluence(b, static_cast<DWORD>(vertices.size()), vertices.data(), weights.data());
  }
  for (D3DXMATRIX& bone : bones) c.container->bone_matrices.push_back(&bone);
  return c;
}

void SkinCharacters(benchmark::State& state, const bool through_pool) {
  StartDevice();
  std::vector<D3DXMATRIX> bones(kBones);
  for (DWORD b = 0; b < kBones; ++b) D3DXMatrixRotationZ(&bones[b], 0.01f * static_cast<float>(b));
  std::vector<Character> characters;
  for (int i = 0; i < kContainers; ++i) characters.push_back(MakeCharacter(bones));
  for (auto _ : state) {
    if (through_pool) tovrane::SkinningBatchDepth() = 1;
    for (Character& c : characters) c.object->UpdateSkinning(c.container);
    if (through_pool) {
      tovrane::SkinningBatchDepth() = 0;
      tovrane::D3DObject::WaitSkinning();
    }
  }
  state.counters["workers"] = static_cast<double>(tovrane::test::SkinningWorkerCount());
  tovrane::ShutdownSkinningPool();  // the workers wait on process-wide state: they end before the program
  for (Character& c : characters) {
    c.container->Release();
    c.object->Release();
  }
}

void BM_SkinAtOnce(benchmark::State& state) { SkinCharacters(state, false); }
// The argument is the physical core count the pool is sized from (0: this machine's).
void BM_SkinThroughPool(benchmark::State& state) {
  tovrane::test::SetSkinningCoreCount(static_cast<std::uint32_t>(state.range(0)));
  SkinCharacters(state, true);
  tovrane::test::SetSkinningCoreCount(0);
}

// A chain of 40 frames, a triangle, and two sets that turn every frame (one about z, one
// about x) over two seconds at 30 ticks a second.
std::string FortyBoneModel() {
  std::string text = "xof 0303txt 0032\n";
  for (int b = 0; b < 40; ++b) {
    text += "Frame B" + std::to_string(b) +
            " { FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,1.0,0.0,1.0;; }\n";
  }
  text += "Mesh Tip { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }\n";
  for (int b = 0; b < 40; ++b) text += "}\n";
  text += "AnimTicksPerSecond { 30; }\n";
  for (const char* axis : {"Z", "X"}) {
    text += std::string("AnimationSet Turn") + axis + " {\n";
    for (int b = 0; b < 40; ++b) {
      text += "Animation { {B" + std::to_string(b) + "} AnimationKey { 0; 3;\n";
      for (int k = 0; k < 3; ++k) {
        const double half = 0.2 * k;
        const std::string s = std::to_string(std::sin(half)), c = std::to_string(std::cos(half));
        text += std::to_string(k * 30) + "; 4; " + c + "," + (axis[0] == 'X' ? s : "0.0") + ",0.0," +
                (axis[0] == 'Z' ? s : "0.0") + (k < 2 ? ";;,\n" : ";;;\n");
      }
      text += "} AnimationKey { 2; 2; 0; 3; 0.0,1.0,0.0;;, 60; 3; 0.0,1.0,0.0;;; } }\n";
    }
    text += "}\n";
  }
  return text;
}

void BM_UpdateFortyBonesBlendingTwoTracks(benchmark::State& state) {
  StartDevice();
  const bench_scratch::OwnFolder folder("zerin-skinning-bench");
  const std::filesystem::path path = folder.path() / "forty_bones.x";
  std::ofstream(path, std::ios::binary) << FortyBoneModel();
  tovrane::D3DObject* object = nullptr;
  if (FAILED(tovrane::D3DObject::Create(&object, platform::Utf8ToUtf16(path.string()).c_str(), D3DXMESH_SYSTEMMEM))) {
    state.SkipWithError("the model did not load");
    return;
  }
  object->SetAnimation(0, 0.0);
  object->SetAnimation(1, 0.5);
  // Both tracks play at half weight for as long as the benchmark runs.
  for (UINT track = 0; track < 2; ++track) {
    object->controller->UnkeyAllTrackEvents(track);
    object->controller->SetTrackEnable(track, TRUE);
    object->controller->SetTrackSpeed(track, 1.0f);
    object->controller->SetTrackWeight(track, 0.5f);
  }
  for (auto _ : state) {
    object->flags |= tovrane::D3DObjectWorldChanged;
    object->Update(1.0 / 60.0);
  }
  object->Release();
}

}  // namespace

BENCHMARK(BM_SkinAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinThroughPool)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpdateFortyBonesBlendingTwoTracks)->Unit(benchmark::kMicrosecond);
