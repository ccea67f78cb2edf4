// Loading a large model from memory as a 3D object does it (the material-name pass, then the
// hierarchy with the object's allocator): a grid of 224 x 224 quads (100,352 triangles,
// 50,625 vertices with normals and texture coordinates, two materials) skinned to two bones,
// once in the binary form and once in the text form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "device/objects/allocate_hierarchy.h"
#include "bench_device.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "support/xfile_writer.h"

namespace {

// A side of 225 vertices gives 225 x 225 = 50,625 in all, below 65,536, so a 16-bit index can
// reach every one of them.
constexpr int kQuads = 224;
constexpr int kSide = kQuads + 1;

// Output longer than 31 characters would be cut off, not overrun the buffer; the values written
// here, such as 2.2400, are far shorter.
std::string Number(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

// Every count is written before its list and must equal the number of entries that follow. The
// skin weights name their bones by string, so Bone0 and Bone1 must match the frames opened here.
std::string GridModel() {
  std::string text = "xof 0303txt 0032\nFrame Root {\n Frame Bone0 { Frame Bone1 { } }\n Mesh Grid {\n";
  text += std::to_string(kSide * kSide) + ";\n";
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      text += Number("%.4f", x * 0.01) + ";" + Number("%.4f", y * 0.01) + ";0.0000;,\n";
  // Each entry ends in a comma and a newline, so the character at size() - 2 is the last comma;
  // turning it into a semicolon closes the list. The later lists are closed the same way, which
  // fails if an entry ends differently.
  text[text.size() - 2] = ';';
  text += std::to_string(kQuads * kQuads) + ";\n";
  for (int y = 0; y < kQuads; ++y)
    for (int x = 0; x < kQuads; ++x) {
      // Vertices are numbered row by row, and the four corners go round the quad: for x = 0, y = 1
      // they are 225, 450, 451, 226.
      const int a = y * kSide + x;
      text += "4;" + std::to_string(a) + "," + std::to_string(a + kSide) + "," + std::to_string(a + kSide + 1) + "," +
              std::to_string(a + 1) + ";,\n";
    }
  text[text.size() - 2] = ';';
  text += "MeshMaterialList { 2; " + std::to_string(kQuads * kQuads) + ";\n";
  // Materials alternate from face to face, 25,088 faces each, so neighbours in the face list never
  // share one.
  for (int q = 0; q < kQuads * kQuads; ++q) text += q % 2 ? "1,\n" : "0,\n";
  text[text.size() - 2] = ';';
  text += ";\n Material Red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
          " Material Blue { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n";
  text += "MeshNormals { 1; 0.0;0.0;-1.0;; " + std::to_string(kQuads * kQuads) + ";\n";
  for (int q = 0; q < kQuads * kQuads; ++q) text += "4;0,0,0,0;,\n";
  text[text.size() - 2] = ';';
  text += "}\nMeshTextureCoords { " + std::to_string(kSide * kSide) + ";\n";
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) text += Number("%.4f", x / double(kQuads)) + ";" + Number("%.4f", y / double(kQuads)) + ";,\n";
  text[text.size() - 2] = ';';
  text += "}\nXSkinMeshHeader { 2; 2; 2; }\n";
  for (int bone = 0; bone < 2; ++bone) {
    text += "SkinWeights { \"Bone" + std::to_string(bone) + "\"; " + std::to_string(kSide * kSide) + ";\n";
    // Both bones list every vertex with weight 0.5, so each vertex has two influences that add up
    // to 1, as the header's limit of two per vertex allows.
    for (int v = 0; v < kSide * kSide; ++v) text += std::to_string(v) + (v + 1 < kSide * kSide ? ",\n" : ";\n");
    for (int v = 0; v < kSide * kSide; ++v) text += (v + 1 < kSide * kSide ? "0.5,\n" : "0.5;\n");
    text += "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }\n";
  }
  return text + "}\n}\n";
}

void LoadModel(benchmark::State& state, const std::string& bytes) {
  IDirect3D9Ex* direct3d = nullptr;
  IDirect3DDevice9Ex* const device = MakeBenchDevice(&direct3d);
  for (auto _ : state) {
    tovrane::AllocateHierarchy allocator(nullptr);
    allocator.LoadMaterialNames(bytes.data(), bytes.size());
    tovrane::D3DObjLoadUserData user_data(nullptr);
    // Starts as null, so a load that fails before making a frame leaves nothing to destroy. The
    // frames are destroyed through the allocator that made them, while it is still alive, and that
    // teardown is part of the measured time.
    D3DXFRAME* root = nullptr;
    const HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(bytes.data(), static_cast<DWORD>(bytes.size()),
                                                          D3DXMESH_SYSTEMMEM, device, &allocator, &user_data, &root,
                                                          nullptr);
    if (FAILED(hr)) state.SkipWithError("the model did not load");
    if (root) D3DXFrameDestroy(root, &allocator);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  device->Release();
  direct3d->Release();
}

void BM_LoadBinaryModel(benchmark::State& state) {
  // Static, so the model is built and converted once, although the library may call this function
  // several times while it settles on an iteration count.
  static const std::string bytes = test_support::XFileBinaryWriter::FromText(GridModel());
  LoadModel(state, bytes);
}

void BM_LoadTextModel(benchmark::State& state) {
  static const std::string bytes = GridModel();
  LoadModel(state, bytes);
}

}  // namespace

BENCHMARK(BM_LoadBinaryModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextModel)->Unit(benchmark::kMillisecond);
