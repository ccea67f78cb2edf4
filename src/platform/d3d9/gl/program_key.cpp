// The program key of a draw: the pipeline state reduced to what changes the program's text.
#include "platform/d3d9/gl/program_key.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/d3d9/raster/texture_stages.h"

namespace platform::d3d9::gl {
namespace {

using namespace raster;

// An operation the programs know; others draw as "select argument 1" and are counted.
std::uint8_t KnownOp(DWORD op, int& unimplemented) {
  if (op == kBumpEnvMap || op == kBumpEnvMapLuminance || op == 0 || op > kLerp) {
    ++unimplemented;
    return static_cast<std::uint8_t>(kSelectArg1);
  }
  return static_cast<std::uint8_t>(op);
}

// Accepts a selector up to kArgConstant with the complement and alpha-replicate flags. Any other
// bit or selector turns the whole argument into plain kArgCurrent, modifiers dropped, and is
// counted.
std::uint8_t KnownArg(DWORD arg, int& unimplemented) {
  if ((arg & ~DWORD{kArgSelectMask | kArgComplement | kArgAlphaReplicate}) != 0 || (arg & kArgSelectMask) > kArgConstant) {
    ++unimplemented;
    return static_cast<std::uint8_t>(kArgCurrent);
  }
  return static_cast<std::uint8_t>(arg);
}

// Where a lighting term takes its colour: the material, or a vertex colour the vertices carry.
std::uint8_t SourceOf(DWORD source, const PipelineState& s, const VertexLayout& l) {
  // A vertex colour counts only if the layout has it; otherwise the term falls back to the
  // material, 0.
  if (s.colorVertex && source == kFromColor1 && l.diffuse >= 0) return 1;
  if (s.colorVertex && source == kFromColor2 && l.specular >= 0) return 2;
  return 0;
}

std::uint8_t FogMode(DWORD mode, int& unimplemented) {
  if (mode > kFogLinear) {
    ++unimplemented;
    return 0;
  }
  return static_cast<std::uint8_t>(mode);
}

}  // namespace

// Compares raw bytes, which works because KeyOf zeroes the whole key before filling it.
bool ProgramKey::operator==(const ProgramKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

// Hashes the same bytes that operator== compares, so equal keys get equal hashes. The
// multiplication wraps, as unsigned arithmetic allows.
std::size_t ProgramKeyHash::operator()(const ProgramKey& key) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
  std::size_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < sizeof key; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Adds to `unimplemented` without resetting it, so the caller's count runs on across draws.
ProgramKey KeyOf(const PipelineState& s, const VertexLayout& l, int& unimplemented) {
  // An alignment of 1 rules out padding between members, whose stray bytes would make equal keys
  // differ.
  static_assert(std::is_trivially_copyable_v<ProgramKey> && alignof(ProgramKey) == 1);
  ProgramKey k;
  // Fields skipped below stay 0, so states that differ only in settings without effect share one
  // program.
  std::memset(&k, 0, sizeof k);
  k.pretransformed = l.pretransformed;
  k.has_normal = l.normal >= 0;
  k.has_diffuse = l.diffuse >= 0;
  k.has_specular = l.specular >= 0;
  for (int set = 0; set < kMaxTexCoords; ++set) {
    k.tex_size[set] = static_cast<std::uint8_t>(l.texCoord[set] >= 0 ? l.texCoordSize[set] : 0);
    const int stage = TransformingStage(s, set);
    if (stage >= 0) {
      const DWORD flags = s.stages[stage].transformFlags;
      k.tex_transform[set] = static_cast<std::uint8_t>(std::min<DWORD>(flags & kTransformCountMask, 4));
      // Projection needs at least two coordinates: a count of 3 with the flag set projects, a
      // count of 1 does not.
      k.tex_projected[set] = (flags & kTransformProjected) != 0 && k.tex_transform[set] >= 2;
    }
  }
  k.lit = s.lighting && !l.pretransformed;
  if (k.lit) {
    // Only the number of lights enters the key; changing a light's colour or position keeps the
    // same program.
    k.light_count = static_cast<std::uint8_t>(s.lightCount);
    k.specular_light = s.specularEnable;
    k.local_viewer = s.localViewer;
    k.normalize = s.normalizeNormals;
    k.diffuse_source = SourceOf(s.diffuseSource, s, l);
    k.ambient_source = SourceOf(s.ambientSource, s, l);
    k.specular_source = SourceOf(s.specularSource, s, l);
    k.emissive_source = SourceOf(s.emissiveSource, s, l);
  }
  if (s.fog) {
    // Table fog wins over vertex fog when both modes are set.
    k.fog = s.fogTableMode != kFogNone ? 2 : 1;
    if (k.fog == 2) {
      k.table_fog = FogMode(s.fogTableMode, unimplemented);
      // A perspective projection has a nonzero _34 and an orthographic one has 0, which selects
      // whether table fog goes by w.
      k.table_fog_w = !l.pretransformed && s.projection._34 != 0.0f;
    } else if (!l.pretransformed) {
      k.vertex_fog = FogMode(s.fogVertexMode, unimplemented);
      // Range only matters when a vertex fog formula is in use, so it is cleared otherwise to
      // avoid a needless second program.
      k.range_fog = k.vertex_fog != 0 && s.rangeFog;
    }
  }
  k.clip_planes = l.pretransformed ? 0 : static_cast<std::uint8_t>(s.clipPlaneEnable);
  k.flat = s.shadeMode == kFlat;
  TextureStages stages;
  stages.Init(s);
  for (int i = 0; i < kMaxStages; ++i) {
    const StageState& st = s.stages[i];
    // The first disabled colour operation ends the chain: with stages 0 and 1 active and 2
    // disabled, `stage_count` is 2 and stage 3 is ignored.
    if (st.colorOp == kDisable) break;
    StageKey& sk = k.stages[i];
    k.stage_count = static_cast<std::uint8_t>(i + 1);
    sk.color_op = KnownOp(st.colorOp, unimplemented);
    sk.alpha_op = st.alphaOp == kDisable ? static_cast<std::uint8_t>(kDisable) : KnownOp(st.alphaOp, unimplemented);
    // Argument 0 comes last in each half, so index 2 of `color_args` and `alpha_args` holds it.
    const DWORD args[6] = {st.colorArg1, st.colorArg2, st.colorArg0, st.alphaArg1, st.alphaArg2, st.alphaArg0};
    for (int a = 0; a < 3; ++a) {
      // All arguments are checked, so an unknown one is counted even where the operation does not
      // read it.
      sk.color_args[a] = KnownArg(args[a], unimplemented);
      sk.alpha_args[a] = KnownArg(args[3 + a], unimplemented);
    }
    sk.to_temp = (st.resultArg & kArgSelectMask) == kArgTemp;
    // What the software device's stages sample and pass on (a stage reading a texture it does
    // not have passes the current value on).
    sk.samples = stages.CoordSet(i) >= 0;
    // Left at 0 for a stage that does not sample, so its unused coordinate index does not split
    // keys.
    sk.coord_set = static_cast<std::uint8_t>(sk.samples ? stages.CoordSet(i) : 0);
    sk.pass_color = stages.PassesColor(i);
    sk.pass_alpha = stages.PassesAlpha(i);
    if ((st.texCoordIndex >> 16) != 0) ++unimplemented;  // generated coordinates
  }
  // 0 stands for no alpha test, so the function set while the test is off does not matter.
  k.alpha_func = s.alphaTest ? static_cast<std::uint8_t>(s.alphaFunc) : 0;
  // Set for unlit and pretransformed draws too, unlike `specular_light` above.
  k.specular_add = s.specularEnable;
  return k;
}

}  // namespace platform::d3d9::gl
