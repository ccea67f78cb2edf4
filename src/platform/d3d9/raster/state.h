// What one draw of the software rasteriser reads: the resolved fixed-function state, views of
// the target, depth buffer and textures, and the layout of the caller's vertices. The device
// fills these from its stored state; the rasteriser never owns any memory it draws into.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d9/d3d9_types.h"
#include "platform/d3d9/raster/constants.h"

namespace platform::d3d9::raster {

class TargetWork;

// How a colour target stores its pixels: 32-bit, or one of the 16-bit layouts, which a draw
// reaches through a 32-bit working copy of the rows it touches (packed_target.h).
enum class TargetFormat : std::uint8_t { k32, kR5G6B5, kX1R5G5B5, kA1R5G5B5, kA4R4G4B4 };

// A colour target, 0xAARRGGBB per pixel (format k32). Without alpha the stored alpha byte is
// kept at 0xFF and blending reads destination alpha as one. A 16-bit target's bits are its
// own memory; while it is drawn, bits and pitch view the working copy and work is set.
struct ColorTarget {
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0, pitch = 0;
  bool hasAlpha = false;
  TargetFormat format = TargetFormat::k32;
  TargetWork* work = nullptr;
};

// A depth/stencil buffer of 16- or 32-bit words: depth in the top depthBits bits, stencil in
// the low stencilBits bits (D16, D15S1, D24S8, D24X8, D24X4S4, D32 all fit).
struct DepthTarget {
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0, pitch = 0;
  int bytesPerPixel = 4, depthBits = 24, stencilBits = 8;
};

// One mip level of a texture: rows of texels in the view's layout.
struct TextureLevel {
  const std::uint8_t* bits = nullptr;
  int width = 0, height = 0, pitch = 0;  // pitch in bytes
};

// How texels are stored. The common layouts are read directly; any other format is read
// through the caller's function, which returns 0xAARRGGBB.
enum class TexelLayout { kArgb32, kXrgb32, kAlpha8, kLuminance8, kOther };
using TexelReader = std::uint32_t (*)(DWORD format, const std::uint8_t* texel);

struct TextureView {
  TextureLevel levels[kMaxLevels];
  int levelCount = 0;
  TexelLayout layout = TexelLayout::kArgb32;
  TexelReader reader = nullptr;  // for kOther
  DWORD format = 0;              // handed to reader
  int bytesPerTexel = 4;
};

struct Viewport {
  float x = 0, y = 0, width = 0, height = 0, minZ = 0, maxZ = 1;
};

struct Light {
  DWORD type = kDirectionalLight;
  D3DCOLORVALUE diffuse{}, specular{}, ambient{};
  D3DVECTOR position{}, direction{0, 0, 1};
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
};

struct Material {
  D3DCOLORVALUE diffuse{}, ambient{}, specular{}, emissive{};
  float power = 0;
};

struct StageState {
  DWORD colorOp = kDisable, colorArg1 = kArgTexture, colorArg2 = kArgCurrent, colorArg0 = kArgCurrent;
  DWORD alphaOp = kDisable, alphaArg1 = kArgTexture, alphaArg2 = kArgCurrent, alphaArg0 = kArgCurrent;
  DWORD resultArg = kArgCurrent, texCoordIndex = 0, constant = 0;
  DWORD transformFlags = 0;  // texture transform: kTransformCountMask, kTransformProjected
};

struct SamplerState {
  DWORD addressU = kWrap, addressV = kWrap, borderColor = 0;
  DWORD magFilter = kFilterPoint, minFilter = kFilterPoint, mipFilter = kFilterNone;
  float mipLodBias = 0;
  DWORD maxMipLevel = 0;
};

struct PipelineState {
  ColorTarget target;
  DepthTarget depth;  // bits null: no depth buffer
  Viewport viewport;
  D3DMATRIX world{}, view{}, projection{};

  // Rasterisation and output.
  DWORD cullMode = kCullCcw, shadeMode = kGouraud, fillMode = kFillSolid;
  bool zEnable = false, zWrite = true;
  DWORD zFunc = kLessEqual;
  float depthBias = 0, slopeScaleDepthBias = 0;
  bool alphaTest = false;
  DWORD alphaRef = 0, alphaFunc = kAlways;
  bool blend = false, separateAlpha = false;
  DWORD srcBlend = kOne, destBlend = kZero, blendOp = kOpAdd;
  DWORD srcBlendAlpha = kOne, destBlendAlpha = kZero, blendOpAlpha = kOpAdd;
  D3DCOLOR blendFactor = 0xFFFFFFFF;
  bool stencil = false;
  DWORD stencilFunc = kAlways, stencilRef = 0, stencilMask = 0xFFFFFFFF, stencilWriteMask = 0xFFFFFFFF;
  DWORD stencilFail = kKeep, stencilZFail = kKeep, stencilPass = kKeep;
  bool scissor = false;
  RECT scissorRect{};
  DWORD colorWriteMask = 0xF;

  // Fog.
  bool fog = false, rangeFog = false;
  D3DCOLOR fogColor = 0;
  DWORD fogTableMode = kFogNone, fogVertexMode = kFogNone;
  float fogStart = 0, fogEnd = 1, fogDensity = 1;

  // Vertex lighting.
  bool lighting = true, specularEnable = false, normalizeNormals = false, colorVertex = true, localViewer = true;
  D3DCOLOR ambient = 0;
  DWORD diffuseSource = kFromColor1, specularSource = kFromColor2, ambientSource = kFromMaterial,
        emissiveSource = kFromMaterial;
  Material material;
  Light lights[kMaxLights];
  int lightCount = 0;  // the enabled lights, in order

  float pointSize = 1;

  // Texturing. A stage's texture matrix transforms the coordinates it reads when its
  // transform flags are on.
  D3DCOLOR textureFactor = 0xFFFFFFFF;
  StageState stages[kMaxStages];
  SamplerState samplers[kMaxStages];
  const TextureView* textures[kMaxStages] = {};
  D3DMATRIX textureMatrices[kMaxStages]{};

  // User clip planes (a, b, c, d) in world space, bit i of the mask enabling plane i: points
  // with a x + b y + c z + d < 0 are clipped away. Pre-transformed vertices ignore them.
  DWORD clipPlaneEnable = 0;
  float clipPlanes[kMaxClipPlanes][4] = {};
};

// The stage whose texture transform applies to coordinate set `set`: the first enabled stage
// that reads the set with its transform flags on; -1 when there is none.
int TransformingStage(const PipelineState& state, int set);

// Where each element sits in one vertex; -1 marks an element the vertices do not carry.
struct VertexLayout {
  UINT stride = 0;
  int position = 0;
  bool pretransformed = false;  // x, y, z, rhw already in screen space
  int normal = -1, diffuse = -1, specular = -1, pointSize = -1;
  int texCoord[kMaxTexCoords] = {-1, -1};
  int texCoordSize[kMaxTexCoords] = {2, 2};  // floats per coordinate set, 1 to 4
};

// One draw call: primitives read from vertices (with optional 16- or 32-bit indices).
struct DrawCall {
  DWORD primitive = kTriangleList;
  UINT primitiveCount = 0;
  const std::uint8_t* vertices = nullptr;  // vertex firstVertex of the index space
  UINT firstVertex = 0, vertexCount = 0;   // the vertices that may be referenced
  const void* indices = nullptr;           // null: vertices in order from firstVertex
  bool indices32 = false;
  VertexLayout layout;
};

// Initialises the state with Direct3D 9's documented defaults for a device.
void SetDefaultState(PipelineState& state);

// Draws one call. Thread-safe for distinct targets; the work may be spread over the pool.
void Draw(const PipelineState& state, const DrawCall& call);

// Draws recorded now and carried out later, all at once: every band of rows walks every draw in
// the order recorded, so the pictures are those of drawing them one by one, while many small
// draws share the worker pool. A recorded draw keeps copies of its state, texture views,
// vertices and indices; the memory it draws into and samples must stay as it is until Run.
// Not thread-safe: its owner serialises Add and Run. Recorded draws are numbered from 1 over
// the queue's life; a number names a draw only until the queue runs.
// A clear recorded among the draws: in each band, in order with the draws around it, the
// pixels of `rects` (inclusive, inside the target and the depth buffer) take `color` (the
// target's own texel; a 16-bit one in the low half) and the bits of the depth buffer's 4-byte
// words under `depthMask` take those of `depthValue`.
struct ClearCall {
  ColorTarget target;  // no bits: the colour stays
  std::uint32_t color = 0;
  DepthTarget depth;  // no bits: depth and stencil stay
  std::uint32_t depthValue = 0, depthMask = 0;
  std::vector<std::array<int, 4>> rects;  // x0, y0, x1, y1
};

// A copy recorded among the draws: a rectangle of 32-bit texels scaled by point sampling into
// 16- or 32-bit ones. Destination pixel (left + x, top + y) takes source texel (columns[x],
// rows[y]) (`rows` never decreasing), converted by four tables, one per byte of the source
// texel, whose entries are ORed together (plain: the same format and one column after another,
// the bytes copied as they are). In each band, in order with the draws around it, the band that
// holds a destination row's source row writes that row (inPlace: every destination row from the
// source row of its own number, so each band writes its own rows, as the draws beside it do).
struct PointCopyTables {
  std::uint32_t byte[4][256];
};
struct PointCopyCall {
  const std::uint8_t* source = nullptr;
  int sourcePitch = 0;
  std::uint8_t* dest = nullptr;
  int destPitch = 0, destBytes = 4;  // 2 or 4
  int left = 0, top = 0;
  std::vector<int> columns, rows;
  const PointCopyTables* tables = nullptr;
  bool plain = false, inPlace = false;
};

// Writes the destination rows of `copy` whose source rows lie in [first, last].
void CopyPointRows(const PointCopyCall& copy, int first, int last);

class DrawQueue {
 public:
  DrawQueue();
  ~DrawQueue();
  DrawQueue(const DrawQueue&) = delete;
  DrawQueue& operator=(const DrawQueue&) = delete;

  // The recorded draw's number; 0 when the call draws nothing (not recorded).
  std::uint64_t Add(const PipelineState& state, const DrawCall& call);
  // Records a call under the state of recorded draw `like`, sharing its state and pixel set-up.
  // Its number, or 0 (nothing recorded) when `like` is no longer in the queue or only one of
  // the two has pre-transformed vertices; a call that draws nothing is dropped (`like`).
  std::uint64_t AddLike(std::uint64_t like, const DrawCall& call);
  // Adds a call to recorded draw `last` when it is the last one, under that draw's state: both
  // must draw triangles from vertices of one layout. They become one list of triangles. False
  // when they cannot. Into a 16-bit target only pre-transformed calls join, and only where no
  // pixel of the call can be one of the calls already joined.
  bool Extend(std::uint64_t last, const DrawCall& call);
  // Records a clear (after every draw recorded so far; no later draw joins those).
  void AddClear(const ClearCall& clear);
  // Records a point copy (after every draw recorded so far; no later draw joins those).
  void AddCopy(const PointCopyCall& copy);
  // Whether a recorded draw, clear or copy reads or writes the memory starting at `bits` (as its
  // target, depth buffer, a texture level, or a copy's source or destination).
  bool Uses(const std::uint8_t* bits) const;
  // Whether a recorded draw or copy reads it (as a texture level or a copy's source).
  bool Reads(const std::uint8_t* bits) const;
  // Ends a stage: what is recorded from here on may read what the draws, clears and copies
  // recorded before drew (a texture drawn into, then sampled); it runs after them, in the same
  // batch of the worker pool.
  void EndStage();
  // Carries out every recorded draw.
  void Run();
  // As Run, and hands rows [0, rows) to then(first, last) (each row once, a band at a time on
  // the thread that drew it) as soon as the draws are done with them: present copies the frame
  // while its rows are still in that thread's cache.
  void Run(int rows, const std::function<void(int, int)>& then);
  bool Empty() const;

 private:
  struct Impl;
  Impl* impl_;
};

// The number of threads drawing uses (1 = only the calling thread); 0 = all the cores.
void SetThreadCount(int count);
int ThreadCount();

}  // namespace platform::d3d9::raster
