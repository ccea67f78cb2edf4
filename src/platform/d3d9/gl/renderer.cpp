// One draw through OpenGL: the device's state translated as the software device translates it,
// its program found by key, Direct3D's conventions kept (pixel centres, depth range, winding,
// destination alpha of targets without alpha).
#include "platform/d3d9/gl/renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "platform/d3d9/draw.h"
#include "platform/d3d9/draw_setup.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/gl/images.h"
#include "platform/d3d9/gl/programs.h"

namespace platform::d3d9::gl {
namespace {

using namespace raster;

// First size of the vertex and index streams: 8 << 20 = 8388608 bytes each. Stream makes a larger
// store when one upload needs it.
constexpr std::size_t kStreamBytes = 8u << 20;

// Atomic because UnimplementedCount reads it without the mutex that CountUnimplemented takes for
// its log.
std::atomic<std::uint64_t> g_unimplemented{0};

// Direct3D multiplies row vectors from the left, so the product applies a first and b second:
// Multiply(world, view) takes a model's point to view space.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX out{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return out;
}

// Takes p as a row vector with w = 1, so the fourth row adds the translation. The fourth column is
// not read and nothing is divided by w, which suits view matrices but not projections.
D3DVECTOR Point(const D3DMATRIX& m, const D3DVECTOR& p) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

// Like Point but without the translation row, then scaled to length one. A zero vector stays zero
// instead of being divided by its length.
D3DVECTOR Direction(const D3DMATRIX& m, const D3DVECTOR& d) {
  D3DVECTOR v{d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
              d.x * m._13 + d.y * m._23 + d.z * m._33};
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > 0.0f) v = {v.x / length, v.y / length, v.z / length};
  return v;
}

// Unpacks alpha, red, green, blue from the high byte down into r, g, b, a order: 0x80FF0000
// becomes 1, 0, 0 and about 0.502.
void Vec4Of(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

void Vec4Of(const D3DCOLORVALUE& c, float out[4]) {
  out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
}

// The uniforms a draw's program reads: matrices, lights in view space, material, fog and the
// stages' colours.
Uniforms UniformsOf(const ProgramKey& key, const PipelineState& p, const D3DSURFACE_DESC& target) {
  // Starts from zeros so that whatever the key does not use, such as the lighting of an unlit draw
  // or the lights past lightCount, compares equal between draws. A stray value there would resend
  // a group and keep draws from joining.
  Uniforms u{};
  const D3DMATRIX world_view = Multiply(p.world, p.view);
  const D3DMATRIX world_view_projection = Multiply(world_view, p.projection);
  // The rows are copied as they lie. OpenGL reads the same sixteen floats as columns, which turns
  // Direct3D's row-vector matrix into the column-vector one without a transpose.
  std::memcpy(u.transform.world_view_projection, &world_view_projection, sizeof(D3DMATRIX));
  std::memcpy(u.transform.world_view, &world_view, sizeof(D3DMATRIX));
  std::memcpy(u.transform.world, &p.world, sizeof(D3DMATRIX));
  u.transform.target_size[0] = static_cast<float>(target.Width);
  u.transform.target_size[1] = static_cast<float>(target.Height);
  // Half a pixel in clip space, where the viewport is 2 wide: for a width of 640 a pixel is 2/640,
  // and half of it is 1/640. An empty viewport gives 0 instead of a division by zero.
  u.transform.pixel_shift[0] = p.viewport.width > 0 ? 1.0f / p.viewport.width : 0.0f;
  u.transform.pixel_shift[1] = p.viewport.height > 0 ? 1.0f / p.viewport.height : 0.0f;
  // Direct3D keeps texture matrices by stage, the program by coordinate set, so each set takes the
  // matrix of the stage that transforms it. A set with no such stage keeps a zero matrix.
  for (int set = 0; set < kMaxTexCoords; ++set)
    if (const int stage = TransformingStage(p, set); stage >= 0)
      std::memcpy(u.texture.matrix[set], &p.textureMatrices[stage], sizeof(D3DMATRIX));
  // Copied only when the key has clip planes, so that changing planes that are switched off does
  // not separate draws.
  if (key.clip_planes) std::memcpy(u.clip.planes, p.clipPlanes, sizeof u.clip.planes);
  u.fog.range[0] = p.fogStart, u.fog.range[1] = p.fogEnd, u.fog.range[2] = p.fogDensity;
  // Vec4Of writes four floats but the group has room for three, so the colour goes through a
  // temporary and its alpha is dropped.
  float fog_colour[4];
  Vec4Of(p.fogColor, fog_colour);
  std::memcpy(u.fog.colour, fog_colour, sizeof u.fog.colour);
  if (key.lit) {
    Uniforms::Lighting& l = u.lighting;
    Vec4Of(p.material.diffuse, l.material[0]);
    Vec4Of(p.material.ambient, l.material[1]);
    Vec4Of(p.material.specular, l.material[2]);
    Vec4Of(p.material.emissive, l.material[3]);
    l.power = p.material.power;
    Vec4Of(p.ambient, l.ambient);
    // The arrays hold eight lights, so lightCount must not exceed that.
    for (int i = 0; i < p.lightCount; ++i) {
      const Light& light = p.lights[i];
      l.type[i] = static_cast<GLint>(light.type);
      // Position and direction both go to view space through the view matrix alone, as lights are
      // given in world space. Only the position takes the translation.
      const D3DVECTOR at = Point(p.view, light.position), toward = Direction(p.view, light.direction);
      l.position[i][0] = at.x, l.position[i][1] = at.y, l.position[i][2] = at.z;
      l.direction[i][0] = toward.x, l.direction[i][1] = toward.y, l.direction[i][2] = toward.z;
      l.attenuation[i][0] = light.attenuation0, l.attenuation[i][1] = light.attenuation1;
      l.attenuation[i][2] = light.attenuation2;
      Vec4Of(light.diffuse, l.diffuse[i]);
      Vec4Of(light.specular, l.specular[i]);
      Vec4Of(light.ambient, l.light_ambient[i]);
      l.range[i] = light.range;
      l.falloff[i] = light.falloff;
      // theta and phi are the full angles of the inner and outer cones, so half of each is
      // measured from the axis. A phi of 90 degrees gives cos 45 = 0.707, and a cosine can be
      // compared with a dot product directly.
      l.cone[i][0] = std::cos(light.theta * 0.5f);
      l.cone[i][1] = std::cos(light.phi * 0.5f);
    }
  }
  Vec4Of(p.textureFactor, u.pixel.factor);
  for (int i = 0; i < kMaxStages; ++i) Vec4Of(p.stages[i].constant, u.pixel.constant[i]);
  // The reference stays an integer from 0 to 255; higher bits are dropped, so 0x1FF counts as
  // 0xFF.
  u.pixel.alpha_ref = p.alphaRef & 0xFF;
  return u;
}

// Whether a group differs from what the program last received (and takes the new values).
template <class Group>
bool Changed(bool sent, Group& last, const Group& now) {
  // Before the first send `last` is only zeros that OpenGL was never given, so `sent` must be
  // checked first: a group that is really all zeros would otherwise be skipped. Comparing bytes
  // can at worst resend equal values such as 0.0 and -0.0.
  if (sent && std::memcmp(&last, &now, sizeof(Group)) == 0) return false;
  last = now;
  return true;
}

// The program must be current, since the glUniform calls write to whichever program is; Flush sees
// to that.
void SendUniforms(Program& program, const Uniforms& u) {
  Uniforms& last = program.last;
  // Read before the flag is raised, so that on a program's first draw every group below counts as
  // changed, not just the first one.
  const bool sent = program.sent;
  program.sent = true;
  if (Changed(sent, last.transform, u.transform)) {
    const Uniforms::Transform& t = u.transform;
    glUniformMatrix4fv(program.world_view_projection, 1, GL_FALSE, t.world_view_projection);
    glUniformMatrix4fv(program.world_view, 1, GL_FALSE, t.world_view);
    glUniformMatrix4fv(program.world, 1, GL_FALSE, t.world);
    glUniform2fv(program.target_size, 1, t.target_size);
    glUniform2fv(program.pixel_shift, 1, t.pixel_shift);
  }
  if (Changed(sent, last.texture, u.texture))
    glUniformMatrix4fv(program.texture_matrix, kMaxTexCoords, GL_FALSE, &u.texture.matrix[0][0]);
  if (Changed(sent, last.clip, u.clip)) glUniform4fv(program.clip_plane, kMaxClipPlanes, &u.clip.planes[0][0]);
  if (Changed(sent, last.fog, u.fog)) {
    glUniform4fv(program.fog, 1, u.fog.range);
    glUniform3fv(program.fog_color, 1, u.fog.colour);
  }
  if (Changed(sent, last.lighting, u.lighting)) {
    const Uniforms::Lighting& l = u.lighting;
    glUniform4fv(program.material_diffuse, 1, l.material[0]);
    glUniform4fv(program.material_ambient, 1, l.material[1]);
    glUniform4fv(program.material_specular, 1, l.material[2]);
    glUniform4fv(program.material_emissive, 1, l.material[3]);
    glUniform1f(program.power, l.power);
    glUniform4fv(program.ambient, 1, l.ambient);
    // Whole arrays are sent, not just the lights in use; the unused entries are the zeros left by
    // UniformsOf.
    glUniform1iv(program.light_type, kMaxLights, l.type);
    glUniform3fv(program.light_position, kMaxLights, &l.position[0][0]);
    glUniform3fv(program.light_direction, kMaxLights, &l.direction[0][0]);
    glUniform3fv(program.light_attenuation, kMaxLights, &l.attenuation[0][0]);
    glUniform4fv(program.light_diffuse, kMaxLights, &l.diffuse[0][0]);
    glUniform4fv(program.light_specular, kMaxLights, &l.specular[0][0]);
    glUniform4fv(program.light_ambient, kMaxLights, &l.light_ambient[0][0]);
    glUniform1fv(program.light_range, kMaxLights, l.range);
    glUniform1fv(program.light_falloff, kMaxLights, l.falloff);
    glUniform2fv(program.light_cone, kMaxLights, &l.cone[0][0]);
  }
  if (Changed(sent, last.pixel, u.pixel)) {
    glUniform4fv(program.factor, 1, u.pixel.factor);
    glUniform4fv(program.constant, kMaxStages, &u.pixel.constant[0][0]);
    // Sent through the unsigned call because the type must match the shader's; OpenGL rejects a
    // float or signed call for an unsigned uniform.
    glUniform1ui(program.alpha_ref, u.pixel.alpha_ref);
  }
}

GLenum Mode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// Both interfaces number the comparisons in the same order (never, less, equal, less or equal,
// greater, not equal, greater or equal, always), so an offset is enough: kNever + 3 becomes
// GL_LEQUAL. Values outside the range pass always.
GLenum CompareOf(DWORD f) { return f >= kNever && f <= kAlways ? GL_NEVER + (f - kNever) : GL_ALWAYS; }

// The names cross over: OpenGL's plain GL_INCR and GL_DECR stop at the limits, so they serve the
// saturating operations, while the plain Direct3D ones need the _WRAP forms. Anything else keeps
// the stored value.
GLenum StencilOpOf(DWORD op) {
  switch (op) {
    case kZeroOp: return GL_ZERO;
    case kReplace: return GL_REPLACE;
    case kIncrSat: return GL_INCR;
    case kDecrSat: return GL_DECR;
    case kInvert: return GL_INVERT;
    case kIncr: return GL_INCR_WRAP;
    case kDecr: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// The two "both" values give only the source half here; DestBlendOf supplies the other half. The
// blend factor cases read the constant colour that Apply sets with glBlendColor.
GLenum BlendOf(DWORD b) {
  switch (b) {
    case kZero: return GL_ZERO;
    case kOne: return GL_ONE;
    case kSrcColor: return GL_SRC_COLOR;
    case kInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kSrcAlpha: return GL_SRC_ALPHA;
    case kInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kDestAlpha: return GL_DST_ALPHA;
    case kInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kDestColor: return GL_DST_COLOR;
    case kInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case kBothSrcAlpha: return GL_SRC_ALPHA;
    case kBothInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendFactor: return GL_CONSTANT_COLOR;
    case kInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
      CountUnimplemented("blend factor", b);
      return GL_ONE;
  }
}

// The destination factor, which the "both" source factors decide themselves.
GLenum DestBlendOf(DWORD source, DWORD dest) {
  // With a "both" source the given destination factor is not looked at, so an unknown value there
  // is not counted either. For example, kBothInvSrcAlpha gives GL_SRC_ALPHA whatever `dest` holds.
  if (source == kBothSrcAlpha) return GL_ONE_MINUS_SRC_ALPHA;
  if (source == kBothInvSrcAlpha) return GL_SRC_ALPHA;
  return BlendOf(dest);
}

// Values without a case, the plain add among them, fall to addition and are not counted.
GLenum BlendOpOf(DWORD op) {
  switch (op) {
    case kOpSubtract: return GL_FUNC_SUBTRACT;
    case kOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kOpMin: return GL_MIN;
    case kOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLint AddressOf(DWORD address) {
  switch (address) {
    case kMirror: return GL_MIRRORED_REPEAT;
    case kClamp: return GL_CLAMP_TO_EDGE;
    case kBorder: return GL_CLAMP_TO_BORDER;
    case kMirrorOnce:
      // Mirroring once is drawn as clamping: coordinates from 0 to 1 look the same, while those
      // below 0 take the edge texel instead of the mirrored image.
      CountUnimplemented("address mode", address);
      return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

// OpenGL packs the filter within a level and the choice between levels into one value. Linear with
// a point mip filter gives GL_LINEAR_MIPMAP_NEAREST; any mip filter not tested here leaves the
// smaller levels unused. Anisotropic counts as linear, its degree being set apart in BindSamplers.
GLint MinFilterOf(DWORD min, DWORD mip) {
  const bool linear = min == kFilterLinear || min == kFilterAnisotropic;
  if (mip == kFilterPoint) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == kFilterLinear || mip == kFilterAnisotropic) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

// The pixels a draw may reach: the viewport inside the target, within the scissor rectangle.
RECT ClipRect(const PipelineState& p, const D3DSURFACE_DESC& target) {
  // A viewport at x 100 and 600 wide on a 640 wide target ends at 700 and is cut to 640. When the
  // rectangles do not meet, the result can have right below left; Scissor turns that into an empty
  // area.
  RECT r{static_cast<LONG>(p.viewport.x), static_cast<LONG>(p.viewport.y),
         static_cast<LONG>(p.viewport.x + p.viewport.width), static_cast<LONG>(p.viewport.y + p.viewport.height)};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, static_cast<LONG>(target.Width));
  r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(target.Height));
  if (p.scissor) {
    r.left = std::max(r.left, p.scissorRect.left);
    r.top = std::max(r.top, p.scissorRect.top);
    r.right = std::min(r.right, p.scissorRect.right);
    r.bottom = std::min(r.bottom, p.scissorRect.bottom);
  }
  return r;
}

// glScissor rejects negative sizes and would leave the previous rectangle in force, so an inverted
// one becomes size 0, which lets no pixel through. The top goes in as OpenGL's lower edge without
// a flip: row 0 of an image is Direct3D's top row.
void Scissor(const RECT& r) {
  glScissor(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
}

}  // namespace

// Adds one on each call but logs each pair of name and value only once, so a state that stays set
// raises the count draw after draw without flooding the log. The mutex guards only the set of
// logged pairs.
void CountUnimplemented(const char* what, DWORD value) {
  ++g_unimplemented;
  static std::mutex mutex;
  static std::set<std::pair<std::string, DWORD>> logged;
  const std::lock_guard lock(mutex);
  if (logged.emplace(what, value).second)
    std::fprintf(stderr, "Direct3D (GL): %s %lu is drawn in a simpler way than the software device draws it.\n", what,
                 static_cast<unsigned long>(value));
}

std::uint64_t UnimplementedCount() { return g_unimplemented; }

// Needs a current context, and keeps references, so the images and programs must outlive the
// renderer.
Renderer::Renderer(Images& images, Programs& programs) : images_(images), programs_(programs) {
  glGenVertexArrays(1, &vertex_array_);
  // Bound before the buffers because the vertex array records the element buffer binding; without
  // a bound one, core OpenGL accepts neither attribute pointers nor indexed draws.
  glBindVertexArray(vertex_array_);
  for (StreamBuffer* b : {&vertex_stream_, &index_stream_}) {
    glGenBuffers(1, &b->name);
    b->size = kStreamBytes;
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertex_stream_.name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_stream_.name);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
  glGenSamplers(kMaxStages, samplers_);
  anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  // Apply chooses the face to cull on the assumption that counter-clockwise is the front, so this
  // must stay as it is.
  glFrontFace(GL_CCW);
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colours
  glDisable(GL_DITHER);  // the software device writes colours undithered
}

// Waiting draws are dropped, not drawn; only the references that Draw took are given back. The
// depth surface may be null, the target of an open batch never is.
Renderer::~Renderer() {
  if (batch_.open) {
    if (batch_.depth) batch_.depth->Release();
    batch_.target->Release();
  }
  glDeleteSamplers(kMaxStages, samplers_);
  glDeleteBuffers(1, &vertex_stream_.name);
  glDeleteBuffers(1, &index_stream_.name);
  glDeleteVertexArrays(1, &vertex_array_);
}

// Appends data to the stream of the given target and returns its byte offset there. It leaves that
// buffer bound, which Flush relies on when it sets attribute pointers. The size must not be zero,
// as OpenGL refuses to map an empty range.
GLintptr Renderer::Stream(GLenum target, const void* data, std::size_t size, std::size_t alignment) {
  StreamBuffer& b = target == GL_ARRAY_BUFFER ? vertex_stream_ : index_stream_;
  glBindBuffer(target, b.name);
  // Rounds up to the next multiple: with 100 bytes used and an alignment of 16, (100 + 15) / 16 *
  // 16 = 112.
  std::size_t at = (b.used + alignment - 1) / alignment * alignment;
  if (size > b.size || at + size > b.size) {
    // A new store for the buffer: draws still reading the old one keep it.
    b.size = std::max(b.size, size);
    glBufferData(target, static_cast<GLsizeiptr>(b.size), nullptr, GL_STREAM_DRAW);
    at = 0;
  }
  // Unsynchronized mapping does not wait for the GPU. That holds only because `used` grows
  // steadily within one store, so no range a pending draw may still read is written twice; going
  // back to 0 therefore needs the new store above.
  void* out = glMapBufferRange(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size),
                               GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
  if (out) {
    std::memcpy(out, data, size);
    glUnmapBuffer(target);
  }
  b.used = at + size;
  return static_cast<GLintptr>(at);
}

namespace {

// The fixed state of a draw; values the GL device does not implement are counted.
FixedState FixedOf(const PipelineState& p, const DeviceState& state, bool pretransformed, const D3DSURFACE_DESC& target) {
  FixedState f;
  // Draws are joined by comparing signatures byte for byte, so padding and the fields of disabled
  // features must be zero. The values of a switched-off blend or stencil are left out below for
  // the same reason.
  std::memset(&f, 0, sizeof f);
  const DWORD* rs = state.render_states;
  f.cull = p.cullMode;
  if (p.fillMode == kFillPoint) CountUnimplemented("fill mode", p.fillMode);
  f.wireframe = p.fillMode == kFillWireframe;
  // A test that always passes and writes nothing has no effect, so it is left off. Always passing
  // with writes must keep the test on, because OpenGL writes no depth while the test is disabled.
  f.depth_test = state.depth_stencil != nullptr && p.zEnable && !(p.zFunc == kAlways && !p.zWrite);
  if (f.depth_test) {
    f.depth_func = CompareOf(p.zFunc);
    f.depth_write = p.zWrite;
  }
  f.depth_bias = p.depthBias;
  f.slope_bias = p.slopeScaleDepthBias;
  // Without a depth-stencil surface there is nothing to test, whatever the state says.
  f.stencil = state.depth_stencil != nullptr && p.stencil;
  if (f.stencil) {
    // One set of functions and operations is kept, and Apply gives it to both faces.
    if (rs[D3DRS_TWOSIDEDSTENCILMODE]) CountUnimplemented("two-sided stencil", rs[D3DRS_TWOSIDEDSTENCILMODE]);
    f.stencil_func = CompareOf(p.stencilFunc);
    f.stencil_ref = p.stencilRef & 0xFF;
    f.stencil_mask = p.stencilMask;
    f.stencil_write_mask = p.stencilWriteMask;
    f.stencil_fail = StencilOpOf(p.stencilFail);
    f.stencil_zfail = StencilOpOf(p.stencilZFail);
    f.stencil_pass = StencilOpOf(p.stencilPass);
  }
  f.blend = p.blend;
  if (f.blend) {
    // The alpha factors are filled in only when they are used; otherwise they stay zero and Apply
    // takes the calls that cover colour and alpha together.
    f.separate = p.separateAlpha;
    f.source = BlendOf(p.srcBlend);
    f.dest = DestBlendOf(p.srcBlend, p.destBlend);
    f.op = BlendOpOf(p.blendOp);
    if (f.separate) {
      f.source_alpha = BlendOf(p.srcBlendAlpha);
      f.dest_alpha = DestBlendOf(p.srcBlendAlpha, p.destBlendAlpha);
      f.op_alpha = BlendOpOf(p.blendOpAlpha);
    }
    f.factor = p.blendFactor;
  }
  // A target without alpha keeps its alpha at one, which blending then reads.
  f.write_mask = p.colorWriteMask & (HasAlpha(target.Format) ? 0xFu : 0x7u);
  // The rectangle is part of the signature, so draws with different viewports or scissors are not
  // joined.
  const RECT clip = ClipRect(p, target);
  f.scissor[0] = clip.left, f.scissor[1] = clip.top, f.scissor[2] = clip.right, f.scissor[3] = clip.bottom;
  f.pretransformed = pretransformed;
  // Pretransformed vertices are already in target pixels, so the viewport serves them only through
  // the rectangle above, and user clip planes do not apply. Both are left zero.
  if (!pretransformed) {
    const float viewport[6] = {p.viewport.x, p.viewport.y, p.viewport.width, p.viewport.height, p.viewport.minZ,
                               p.viewport.maxZ};
    std::memcpy(f.viewport, viewport, sizeof viewport);
    f.clip_planes = p.clipPlaneEnable;
  }
  f.target_width = target.Width;
  f.target_height = target.Height;
  // glPointSize rejects sizes of zero or less, and a point smaller than a pixel could vanish.
  f.point_size = std::max(1.0f, p.pointSize);
  if (rs[D3DRS_VERTEXBLEND]) CountUnimplemented("vertex blend", rs[D3DRS_VERTEXBLEND]);
  if (rs[D3DRS_POINTSPRITEENABLE]) CountUnimplemented("point sprites", rs[D3DRS_POINTSPRITEENABLE]);
  return f;
}

// Switches each feature on or off explicitly, since OpenGL's state outlives the draw and Clear,
// Fill and Blit leave their own masks and scissor behind. Settings of a disabled feature are not
// sent, as they have no effect.
void Apply(const FixedState& f) {
  // Winding as seen on Direct3D's screen (y down) is the opposite of OpenGL's for the same numbers.
  if (f.cull == kCullNone) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(f.cull == kCullCw ? GL_FRONT : GL_BACK);
  }
  glPolygonMode(GL_FRONT_AND_BACK, f.wireframe ? GL_LINE : GL_FILL);
  if (f.depth_test) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(f.depth_func);
    glDepthMask(f.depth_write ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  if (f.depth_bias != 0.0f || f.slope_bias != 0.0f) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_POLYGON_OFFSET_LINE);
    // Direct3D's bias is a depth value, OpenGL's a count of the smallest depth steps, so it is
    // scaled by 2^24 - 1: a bias of 0.0001 becomes about 1678 units. OpenGL takes the slope factor
    // first.
    glPolygonOffset(f.slope_bias, f.depth_bias * 16777215.0f);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
  }
  if (f.stencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(f.stencil_func, static_cast<GLint>(f.stencil_ref), f.stencil_mask);
    // The three operations come in OpenGL's order: stencil fails, depth fails, both pass.
    glStencilOp(f.stencil_fail, f.stencil_zfail, f.stencil_pass);
    glStencilMask(f.stencil_write_mask);
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  if (f.blend) {
    glEnable(GL_BLEND);
    if (f.separate) {
      glBlendFuncSeparate(f.source, f.dest, f.source_alpha, f.dest_alpha);
      glBlendEquationSeparate(f.op, f.op_alpha);
    } else {
      glBlendFunc(f.source, f.dest);
      glBlendEquation(f.op);
    }
    float factor[4];
    Vec4Of(f.factor, factor);
    glBlendColor(factor[0], factor[1], factor[2], factor[3]);
  } else {
    glDisable(GL_BLEND);
  }
  glColorMask((f.write_mask & kWriteRed) != 0, (f.write_mask & kWriteGreen) != 0, (f.write_mask & kWriteBlue) != 0,
              (f.write_mask & kWriteAlpha) != 0);
  // Stays on even when Direct3D's scissor is off, because the rectangle also carries the
  // viewport's limits. For pretransformed draws it alone does so, their OpenGL viewport being the
  // whole target.
  glEnable(GL_SCISSOR_TEST);
  Scissor(RECT{f.scissor[0], f.scissor[1], f.scissor[2], f.scissor[3]});
  if (f.pretransformed) {
    glViewport(0, 0, static_cast<GLsizei>(f.target_width), static_cast<GLsizei>(f.target_height));
    glDepthRange(0.0, 1.0);
    glEnable(GL_DEPTH_CLAMP);  // screen depths are drawn as given, never clipped
  } else {
    // The y goes in unflipped, as in Scissor.
    glViewport(static_cast<GLint>(f.viewport[0]), static_cast<GLint>(f.viewport[1]), static_cast<GLsizei>(f.viewport[2]),
               static_cast<GLsizei>(f.viewport[3]));
    glDepthRange(f.viewport[4], f.viewport[5]);
    glDisable(GL_DEPTH_CLAMP);
  }
  for (int i = 0; i < kMaxClipPlanes; ++i)
    (f.clip_planes & (1u << i)) ? glEnable(GL_CLIP_DISTANCE0 + i) : glDisable(GL_CLIP_DISTANCE0 + i);
  glPointSize(f.point_size);
}

// The list indices of a call's primitives: strips and fans taken apart as the software device
// takes them (odd strip triangles keep their winding and first vertex), lines into segments.
void ListIndices(D3DPRIMITIVETYPE type, UINT primitives, const VertexRange& range, UINT low, UINT base,
                 std::vector<std::uint32_t>& out) {
  // Turns the k-th vertex of the call into an index in the batch. The call's vertices from `low`
  // on are copied to position `base`, so with low 100 and base 40 the index 105 becomes 45.
  // Without indices, the vertices simply follow range.first.
  const auto at = [&](UINT k) -> std::uint32_t {
    const UINT index = !range.indices     ? range.first + k
                       : range.indices32 ? static_cast<const std::uint32_t*>(range.indices)[k]
                                         : static_cast<const std::uint16_t*>(range.indices)[k];
    return index - low + base;
  };
  switch (type) {
    case D3DPT_POINTLIST:
      for (UINT i = 0; i < primitives; ++i) out.push_back(at(i));
      break;
    case D3DPT_LINELIST:
      for (UINT i = 0; i < primitives * 2; ++i) out.push_back(at(i));
      break;
    case D3DPT_LINESTRIP:
      // Segments share no state with their neighbours once written out, so several strips can
      // stand in one list: 3 segments over 4 vertices become 6 indices.
      for (UINT i = 0; i < primitives; ++i) out.insert(out.end(), {at(i), at(i + 1)});
      break;
    case D3DPT_TRIANGLESTRIP:
      // Triangle 0 is 0, 1, 2 and triangle 1 is 1, 3, 2. Swapping the last two vertices rather
      // than the first two keeps the vertex that flat shading takes its colours from.
      for (UINT i = 0; i < primitives; ++i)
        out.insert(out.end(), (i & 1) ? std::initializer_list<std::uint32_t>{at(i), at(i + 2), at(i + 1)}
                                      : std::initializer_list<std::uint32_t>{at(i), at(i + 1), at(i + 2)});
      break;
    case D3DPT_TRIANGLEFAN:
      // Every triangle starts at the shared centre: the third one is 0, 3, 4.
      for (UINT i = 0; i < primitives; ++i) out.insert(out.end(), {at(0), at(i + 1), at(i + 2)});
      break;
    default:
      for (UINT i = 0; i < primitives * 3; ++i) out.push_back(at(i));
      break;
  }
}

// Must agree with ListIndices: strips and fans have become plain lists by then. It also lets a
// strip join a triangle list, since both have the same mode in their signatures.
GLenum ListMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP: return GL_LINES;
    default: return GL_TRIANGLES;
  }
}

}  // namespace

// Binds the textures and samplers of the stages that the program samples. Other units keep what
// they had, which the program does not read.
void Renderer::BindSamplers(const Signature& g) {
  for (int i = 0; i < kMaxStages; ++i) {
    if (!g.key.stages[i].samples || i >= g.key.stage_count) continue;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
    glBindTexture(GL_TEXTURE_2D, g.textures[i]);
    const GLuint sampler = samplers_[i];
    // A bound sampler object overrides the filter and address settings stored in the texture, so
    // one texture can be sampled differently by two stages.
    glBindSampler(static_cast<GLuint>(i), sampler);
    const SamplerSettings& settings = g.samplers[i];
    // Each stage has its own sampler object, and these copies mirror what it last received. The
    // flag is needed because a new sampler holds OpenGL's defaults, not the zeros or other values
    // of the copy.
    if (sampler_set_[i] && std::memcmp(&sampler_settings_[i], &settings, sizeof settings) == 0) continue;
    sampler_set_[i] = true;
    sampler_settings_[i] = settings;
    const SamplerState& s = settings.state;
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressOf(s.addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressOf(s.addressV));
    float border[4];
    Vec4Of(s.borderColor, border);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s.magFilter == kFilterPoint || s.magFilter == kFilterNone
                                                            ? GL_NEAREST
                                                            : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilterOf(s.minFilter, s.mipFilter));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, s.mipLodBias);
    // Set only with the extension, since the parameter is otherwise an error. Draw has already
    // limited the value to 1 to 16.
    if (anisotropy_) glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(settings.anisotropy));
  }
  glActiveTexture(GL_TEXTURE0);
}

// Translates the call and adds it to the open batch; nothing reaches OpenGL's draw call until
// Flush. False means only that there is no render target this renderer can use. Draws that are
// skipped for other reasons return true.
bool Renderer::Draw(const DeviceState& state, D3DPRIMITIVETYPE type, UINT primitive_count, const VertexLayout& layout,
                    const VertexRange& range) {
  auto* target = dynamic_cast<Surface*>(state.render_targets[0]);
  if (!target) return false;
  auto* depth = dynamic_cast<Surface*>(state.depth_stencil);
  PipelineState p;
  SetDefaultState(p);
  TextureView views[kMaxStages];
  TranslateState(state, p, views);
  int unimplemented = 0;
  const ProgramKey key = KeyOf(p, layout, unimplemented);
  if (unimplemented) CountUnimplemented("texture stage state", static_cast<DWORD>(unimplemented));
  Program* program = programs_.Get(key);
  // The failure was logged when the key was first compiled, so the draw is dropped quietly.
  if (!program) return true;

  // The vertices the call reads: [low, high).
  UINT low = range.first, high = range.first + range.count;
  const UINT index_count = VerticesFor(type, primitive_count);
  if (range.indices) {
    // Finds the span of vertices the indices really use, so that only those are copied. Indices 7,
    // 3 and 5 give low 3 and high 8.
    UINT least = ~0u, most = 0;
    for (UINT i = 0; i < index_count; ++i) {
      const UINT index = range.indices32 ? static_cast<const std::uint32_t*>(range.indices)[i]
                                         : static_cast<const std::uint16_t*>(range.indices)[i];
      least = std::min(least, index);
      most = std::max(most, index);
    }
    if (most >= range.available) return true;  // indices past the vertices: a caller fault, nothing drawn
    low = least;
    high = most + 1;
  } else if (index_count > range.count) {
    return true;
  }
  // Also catches a call with no primitives: its indices are never scanned, so least stays at the
  // highest value and most at 0, which puts high below low.
  if (high <= low) return true;

  // Its signature; a draw of the joined draws' signature joins them.
  Signature& g = next_;
  // Zeroed as raw bytes because the comparison below is a memcmp: stages that sample nothing, and
  // padding, must not hold leftovers of the previous draw in this reused member.
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  g.target = target;
  g.depth = depth;
  g.key = key;
  g.uniforms = UniformsOf(key, p, target->desc());
  g.fixed = FixedOf(p, state, layout.pretransformed, target->desc());
  for (int i = 0; i < key.stage_count; ++i) {
    if (!key.stages[i].samples) continue;
    const SamplerState& s = p.samplers[i];
    g.textures[i] = images_.Sampled(state.textures[i], s.maxMipLevel);
    g.samplers[i].state = s;
    g.samplers[i].state.maxMipLevel = 0;  // a texture parameter, set with the texture
    const bool anisotropic = anisotropy_ && (s.minFilter == kFilterAnisotropic || s.magFilter == kFilterAnisotropic);
    // Requests are held to 1 to 16, so 0 becomes 1 and 32 becomes 16. Without anisotropic
    // filtering it is 1 whatever the state holds, so that an unused setting does not separate
    // draws.
    g.samplers[i].anisotropy = anisotropic ? std::clamp<DWORD>(state.sampler_states[i][D3DSAMP_MAXANISOTROPY], 1, 16) : 1;
  }
  // Flush reads these by position: 0 stride, 1 position, 2 pretransformed, 3 normal, 4 diffuse, 5
  // specular, 7 and 8 the texture coordinate offsets, 9 and 10 their sizes. Any change of order
  // must be made there too.
  const int layout_words[12] = {static_cast<int>(layout.stride), layout.position, layout.pretransformed, layout.normal,
                                layout.diffuse, layout.specular, layout.pointSize, layout.texCoord[0],
                                layout.texCoord[1], layout.texCoordSize[0], layout.texCoordSize[1], 0};
  std::memcpy(g.layout, layout_words, sizeof layout_words);
  g.mode = ListMode(type);
  // Half of a stream's first size, so joined draws fit it without growth. The limit only stops
  // joining: a single draw above it still opens a batch of its own, and Stream enlarges the store.
  constexpr std::size_t kMostJoinedBytes = 4u << 20;
  if (batch_.open && (std::memcmp(&batch_.signature, &g, sizeof g) != 0 ||
                      batch_.vertices.size() + static_cast<std::size_t>(high - low) * layout.stride > kMostJoinedBytes))
    Flush();
  // The batch takes references to its surfaces because the application may release them before
  // Flush. The program needs none, as Programs keeps it at a fixed address.
  if (!batch_.open) {
    batch_.open = true;
    batch_.signature = g;
    batch_.program = program;
    batch_.target = target;
    target->AddRef();
    batch_.depth = depth;
    if (depth) depth->AddRef();
  }
  // Copied now, so the caller may change or free its vertices as soon as Draw returns.
  const BYTE* from = range.bytes + static_cast<std::size_t>(low) * layout.stride;
  batch_.vertices.insert(batch_.vertices.end(), from, from + static_cast<std::size_t>(high - low) * layout.stride);
  // vertex_count is still the number of vertices before this call, which is where its own begin;
  // it may be raised only afterwards. With 40 already there, this call's first vertex has index
  // 40.
  ListIndices(type, primitive_count, range, low, batch_.vertex_count, batch_.indices);
  batch_.vertex_count += high - low;
  return true;
}

// Draws the joined calls as one and closes the batch. The steps depend on each other: the program
// must be current before its uniforms are sent, and the vertex array bound before attributes and
// indices are set.
void Renderer::Flush() {
  if (!batch_.open) return;
  Batch& b = batch_;
  const Signature& g = b.signature;
  // If the target cannot be bound the batch is dropped, but it is still emptied and its references
  // released below.
  if (!b.indices.empty() && images_.BindTarget(b.target, b.depth)) {
    ++draw_calls_;
    glUseProgram(b.program->name);
    glBindVertexArray(vertex_array_);
    // Must come before the attribute pointers, which record the buffer bound at that moment. The
    // offset returned changes from batch to batch, so the pointers are set anew each time.
    const GLintptr base = Stream(GL_ARRAY_BUFFER, b.vertices.data(), b.vertices.size(), 16);
    const GLsizei stride = g.layout[0];
    const auto attribute = [&](GLuint location, int offset, GLint size, GLenum kind, bool normalized) {
      // A negative offset marks an element the vertices do not carry. Its array must be switched
      // off, or it would go on reading with the pointer of an earlier layout.
      if (offset < 0) {
        glDisableVertexAttribArray(location);
        return;
      }
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, size, kind, normalized ? GL_TRUE : GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offset));
    };
    // Pretransformed positions have a fourth float, the reciprocal of w.
    attribute(0, g.layout[1], g.layout[2] ? 4 : 3, GL_FLOAT, false);
    attribute(1, g.layout[3], 3, GL_FLOAT, false);
    // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA in place of a size makes
    // OpenGL reorder it, and it requires normalized unsigned bytes.
    attribute(2, g.layout[4], GL_BGRA, GL_UNSIGNED_BYTE, true);
    attribute(3, g.layout[5], GL_BGRA, GL_UNSIGNED_BYTE, true);
    // Locations 4 and up take the coordinate sets. glVertexAttribPointer accepts only 1 to 4
    // components, hence the clamp.
    for (int set = 0; set < kMaxTexCoords; ++set)
      attribute(static_cast<GLuint>(4 + set), g.layout[7 + set], std::clamp(g.layout[9 + set], 1, 4), GL_FLOAT, false);
    SendUniforms(*b.program, g.uniforms);
    BindSamplers(g);
    Apply(g.fixed);
    // Streamed while the renderer's vertex array is bound, as the element buffer binding belongs
    // to it. The indices are 32 bits wide, so the size is four bytes each and the offset is
    // aligned to four.
    const GLintptr at = Stream(GL_ELEMENT_ARRAY_BUFFER, b.indices.data(), b.indices.size() * 4, 4);
    glDrawElements(g.mode, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_INT, reinterpret_cast<const void*>(at));
  }
  b.open = false;
  // clear keeps the capacity, so later batches seldom allocate.
  b.vertices.clear();
  b.indices.clear();
  b.vertex_count = 0;
  b.program = nullptr;
  Surface* target = b.target;
  Surface* depth = b.depth;
  // The batch is closed and its pointers cleared before the releases, so if a release destroys a
  // surface, the batch no longer refers to it.
  b.target = b.depth = nullptr;
  if (depth) depth->Release();
  target->Release();
}

bool Renderer::Clear(const DeviceState& state, const std::vector<RECT>& parts, DWORD flags, D3DCOLOR color, float z,
                     DWORD stencil) {
  // Waiting draws were issued before this clear and must reach the target first.
  Flush();
  auto* target = dynamic_cast<Surface*>(state.render_targets[0]);
  auto* depth = dynamic_cast<Surface*>(state.depth_stencil);
  if (!target || !images_.BindTarget(target, depth)) return false;
  const bool alpha = HasAlpha(target->desc().Format);
  // A target without alpha is cleared to alpha one whatever the colour says, matching the write
  // mask in FixedOf that never changes it.
  glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
               alpha ? (color >> 24) / 255.0f : 1.0f);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil & 0xFF));
  // glClear obeys the colour, depth and stencil masks that the last draw left, so all are opened.
  // They need not be put back, since Apply sets those the next draw uses.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) mask |= GL_COLOR_BUFFER_BIT;
  // Depth and stencil flags are ignored when no depth surface is bound.
  if (depth && (flags & D3DCLEAR_ZBUFFER)) mask |= GL_DEPTH_BUFFER_BIT;
  if (depth && (flags & D3DCLEAR_STENCIL)) mask |= GL_STENCIL_BUFFER_BIT;
  glEnable(GL_SCISSOR_TEST);
  // Each rectangle is cleared through the scissor. An empty list clears nothing, so the caller
  // must pass the whole area for a full clear.
  for (const RECT& part : parts) {
    Scissor(part);
    glClear(mask);
  }
  return true;
}

// Fills a rectangle of any surface that can be bound, not just the current render target. The
// surface is bound for drawing only, and false is returned if that fails.
bool Renderer::Fill(Surface* surface, const RECT& rect, D3DCOLOR color) {
  Flush();
  if (!images_.BindRead(surface, GL_DRAW_FRAMEBUFFER)) return false;
  const bool alpha = HasAlpha(surface->desc().Format);
  glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
               alpha ? (color >> 24) / 255.0f : 1.0f);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The scissor is what confines glClear to the rectangle; without it the whole surface would be
  // filled.
  glEnable(GL_SCISSOR_TEST);
  Scissor(rect);
  glClear(GL_COLOR_BUFFER_BIT);
  return true;
}

bool Renderer::Blit(Surface* source, const RECT& from, Surface* dest, const RECT& to, bool linear) {
  // Waiting draws may write the source or the destination, so they must be finished before the
  // copy.
  Flush();
  // The destination first: making its framebuffer binds both targets.
  if (!images_.BindRead(dest, GL_DRAW_FRAMEBUFFER) || !images_.BindRead(source, GL_READ_FRAMEBUFFER)) return false;
  // The scissor test also limits blits, so a rectangle left by an earlier draw would cut the copy.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Both rectangles keep their top first, so the image is not flipped. Where their sizes differ it
  // is stretched with the chosen filter.
  glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                    GL_COLOR_BUFFER_BIT, linear ? GL_LINEAR : GL_NEAREST);
  // A destination without alpha keeps its alpha at one.
  if (!HasAlpha(dest->desc().Format) && HasAlpha(source->desc().Format)) {
    // Only alpha is written, and only within the destination rectangle, so the copied colours and
    // the rest of the surface stay. A source without alpha needs none of this, as its own alpha is
    // already one.
    glEnable(GL_SCISSOR_TEST);
    Scissor(to);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  return true;
}

}  // namespace platform::d3d9::gl
