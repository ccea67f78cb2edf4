// Vertex transform, lighting and vertex fog, following the documented fixed-function formulas:
// lighting in view space, colours taken from the material or the vertex per colour source.
#include "platform/d3d9/raster/vertex_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d9::raster {
namespace {

// Vectors are rows here, so the product applies a first and b second. Each entry is written while
// both inputs are still being read, so out must not be a or b.
void Multiply(const float a[4][4], const float b[4][4], float out[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

// The inverse transpose of the upper 3x3, for row-vector normals; a singular matrix keeps its
// own 3x3 so that normals stay finite.
void NormalMatrix(const float m[4][4], float out[3][3]) {
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  // The limit is on the volume scale: a uniform scale of 0.001 has a determinant of 1e-9 and is
  // still inverted, while a matrix flattened to a plane is not divided by zero.
  if (std::fabs(det) < 1e-20f) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[i][j] = m[i][j];
    return;
  }
  const float inv = 1.0f / det;
  // Cofactor matrix divided by the determinant is the inverse transpose.
  out[0][0] = c00 * inv;
  out[0][1] = c01 * inv;
  out[0][2] = c02 * inv;
  out[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  out[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  out[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  out[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
}

// The point's w is taken as 1 and the fourth column is ignored, which suits matrices without a
// perspective part. Clip-space w is worked out in Process instead.
Vec3 TransformPoint(const float m[4][4], const Vec3& p) {
  return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
          p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
}

// Leaves out the translation row, since moving the origin must not change a direction.
Vec3 TransformDirection(const float m[4][4], const Vec3& d) {
  return {d.x * m[0][0] + d.y * m[1][0] + d.z * m[2][0], d.x * m[0][1] + d.y * m[1][1] + d.z * m[2][1],
          d.x * m[0][2] + d.y * m[1][2] + d.z * m[2][2]};
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Normalize(const Vec3& v) {
  const float len = std::sqrt(Dot(v, v));
  // A zero vector comes back unchanged, so a missing normal or a cancelled half vector stays zero
  // and its dot products add no light.
  if (len <= 0.0f) return v;
  const float inv = 1.0f / len;
  return {v.x * inv, v.y * inv, v.z * inv};
}

Vec4 FromValue(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// Copied bytewise because an attribute's offset in the caller's vertex need not be aligned for a
// float.
Vec3 ReadVec3(const std::uint8_t* p) {
  Vec3 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::uint32_t ReadColor(const std::uint8_t* p) {
  std::uint32_t c;
  std::memcpy(&c, p, sizeof c);
  return c;
}

// The colour a lighting term uses: the vertex's own colour when the source names one it has.
Vec4 Source(DWORD source, const Vec4& material, const Vec4* colors, const bool hasColor[2], bool colorVertex) {
  if (colorVertex && source == kFromColor1 && hasColor[0]) return colors[0];
  if (colorVertex && source == kFromColor2 && hasColor[1]) return colors[1];
  return material;
}

// Unlit vertices keep the diffuse and specular colours they were given.
void CopyColors(const Vec4 (&colors)[2], float* attr) {
  // The specular alpha has no attribute of its own; Process and ProcessScreen store it as the fog
  // factor.
  attr[kDiffuseR] = colors[0].r;
  attr[kDiffuseG] = colors[0].g;
  attr[kDiffuseB] = colors[0].b;
  attr[kDiffuseA] = colors[0].a;
  attr[kSpecularR] = colors[1].r;
  attr[kSpecularG] = colors[1].g;
  attr[kSpecularB] = colors[1].b;
}

}  // namespace

// Prepares what is constant over a draw. The matrices and lights are computed here once, while
// state, layout and the texture matrices are kept by reference or pointer, so both arguments must
// outlive the processor and stay unchanged while it is used.
VertexProcessor::VertexProcessor(const PipelineState& state, const VertexLayout& layout) : state_(state), layout_(layout) {
  for (int set = 0; set < kMaxTexCoords; ++set) {
    const int stage = TransformingStage(state, set);
    // The set keeps a count of 0, which ReadTexCoords takes as passing u and v through.
    if (stage < 0) continue;
    const DWORD flags = state.stages[stage].transformFlags;
    // The cap at 4 keeps the index count - 1 inside the four transformed results when the divisor
    // is picked.
    transforms_[set] = {&state.textureMatrices[stage], std::min<DWORD>(flags & kTransformCountMask, 4),
                        (flags & kTransformProjected) != 0};
  }
  Multiply(state.world.m, state.view.m, worldView_);
  Multiply(worldView_, state.projection.m, worldViewProj_);
  NormalMatrix(worldView_, normalMatrix_);
  // Table fog takes precedence: vertex fog is computed only when the table mode is none.
  vertexFog_ = state.fog && state.fogTableMode == kFogNone && state.fogVertexMode != kFogNone;
  // Leaves lightCount_ at 0. Process uses the same condition to decide on lighting, so the
  // unfilled lights are not read.
  if (!state.lighting || layout.pretransformed) return;
  for (int i = 0; i < state.lightCount && i < kMaxLights; ++i) {
    const raster::Light& l = state.lights[i];
    ViewLight& v = lights_[lightCount_++];
    v.type = l.type;
    // Lights are given in world space, so only the view matrix applies to them, unlike vertices,
    // which take worldView_.
    v.position = TransformPoint(state.view.m, {l.position.x, l.position.y, l.position.z});
    // Normalised after the transform, because the spot test compares a dot product with cosines
    // and needs unit length.
    v.direction = Normalize(TransformDirection(state.view.m, {l.direction.x, l.direction.y, l.direction.z}));
    // The light's colours are stored unscaled; ApplyLighting brings in the material at the end, as
    // its colours may come from each vertex.
    v.diffuse = FromValue(l.diffuse);
    v.specular = FromValue(l.specular);
    v.ambient = FromValue(l.ambient);
    v.range = l.range;
    v.falloff = l.falloff;
    v.att0 = l.attenuation0;
    v.att1 = l.attenuation1;
    v.att2 = l.attenuation2;
    // Theta and phi are full cone angles in radians, so half of each is measured from the axis.
    // Cosines fall as angles grow: cones of 60 and 90 degrees give 0.866 and 0.707.
    v.cosHalfTheta = std::cos(l.theta * 0.5f);
    v.cosHalfPhi = std::cos(l.phi * 0.5f);
  }
}

// The vertex's diffuse and specular colours; white and black where it has none.
void VertexProcessor::ReadColors(const std::uint8_t* vertex, Vec4 colors[2], bool hasColor[2]) const {
  const VertexLayout& l = layout_;
  colors[0] = {1, 1, 1, 1};
  colors[1] = {0, 0, 0, 0};
  // A negative offset marks an attribute the vertex does not have.
  hasColor[0] = l.diffuse >= 0;
  hasColor[1] = l.specular >= 0;
  if (hasColor[0]) colors[0] = ColorToVec4(ReadColor(vertex + l.diffuse));
  if (hasColor[1]) colors[1] = ColorToVec4(ReadColor(vertex + l.specular));
}

// w of a pre-transformed vertex: 1 / rhw, or 1 where rhw is 0 or not finite.
float VertexProcessor::PretransformedW(const std::uint8_t* vertex) const {
  float rhw;
  // The rhw follows the three position floats, 12 bytes in. An rhw of 0.5 gives w = 2.
  std::memcpy(&rhw, vertex + layout_.position + 12, sizeof rhw);
  return (rhw != 0.0f && std::isfinite(rhw)) ? 1.0f / rhw : 1.0f;
}

void VertexProcessor::Process(const std::uint8_t* vertex, ProcessedVertex& out) const {
  const VertexLayout& l = layout_;
  Vec4 colors[2];
  bool hasColor[2];
  ReadColors(vertex, colors, hasColor);
  ReadTexCoords(vertex, out.attr);
  const Vec3 p = ReadVec3(vertex + l.position);
  if (l.pretransformed) {
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    out.w = PretransformedW(vertex);
  } else {
    // The result stays in clip space, with no division by w here.
    const float(*m)[4] = worldViewProj_;
    out.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    out.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    out.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    out.w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
  }
  const bool lit = state_.lighting && !l.pretransformed;
  if (lit) {
    const Vec3 viewPos = TransformPoint(worldView_, p);
    // Without a normal the zero vector makes every n dot l zero, leaving only the emissive and
    // ambient terms.
    Vec3 n = l.normal >= 0 ? ReadVec3(vertex + l.normal) : Vec3{0, 0, 0};
    const float(*nm)[3] = normalMatrix_;
    n = {n.x * nm[0][0] + n.y * nm[1][0] + n.z * nm[2][0], n.x * nm[0][1] + n.y * nm[1][1] + n.z * nm[2][1],
         n.x * nm[0][2] + n.y * nm[1][2] + n.z * nm[2][2]};
    // Without this, scale in the world matrix changes the brightness: a uniform scale of 2 gives
    // normals of length 0.5 and so halves the diffuse term.
    if (state_.normalizeNormals) n = Normalize(n);
    ApplyLighting(viewPos, n, colors, hasColor, out);
  } else {
    CopyColors(colors, out.attr);
  }
  // Without vertex fog the specular alpha carries the caller's own fog factor.
  out.attr[kFogFactor] = hasColor[1] ? colors[1].a : 1.0f;
  // Replaces the factor just stored from the specular alpha, so it has to come after it.
  if (vertexFog_ && !l.pretransformed) out.attr[kFogFactor] = VertexFog(TransformPoint(worldView_, p));
  UserClipDistances(p, out);
}

// Pre-transformed vertices are neither lit nor fogged by the pipeline nor clipped; their
// attributes are Process's, in the same order of operations.
void VertexProcessor::ProcessScreen(const std::uint8_t* vertex, ScreenVertex& out) const {
  Vec4 colors[2];
  bool hasColor[2];
  ReadColors(vertex, colors, hasColor);
  ReadTexCoords(vertex, out.attr);
  const Vec3 p = ReadVec3(vertex + layout_.position);
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
  // Goes through w rather than reading rhw directly, so an rhw of 0 or one that is not finite
  // gives 1, matching Process.
  out.oow = 1.0f / PretransformedW(vertex);
  CopyColors(colors, out.attr);
  out.attr[kFogFactor] = hasColor[1] ? colors[1].a : 1.0f;
}

// Each set's coordinates, through its stage's texture transform when there is one: the
// coordinates the vertex has, the first missing one taken as 1 and the rest as 0 (so a 2D
// set is (u, v, 1, 0) and its translation sits in the third row), times the matrix; the
// first `count` results are kept, and a projected set keeps its last one as the divisor.
void VertexProcessor::ReadTexCoords(const std::uint8_t* vertex, float* attr) const {
  for (int t = 0; t < kMaxTexCoords; ++t) {
    if (transforms_[t].count == 0) {  // the usual case: u and v as they are (0 where missing)
      float uv[2] = {0, 0};
      if (const int at = layout_.texCoord[t]; at >= 0) {
        std::memcpy(&uv[0], vertex + at, sizeof(float));
        // A one-component set has no v; reading it would take the bytes of whatever follows.
        if (layout_.texCoordSize[t] >= 2) std::memcpy(&uv[1], vertex + at + 4, sizeof(float));
      }
      // The u and v pairs lie together and the divisors follow them: set 1 writes kTex1U, kTex1V
      // and kTex1Q.
      attr[kTex0U + 2 * t] = uv[0];
      attr[kTex0V + 2 * t] = uv[1];
      attr[kTex0Q + t] = 1.0f;
      continue;
    }
    float c[4] = {0, 0, 0, 0};
    // Keeps both the reads and the index of the filled-in 1 within the four entries of c.
    const int size = std::clamp(layout_.texCoordSize[t], 1, 4);
    if (layout_.texCoord[t] >= 0)
      for (int j = 0; j < size; ++j) std::memcpy(&c[j], vertex + layout_.texCoord[t] + 4 * j, sizeof(float));
    float q = 1.0f;
    if (const SetTransform& x = transforms_[t]; x.count > 0) {
      // A three-component set gets its 1 in c[3], so its translation is in the fourth row; a
      // four-component set brings its own last value.
      if (size < 4) c[size] = 1.0f;
      const float(*m)[4] = x.matrix->m;
      float r[4];
      for (int j = 0; j < 4; ++j) r[j] = c[0] * m[0][j] + c[1] * m[1][j] + c[2] * m[2][j] + c[3] * m[3][j];
      c[0] = r[0];
      c[1] = x.count >= 2 ? r[1] : 0.0f;
      // With a count of 3 the divisor is r[2]. The division is left to each pixel, since dividing
      // at the vertices would interpolate wrongly. A projected count of 1 keeps q at 1.
      if (x.projected && x.count >= 2) q = r[x.count - 1];
    }
    attr[kTex0U + 2 * t] = c[0];
    attr[kTex0V + 2 * t] = c[1];
    attr[kTex0Q + t] = q;
  }
}

// World-space distances to the enabled user clip planes; 1 (inside) for the others.
void VertexProcessor::UserClipDistances(const Vec3& p, ProcessedVertex& out) const {
  for (float& d : out.userClip) d = 1.0f;
  if (!state_.clipPlaneEnable || layout_.pretransformed) return;
  // The planes are in world space, so the view matrix must not be applied.
  const Vec3 w = TransformPoint(state_.world.m, p);
  for (int i = 0; i < kMaxClipPlanes; ++i)
    if (state_.clipPlaneEnable & (1u << i)) {
      // The plane (0, 1, 0, -2) gives 3 for a point at y = 5 and -1 at y = 1. The value is a true
      // distance only if the plane's normal has unit length; the sign holds either way.
      const float* plane = state_.clipPlanes[i];
      out.userClip[i] = plane[0] * w.x + plane[1] * w.y + plane[2] * w.z + plane[3];
    }
}

// Returns 1 for no fog and 0 for full fog. Range fog measures the distance from the eye, otherwise
// the view depth alone counts.
float VertexProcessor::VertexFog(const Vec3& v) const {
  const float d = state_.rangeFog ? std::sqrt(Dot(v, v)) : std::fabs(v.z);
  float f = 1.0f;
  switch (state_.fogVertexMode) {
    case kFogLinear: {
      const float span = state_.fogEnd - state_.fogStart;
      // With start 10 and end 50, a distance of 20 gives 30 / 40 = 0.75. Equal start and end make
      // a hard step instead of a division by zero.
      f = span != 0.0f ? (state_.fogEnd - d) / span : (d < state_.fogEnd ? 1.0f : 0.0f);
      break;
    }
    case kFogExp: f = std::exp(-state_.fogDensity * d); break;
    case kFogExp2: f = std::exp(-(state_.fogDensity * d) * (state_.fogDensity * d)); break;
    default: break;
  }
  // Linear fog leaves the range at both ends: with the same start and end, a distance of 60 gives
  // -0.25, which becomes 0.
  return Saturate(f);
}

// Sums the light arriving at the vertex separately for ambient, diffuse and specular, then
// multiplies each sum by its material colour once. Position, normal and lights must all be in view
// space.
void VertexProcessor::ApplyLighting(const Vec3& pos, const Vec3& n, const Vec4* colors, bool hasColor[2], ProcessedVertex& out) const {
  const PipelineState& s = state_;
  const Vec4 md = Source(s.diffuseSource, FromValue(s.material.diffuse), colors, hasColor, s.colorVertex);
  const Vec4 ma = Source(s.ambientSource, FromValue(s.material.ambient), colors, hasColor, s.colorVertex);
  const Vec4 ms = Source(s.specularSource, FromValue(s.material.specular), colors, hasColor, s.colorVertex);
  const Vec4 me = Source(s.emissiveSource, FromValue(s.material.emissive), colors, hasColor, s.colorVertex);
  const Vec4 ga = ColorToVec4(s.ambient);
  float ar = ga.r, ag = ga.g, ab = ga.b;
  float dr = 0, dg = 0, db = 0, sr = 0, sg = 0, sb = 0;
  // The eye is the origin of view space. Without a local viewer it is taken as infinitely far
  // away, giving one direction for all vertices.
  const Vec3 toEye = s.localViewer ? Normalize({-pos.x, -pos.y, -pos.z}) : Vec3{0, 0, -1};
  for (int i = 0; i < lightCount_; ++i) {
    const ViewLight& L = lights_[i];
    Vec3 toLight;
    float atten = 1.0f;
    if (L.type == kDirectionalLight) {
      toLight = {-L.direction.x, -L.direction.y, -L.direction.z};
    } else {
      const Vec3 d{L.position.x - pos.x, L.position.y - pos.y, L.position.z - pos.z};
      const float dist = std::sqrt(Dot(d, d));
      // Beyond its range a light adds nothing, not even its ambient part.
      if (dist > L.range) continue;
      const float denom = L.att0 + L.att1 * dist + L.att2 * dist * dist;
      // Constants of 1, 0.5 and 0 at distance 2 give 1 / 2 = 0.5. If all three are 0 the light is
      // not attenuated.
      atten = denom > 0.0f ? 1.0f / denom : 1.0f;
      // A light exactly at the vertex has no direction; the zero vector leaves it only its ambient
      // part.
      toLight = dist > 0.0f ? Vec3{d.x / dist, d.y / dist, d.z / dist} : Vec3{0, 0, 0};
      if (L.type == kSpotLight) {
        // toLight runs back to the light, so the sign is flipped to get the cosine between the
        // spot's axis and the ray to the vertex.
        const float rho = -Dot(toLight, L.direction);
        if (rho <= L.cosHalfPhi) continue;
        if (rho < L.cosHalfTheta) {
          const float span = L.cosHalfTheta - L.cosHalfPhi;
          // Runs from 0 at the outer cone to 1 at the inner: with cosines 0.7 and 0.9, a rho of
          // 0.8 gives 0.5, and a falloff of 2 turns that into 0.25.
          const float t = span > 0.0f ? (rho - L.cosHalfPhi) / span : 1.0f;
          atten *= L.falloff == 1.0f ? t : std::pow(t, L.falloff);
        }
      }
    }
    // Added before the facing test, so surfaces turned away from the light still receive its
    // ambient part.
    ar += L.ambient.r * atten;
    ag += L.ambient.g * atten;
    ab += L.ambient.b * atten;
    const float ndotl = Dot(n, toLight);
    // Also skips the specular term, so no highlight shows on a side facing away.
    if (ndotl <= 0.0f) continue;
    dr += L.diffuse.r * ndotl * atten;
    dg += L.diffuse.g * ndotl * atten;
    db += L.diffuse.b * ndotl * atten;
    if (s.specularEnable) {
      const Vec3 h = Normalize({toEye.x + toLight.x, toEye.y + toLight.y, toEye.z + toLight.z});
      const float ndoth = Dot(n, h);
      if (ndoth > 0.0f) {
        const float k = std::pow(ndoth, s.material.power) * atten;
        sr += L.specular.r * k;
        sg += L.specular.g * k;
        sb += L.specular.b * k;
      }
    }
  }
  // Clamped only after the material is applied: two lights adding up to 1.6 on a material of 0.5
  // give 0.8, where clamping the sum first would give 0.5.
  out.attr[kDiffuseR] = Saturate(me.r + ma.r * ar + md.r * dr);
  out.attr[kDiffuseG] = Saturate(me.g + ma.g * ag + md.g * dg);
  out.attr[kDiffuseB] = Saturate(me.b + ma.b * ab + md.b * db);
  // Alpha comes from the diffuse source alone; lights do not change it.
  out.attr[kDiffuseA] = Saturate(md.a);
  // With specular off the sums are still 0, so these come out black.
  out.attr[kSpecularR] = Saturate(ms.r * sr);
  out.attr[kSpecularG] = Saturate(ms.g * sg);
  out.attr[kSpecularB] = Saturate(ms.b * sb);
}

}  // namespace platform::d3d9::raster
