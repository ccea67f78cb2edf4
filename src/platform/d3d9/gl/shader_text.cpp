// The GLSL text of the fixed-function programs, following the software device's formulas: vertex
// transform with Direct3D's pixel centres and depth range, lighting in view space, vertex and
// table fog, texture-coordinate transforms, user clip planes; the texture stages, specular,
// alpha test and fog blend per pixel.
#include <string>

#include "platform/d3d9/gl/program_key.h"

namespace platform::d3d9::gl {
namespace {

using namespace raster;

// Indexed by coordinate set; the names must match the inputs VertexShaderText declares at
// locations 4 and 5. With kMaxTexCoords above 2 the extra entries would be null, and building a
// string from one is undefined.
const char* kSetNames[kMaxTexCoords] = {"a_tex0", "a_tex1"};

// The vertex's coordinates of a set as the transform reads them: those it has, the first missing
// one 1 and the rest 0.
std::string CoordinateInput(int set, int size) {
  const std::string a = kSetNames[set];
  switch (size) {
    // An absent set reads like a two-component set holding (0, 0): the 1 goes to z, not to x.
    case 0: return "vec4(0.0, 0.0, 1.0, 0.0)";
    case 1: return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
    // The 1 lands in z here, so the third column of the texture matrix is what gets added as an
    // offset.
    case 2: return "vec4(" + a + ".xy, 1.0, 0.0)";
    case 3: return "vec4(" + a + ".xyz, 1.0)";
    default: return a;
  }
}

std::string Num(int n) { return std::to_string(n); }

// Turns an argument selector into the name of a local of the fragment shader's main or of a
// uniform; an unlisted selector falls back to "current". Only the constant depends on the stage,
// which must stay below the 8 entries of u_constant.
std::string Register(int select, int stage) {
  switch (select) {
    case kArgDiffuse: return "diffuse";
    case kArgTexture: return "tex";
    case kArgFactor: return "u_factor";
    case kArgSpecular: return "specular";
    case kArgTemp: return "temp";
    case kArgConstant: return "u_constant[" + Num(stage) + "]";
    default: return "current";
  }
}

// Replication is applied before the complement, so a texture argument with both flags becomes
// "(vec4(1.0) - vec4(tex.a))", one minus alpha in every channel.
std::string Argument(int arg, int stage) {
  std::string r = Register(arg & kArgSelectMask, stage);
  if (arg & kArgAlphaReplicate) r = "vec4(" + r + ".a)";
  if (arg & kArgComplement) r = "(vec4(1.0) - " + r + ")";
  return r;
}

// One operation on arguments x (1), y (2), z (0), the alpha of argument 1 `xa` and the blending
// alpha `k`, on the channels `c` (".rgb" or ".a").
std::string Operation(int op, const std::string& x, const std::string& y, const std::string& z, const std::string& xa,
                      const std::string& k) {
  // The text comes back without outer parentheses or clamping, so Stage passes operands already in
  // parentheses and wraps the result in clamp(). An operation with no case here passes argument 1
  // through.
  switch (op) {
    case kSelectArg1: return x;
    case kSelectArg2: return y;
    case kModulate: return x + " * " + y;
    case kModulate2x: return "2.0 * " + x + " * " + y;
    case kModulate4x: return "4.0 * " + x + " * " + y;
    case kAdd: return x + " + " + y;
    case kAddSigned: return x + " + " + y + " - 0.5";
    case kAddSigned2x: return "2.0 * (" + x + " + " + y + " - 0.5)";
    case kSubtract: return x + " - " + y;
    case kAddSmooth: return x + " + " + y + " - " + x + " * " + y;
    case kBlendDiffuseAlpha:
    case kBlendTextureAlpha:
    case kBlendFactorAlpha:
    // With k = 0.25, x = 0.8 and y = 0.4 this gives 0.2 + 0.3 = 0.5.
    case kBlendCurrentAlpha: return x + " * " + k + " + " + y + " * (1.0 - " + k + ")";
    // Argument 1 counts as already multiplied by its alpha, so only y is scaled: the same numbers
    // give 0.8 + 0.3 = 1.1, which Stage's clamp cuts to 1.0.
    case kBlendTextureAlphaPm: return x + " + " + y + " * (1.0 - " + k + ")";
    case kModulateAlphaAddColor: return x + " + " + xa + " * " + y;
    case kModulateColorAddAlpha: return x + " * " + y + " + " + xa;
    case kModulateInvAlphaAddColor: return "(1.0 - " + xa + ") * " + y + " + " + x;
    case kModulateInvColorAddAlpha: return "(1.0 - " + x + ") * " + y + " + " + xa;
    case kMultiplyAdd: return z + " + " + x + " * " + y;
    case kLerp: return z + " * " + x + " + (1.0 - " + z + ") * " + y;
    default: return x;
  }
}

// The register whose alpha a blending operation uses.
std::string BlendAlpha(int op) {
  // The "0.0" is only a filler: Operation puts k into its text just for the blending cases listed
  // here.
  switch (op) {
    case kBlendDiffuseAlpha: return "diffuse.a";
    case kBlendTextureAlpha:
    case kBlendTextureAlphaPm: return "tex.a";
    case kBlendFactorAlpha: return "u_factor.a";
    case kBlendCurrentAlpha: return "current.a";
    default: return "0.0";
  }
}

// Emits one texture stage as its own GLSL block, so that each stage can declare its own r. The
// result is gathered in r and stored in current or temp at the end; the colour and alpha halves
// therefore both read the registers as the previous stage left them.
std::string Stage(const StageKey& s, int i) {
  std::string out = "  {\n";
  out += s.samples ? "    tex = Sample" + Num(i) + "();\n" : "    tex = vec4(1.0);\n";
  const std::string x = "(" + Argument(s.color_args[0], i) + ")", y = "(" + Argument(s.color_args[1], i) + ")",
                    z = "(" + Argument(s.color_args[2], i) + ")";
  out += "    vec4 r;\n";
  if (s.color_op == kDotProduct3) {
    out += "    r = vec4(Dot3(" + x + ".rgb, " + y + ".rgb));\n";
  } else {
    out += "    r.rgb = clamp(" +
           Operation(s.color_op, x + ".rgb", y + ".rgb", z + ".rgb", x + ".a", BlendAlpha(s.color_op)) +
           ", 0.0, 1.0);\n";
  }
  // With no alpha operation, a colour dot product also supplies the alpha, while other colour
  // operations let the current alpha through. This must precede the pass_color override below, or
  // r.r would already hold the current red.
  if (s.alpha_op == kDisable) {
    out += s.color_op == kDotProduct3 ? "    r.a = r.r;\n" : "    r.a = current.a;\n";
  } else if (s.alpha_op == kDotProduct3) {
    // An alpha dot product works on the rgb of its arguments. A leftover replicate flag would turn
    // all three components into alpha, so it is stripped; the complement flag still applies.
    const int a1 = s.alpha_args[0] & ~kArgAlphaReplicate, a2 = s.alpha_args[1] & ~kArgAlphaReplicate;
    out += "    r.a = Dot3((" + Argument(a1, i) + ").rgb, (" + Argument(a2, i) + ").rgb);\n";
  } else {
    const std::string xa = "(" + Argument(s.alpha_args[0], i) + ").a", ya = "(" + Argument(s.alpha_args[1], i) + ").a",
                      za = "(" + Argument(s.alpha_args[2], i) + ").a";
    out += "    r.a = clamp(" + Operation(s.alpha_op, xa, ya, za, xa, BlendAlpha(s.alpha_op)) + ", 0.0, 1.0);\n";
  }
  if (s.pass_color) out += "    r.rgb = current.rgb;\n";
  if (s.pass_alpha) out += "    r.a = current.a;\n";
  out += s.to_temp ? "    temp = r;\n" : "    current = r;\n";
  return out + "  }\n";
}

// Builds the fog factor: 1 leaves the colour alone, 0 gives pure fog colour. The result may leave
// that range, so callers clamp it. `d` is pasted in several times without parentheses and must be
// a plain variable name.
std::string FogFormula(int mode, const std::string& d) {
  switch (mode) {
    case kFogLinear:
      // x is the start and y the end: with 10 and 50, a distance of 20 gives 30 / 40 = 0.75. Equal
      // values would divide by zero, so they become a hard step at the end distance.
      return "(u_fog.y != u_fog.x ? (u_fog.y - " + d + ") / (u_fog.y - u_fog.x) : (" + d + " < u_fog.y ? 1.0 : 0.0))";
    case kFogExp: return "exp(-u_fog.z * " + d + ")";
    case kFogExp2: return "exp(-(u_fog.z * " + d + ") * (u_fog.z * " + d + "))";
    default: return "1.0";
  }
}

// Gives the condition under which a pixel passes, over the integer `a` that FragmentShaderText
// declares. Both sides are whole numbers, so the equality tests are exact.
const char* Compare(int func) {
  switch (func) {
    case kNever: return "false";
    case kLess: return "a < u_alpha_ref";
    case kEqual: return "a == u_alpha_ref";
    case kLessEqual: return "a <= u_alpha_ref";
    case kGreater: return "a > u_alpha_ref";
    case kNotEqual: return "a != u_alpha_ref";
    case kGreaterEqual: return "a >= u_alpha_ref";
    default: return "true";
  }
}

// Both shaders take their interface from here with the same key, which keeps names, types and flat
// qualifiers in agreement at link time. Flat shading affects only the two colours; fog and
// coordinates are still interpolated. The third coordinate component carries the projection
// divisor.
std::string Varyings(const ProgramKey& k, const char* direction) {
  const std::string colour = k.flat ? "flat " : "";
  std::string out = colour + direction + " vec4 v_diffuse;\n" + colour + direction + " vec4 v_specular;\n";
  out += std::string(direction) + " float v_fog;\n";
  for (int set = 0; set < kMaxTexCoords; ++set) out += std::string(direction) + " vec3 v_tex" + Num(set) + ";\n";
  return out;
}

// Emits statements for the middle of the vertex shader's main, relying on vertex_diffuse,
// vertex_specular and view_pos being declared before it. view_pos exists only in the branch for
// untransformed vertices, so a key must not be both lit and pretransformed.
std::string Lighting(const ProgramKey& k) {
  auto source = [](int which, const char* material) -> std::string {
    return which == 1 ? "vertex_diffuse" : which == 2 ? "vertex_specular" : material;
  };
  std::string out;
  // Normals by the inverse transpose of the world-view matrix (row vectors: the matrix as given
  // when it is singular, so that they stay finite).
  out += "  mat3 m = mat3(u_world_view);\n"
         "  mat3 normal_matrix = abs(determinant(m)) < 1e-20 ? m : transpose(inverse(m));\n";
  // A missing normal becomes zero, so every light stops at the ndotl test and contributes ambient
  // only. Without normalize, scaling stays visible: a world-view scale of 2 halves a unit normal
  // and so its diffuse light.
  out += "  vec3 n = normal_matrix * " + std::string(k.has_normal ? "a_normal" : "vec3(0.0)") + ";\n";
  if (k.normalize) out += "  if (dot(n, n) > 0.0) n = normalize(n);\n";
  out += "  vec4 md = " + source(k.diffuse_source, "u_material_diffuse") + ";\n";
  out += "  vec4 ma = " + source(k.ambient_source, "u_material_ambient") + ";\n";
  out += "  vec4 ms = " + source(k.specular_source, "u_material_specular") + ";\n";
  out += "  vec4 me = " + source(k.emissive_source, "u_material_emissive") + ";\n";
  out += "  vec3 ambient = u_ambient.rgb, diffuse_sum = vec3(0.0), specular_sum = vec3(0.0);\n";
  // In view space the eye is the origin. Without a local viewer one fixed direction towards it
  // serves all vertices.
  out += k.local_viewer ? "  vec3 to_eye = length(view_pos) > 0.0 ? normalize(-view_pos) : vec3(0.0);\n"
                        : "  vec3 to_eye = vec3(0.0, 0.0, -1.0);\n";
  // Type 3 is directional and has no distance or attenuation; type 2 adds a cone to a positional
  // light. Attenuation (1, 0, 0.25) at distance 2 gives 1 / (1 + 0.25 * 4) = 0.5. Cone x and y are
  // the inner and outer cosines: with 0.9 and 0.7, rho = 0.8 gives t = 0.5, and a falloff of 2
  // makes that 0.25. Ambient is added before the ndotl test, so surfaces facing away still receive
  // it. light_count must not exceed the 8 entries of the uniform arrays.
  out += "  for (int i = 0; i < " + Num(k.light_count) + "; ++i) {\n"
         "    vec3 to_light;\n"
         "    float atten = 1.0;\n"
         "    if (u_light_type[i] == 3) {\n"
         "      to_light = -u_light_direction[i];\n"
         "    } else {\n"
         "      vec3 d = u_light_position[i] - view_pos;\n"
         "      float dist = length(d);\n"
         "      if (dist > u_light_range[i]) continue;\n"
         "      float denom = u_light_attenuation[i].x + u_light_attenuation[i].y * dist + u_light_attenuation[i].z * dist * dist;\n"
         "      atten = denom > 0.0 ? 1.0 / denom : 1.0;\n"
         "      to_light = dist > 0.0 ? d / dist : vec3(0.0);\n"
         "      if (u_light_type[i] == 2) {\n"
         "        float rho = -dot(to_light, u_light_direction[i]);\n"
         "        if (rho <= u_light_cone[i].y) continue;\n"
         "        if (rho < u_light_cone[i].x) {\n"
         "          float span = u_light_cone[i].x - u_light_cone[i].y;\n"
         "          float t = span > 0.0 ? (rho - u_light_cone[i].y) / span : 1.0;\n"
         "          atten *= u_light_falloff[i] == 1.0 ? t : pow(t, u_light_falloff[i]);\n"
         "        }\n"
         "      }\n"
         "    }\n"
         "    ambient += u_light_ambient[i].rgb * atten;\n"
         "    float ndotl = dot(n, to_light);\n"
         "    if (ndotl <= 0.0) continue;\n"
         "    diffuse_sum += u_light_diffuse[i].rgb * ndotl * atten;\n";
  // Follows the ndotl test inside the loop, so a surface facing away gets no highlight. The guards
  // avoid normalizing a zero half vector and calling pow with a base of zero or less.
  if (k.specular_light)
    out += "    vec3 h = to_eye + to_light;\n"
           "    if (dot(h, h) > 0.0) h = normalize(h);\n"
           "    float ndoth = dot(n, h);\n"
           "    if (ndoth > 0.0) specular_sum += u_light_specular[i].rgb * pow(ndoth, u_power) * atten;\n";
  out += "  }\n";
  // Lights never change alpha: it is the alpha of the chosen diffuse source.
  out += "  v_diffuse = clamp(vec4(me.rgb + ma.rgb * ambient + md.rgb * diffuse_sum, md.a), 0.0, 1.0);\n";
  out += "  v_specular = vec4(clamp(ms.rgb * specular_sum, 0.0, 1.0), vertex_specular.a);\n";
  return out;
}

}  // namespace

// The order of the pieces matters: vertex colours and position come first because lighting, fog
// and clip distances read the locals they declare. The literal array sizes (2 matrices, 6 planes,
// 8 lights) bound what a key may ask for.
std::string VertexShaderText(const ProgramKey& k) {
  std::string out =
      "#version 330 core\n"
      "layout(location = 0) in vec4 a_position;\n"
      "layout(location = 1) in vec3 a_normal;\n"
      "layout(location = 2) in vec4 a_diffuse;\n"
      "layout(location = 3) in vec4 a_specular;\n"
      "layout(location = 4) in vec4 a_tex0;\n"
      "layout(location = 5) in vec4 a_tex1;\n"
      "uniform mat4 u_world_view_projection;\n"
      "uniform mat4 u_world_view;\n"
      "uniform mat4 u_world;\n"
      "uniform vec2 u_target_size;\n"
      "uniform vec2 u_pixel_shift;\n"
      "uniform mat4 u_texture_matrix[2];\n"
      "uniform vec4 u_clip_plane[6];\n"
      "uniform vec4 u_fog;\n"
      "uniform vec4 u_material_diffuse, u_material_ambient, u_material_specular, u_material_emissive;\n"
      "uniform float u_power;\n"
      "uniform vec4 u_ambient;\n"
      "uniform int u_light_type[8];\n"
      "uniform vec3 u_light_position[8], u_light_direction[8], u_light_attenuation[8];\n"
      "uniform vec4 u_light_diffuse[8], u_light_specular[8], u_light_ambient[8];\n"
      "uniform float u_light_range[8], u_light_falloff[8];\n"
      "uniform vec2 u_light_cone[8];\n";
  out += Varyings(k, "out");
  if (k.clip_planes) out += "out float gl_ClipDistance[6];\n";
  out += "void main() {\n";
  out += k.has_diffuse ? "  vec4 vertex_diffuse = a_diffuse;\n" : "  vec4 vertex_diffuse = vec4(1.0);\n";
  out += k.has_specular ? "  vec4 vertex_specular = a_specular;\n" : "  vec4 vertex_specular = vec4(0.0);\n";
  // On a 640 wide target x = 0 becomes 0.5 / 640 * 2 - 1 = -0.9984. Multiplying by w cancels the
  // GL's later divide yet keeps perspective-correct interpolation. y is not negated, so row 0 of
  // the target is the GL's lowest row.
  if (k.pretransformed) {
    // Screen positions: Direct3D's pixel centres are whole numbers, OpenGL's half ones.
    out += "  float rhw = a_position.w;\n"
           "  float w = (rhw != 0.0 && !isinf(rhw) && !isnan(rhw)) ? 1.0 / rhw : 1.0;\n"
           "  vec2 ndc = (a_position.xy + 0.5) / u_target_size * 2.0 - 1.0;\n"
           "  gl_Position = vec4(ndc * w, (a_position.z * 2.0 - 1.0) * w, w);\n";
  } else {
    // clip.y is negated to give the same row order as the pretransformed branch. The shift is
    // scaled by clip.w so that it remains a constant offset after the divide, and depth 0..w is
    // stretched to -w..w.
    out += "  vec4 p = vec4(a_position.xyz, 1.0);\n"
           "  vec4 clip = u_world_view_projection * p;\n"
           "  vec3 view_pos = (u_world_view * p).xyz;\n"
           "  gl_Position = vec4(clip.x + clip.w * u_pixel_shift.x, -clip.y + clip.w * u_pixel_shift.y,\n"
           "                     clip.z * 2.0 - clip.w, clip.w);\n";
  }
  if (k.lit) {
    out += Lighting(k);
  } else {
    out += "  v_diffuse = vertex_diffuse;\n  v_specular = vertex_specular;\n";
  }
  // Without vertex fog the specular alpha carries the caller's own fog factor.
  out += std::string("  v_fog = ") + (k.has_specular ? "vertex_specular.a" : "1.0") + ";\n";
  // Replaces the factor assigned just above. It needs view_pos, so it too requires untransformed
  // vertices.
  if (k.vertex_fog) {
    out += std::string("  float fog_distance = ") + (k.range_fog ? "length(view_pos)" : "abs(view_pos.z)") + ";\n";
    out += "  v_fog = clamp(" + FogFormula(k.vertex_fog, "fog_distance") + ", 0.0, 1.0);\n";
  }
  for (int set = 0; set < kMaxTexCoords; ++set) {
    const std::string v = "v_tex" + Num(set);
    if (k.tex_transform[set] == 0) {
      const std::string a = kSetNames[set];
      const std::string uv = k.tex_size[set] >= 2 ? a + ".xy" : k.tex_size[set] == 1 ? "vec2(" + a + ".x, 0.0)" : "vec2(0.0)";
      out += "  " + v + " = vec3(" + uv + ", 1.0);\n";
      continue;
    }
    // The count says how many results are used, and for projection the last of them is the
    // divisor: 3 takes r[2], 4 takes r[3]. The division is left to the fragment shader, since
    // quotients taken per vertex would not interpolate correctly.
    const int count = k.tex_transform[set];
    out += "  {\n    vec4 r = u_texture_matrix[" + Num(set) + "] * " + CoordinateInput(set, k.tex_size[set]) + ";\n";
    const std::string q = k.tex_projected[set] ? std::string("r[") + Num(count - 1) + "]" : "1.0";
    out += "    " + v + " = vec3(r.x, " + (count >= 2 ? "r.y" : "0.0") + ", " + q + ");\n  }\n";
  }
  // Once one plane is on, all six distances are written: a mask of 5 gives planes 0 and 2 their
  // dot products and the others 1.0, which never clips. `p` is declared only for untransformed
  // vertices, so a pretransformed key needs an empty mask.
  for (int i = 0; i < kMaxClipPlanes; ++i)
    if (k.clip_planes & (1u << i))
      out += "  gl_ClipDistance[" + Num(i) + "] = dot(u_clip_plane[" + Num(i) + "], u_world * p);\n";
    else if (k.clip_planes)
      out += "  gl_ClipDistance[" + Num(i) + "] = 1.0;\n";
  out += "}\n";
  return out;
}

std::string FragmentShaderText(const ProgramKey& k) {
  std::string out =
      "#version 330 core\n"
      "uniform sampler2D u_sampler[8];\n"
      "uniform vec4 u_factor;\n"
      "uniform vec4 u_constant[8];\n"
      "uniform uint u_alpha_ref;\n"
      "uniform vec4 u_fog;\n"
      "uniform vec3 u_fog_color;\n";
  out += Varyings(k, "in");
  out += "out vec4 o_color;\n";
  out += "float Dot3(vec3 x, vec3 y) { return clamp(4.0 * dot(x - 0.5, y - 0.5), 0.0, 1.0); }\n";
  // Defines a sampling function per sampling stage, numbered as Stage calls it. A zero divisor
  // yields coordinates (0, 0) instead of a division by zero.
  for (int i = 0; i < k.stage_count; ++i) {
    if (!k.stages[i].samples) continue;
    const int set = k.stages[i].coord_set;
    out += "vec4 Sample" + Num(i) + "() {\n  vec2 uv = v_tex" + Num(set) + ".xy;\n";
    if (k.tex_projected[set]) out += "  float q = v_tex" + Num(set) + ".z;\n  uv *= q != 0.0 ? 1.0 / q : 0.0;\n";
    out += "  return texture(u_sampler[" + Num(i) + "], uv);\n}\n";
  }
  // The specular register gets alpha 1, so the fog factor a vertex may carry in v_specular.a does
  // not reach the stages. With no stages, the diffuse colour goes straight on.
  out += "void main() {\n"
         "  vec4 diffuse = v_diffuse;\n"
         "  vec4 specular = vec4(v_specular.rgb, 1.0);\n"
         "  vec4 current = diffuse, temp = vec4(0.0), tex = vec4(1.0);\n";
  for (int i = 0; i < k.stage_count; ++i) out += Stage(k.stages[i], i);
  out += "  vec4 c = current;\n";
  // Added after the last stage and before fog, so highlights are fogged too; alpha is untouched.
  if (k.specular_add) out += "  c.rgb = clamp(c.rgb + v_specular.rgb, 0.0, 1.0);\n";
  // Alpha is rounded to 0..255 to match the integer reference: 0.5 becomes 128. A key value of 0
  // emits no test.
  if (k.alpha_func) {
    out += "  uint a = uint(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5);\n";
    out += std::string("  if (!(") + Compare(k.alpha_func) + ")) discard;\n";
  }
  if (k.fog == 1) {
    out += "  float f = clamp(v_fog, 0.0, 1.0);\n";
  } else if (k.fog == 2) {
    // Table fog reads eye depth (w) under a perspective projection, else the depth value.
    out += std::string("  float depth = ") + (k.table_fog_w ? "1.0 / gl_FragCoord.w" : "gl_FragCoord.z") + ";\n";
    out += "  float f = clamp(" + FogFormula(k.table_fog, "depth") + ", 0.0, 1.0);\n";
  }
  // Fog colour 0.4, pixel 0.8 and f = 0.75 give 0.4 + 0.4 * 0.75 = 0.7. Only rgb is blended.
  if (k.fog) out += "  c.rgb = u_fog_color + (c.rgb - u_fog_color) * f;\n";
  out += "  o_color = clamp(c, 0.0, 1.0);\n}\n";
  return out;
}

}  // namespace platform::d3d9::gl
