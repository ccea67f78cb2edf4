// The plain particle: a screen-aligned textured quad at a projected 3D point, sized in world
// units, that animates seven values (position, half size, anchor, angle, colour, alpha,
// texture rectangle) through channel functions over its life. Particles are held, advanced
// and drawn in batches by their layer's CVertexMgr; the subclasses in particle_kinds.h only
// change how the vertices are written and, for some, the update. Main thread only.
#pragma once
#include <cstdint>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "effect/channels/channels.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// What a particle is built from and what its channels start from.
struct BillboardDesc {
  D3DXVECTOR3 position;   // world point (screen pixels for an unprojected C2DPlane)
  D3DXVECTOR2 half_size;  // half width and half height in world units
  D3DXVECTOR2 anchor;     // where the position sits in the quad, -1 to 1; (0, 0) the centre
  float angle;            // radians
  D3DCOLOR color;         // alpha in the top byte
  float uv[4];            // left, top, right, bottom
};
static_assert(sizeof(BillboardDesc) == 52);

void InitBillboardDesc(BillboardDesc* out, const D3DXVECTOR3& position, const D3DXVECTOR2& half_size, D3DCOLOR color,
                       const float uv[4], float angle);

// Particle flag bits.
inline constexpr std::uint32_t ParticleHeld = 1;
inline constexpr std::uint32_t ParticleStarted = 2;
inline constexpr std::uint32_t ParticleOwnedElsewhere = 4;

// Bits of the active channels: a channel whose bit is set keeps the particle alive after its life.
inline constexpr std::uint32_t ChannelBitPosition = 1u << 1;
inline constexpr std::uint32_t ChannelBitHalfSize = 1u << 2;
inline constexpr std::uint32_t ChannelBitAnchor = 1u << 3;
inline constexpr std::uint32_t ChannelBitAngle = 1u << 4;
inline constexpr std::uint32_t ChannelBitColor = 1u << 5;
inline constexpr std::uint32_t ChannelBitAlpha = 1u << 6;
inline constexpr std::uint32_t ChannelBitTextureRect = 1u << 7;

// One animated value of `Width` floats: the function, its parameter and two parameter values.
template <int Width>
struct ParticleChannel {
  efEffect::ChannelFunction function = efEffect::ChannelNone;
  efEffect::ChannelParam param;
  float x1[Width] = {};
  float x2[Width] = {};
};

// The values a particle draws with.
struct ParticleValues {
  D3DXVECTOR3 position;
  D3DXVECTOR2 half_size;
  D3DXVECTOR2 anchor;
  float angle;
  D3DCOLOR color;
  float uv[4];
};

// A vertex of the screen-space kinds (format 0x1C4).
struct ParticleVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse;
  D3DCOLOR specular;
  float u, v;
};
static_assert(sizeof(ParticleVertex) == 32);
inline constexpr DWORD ParticleFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;
static_assert(ParticleFVF == 0x1C4);

class CBillboard {
 public:
  // The current values copy the description; the clock starts at 0 (a creator sets a
  // negative one for a delay).
  CBillboard(const BillboardDesc& desc, std::int32_t layer, double life);
  // Releases the texture.
  virtual ~CBillboard();
  CBillboard& operator=(const CBillboard&) = delete;

  // Runs the channels from the clock (dt is not used); false when the particle finished.
  virtual bool Update(double dt);
  // Draws this particle alone (a particle its owner draws rather than a manager).
  virtual bool Draw();
  // Appends 4 vertices (the format GetFVF gives) at `out`, or none; returns how many.
  virtual int BuildVertices(void* out);
  virtual DWORD GetFVF() const { return ParticleFVF; }
  virtual UINT GetVertexSize() const { return sizeof(ParticleVertex); }
  // The quad from the current values, not projected.
  virtual D3DFloatRect* GetScreenRect(D3DFloatRect* out) const;

  // A plain billboard with every field of this one (one more texture reference).
  CBillboard* CopyAsPlain() const;

  std::int32_t index = -1;  // slot in the manager's particle array
  std::int32_t layer;       // 0 to 15
  BillboardDesc start;
  double life;
  float start_alpha;
  std::uint32_t flags = 0;
  std::uint32_t group_mask;
  std::uint32_t draw_mask = 1;
  double clock = 0.0;  // negative: the start delay left
  double speed = 1.0;
  D3DTexture* texture = nullptr;
  std::uint8_t depth_test = 1;
  ParticleValues current;
  ParticleChannel<3> position_channel;
  ParticleChannel<2> half_size_channel;
  ParticleChannel<2> anchor_channel;
  ParticleChannel<1> angle_channel;
  ParticleChannel<4> color_channel;
  ParticleChannel<1> alpha_channel;
  ParticleChannel<4> texture_rect_channel;
  std::uint32_t active_channels = 0;

 protected:
  CBillboard(const CBillboard&) = default;
  // Runs the channels whose bits are in `which` (all seven while alive); returns the bits of
  // those that still animate.
  std::uint32_t RunChannels(std::uint32_t which, bool skip_idle_colors);
  // The current colour as drawn: premultiplied on the premultiplied layer.
  D3DCOLOR DrawColor() const;
  // The current texture rectangle scaled onto the used part of the texture.
  void ScaledTextureRect(float uv[4]) const;
  // Sets format and texture and draws `count` primitives of `type` from the vertices.
  bool DrawAlone(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices) const;
};

// The layer whose particles draw with premultiplied colours.
inline constexpr std::int32_t PremultipliedLayer = 6;
// Sets the texture of stage 0 (null when there is none); a failure is logged and drawing goes on.
void SetParticleTexture(IDirect3DDevice9* device, const D3DTexture* texture);
// Writes the four corners of a screen quad: top-left, top-right, bottom-left, bottom-right.
void WriteScreenQuad(ParticleVertex* out, float x, float y, float z, float rhw, const float offsets[4], float angle,
                     D3DCOLOR diffuse, D3DCOLOR specular, const float uv[4]);

}  // namespace tovrane
