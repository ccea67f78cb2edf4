// Compiling and linking the generated programs, and finding their uniforms.
#include "platform/d3d9/gl/programs.h"

#include <cstdio>
#include <vector>

namespace platform::d3d9::gl {
namespace {

// Fetches the log of a program or a shader. The length OpenGL reports includes the closing zero;
// when it is 0 the buffer is still one zeroed char, so the result is an empty string.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1));
  program ? glGetProgramInfoLog(object, length, nullptr, text.data())
          : glGetShaderInfoLog(object, length, nullptr, text.data());
  return text.data();
}

// Hands the caller ownership of the shader, or 0 after logging the error with the whole text.
// OpenGL never names a shader 0, so Get can test the result directly.
GLuint Compile(GLenum kind, const std::string& text) {
  const GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::fprintf(stderr, "Direct3D (GL): a generated shader does not compile: %s\n%s\n", InfoLog(shader, false).c_str(),
                 text.c_str());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// A uniform that the key's text leaves out, or that the linker drops, gets location -1. OpenGL
// ignores values sent to -1, so SendUniforms need not know which uniforms a program has.
void FindUniforms(Program& p) {
  const auto at = [&](const char* name) { return glGetUniformLocation(p.name, name); };
  p.world_view_projection = at("u_world_view_projection");
  p.world_view = at("u_world_view");
  p.world = at("u_world");
  p.target_size = at("u_target_size");
  p.pixel_shift = at("u_pixel_shift");
  p.texture_matrix = at("u_texture_matrix");
  p.clip_plane = at("u_clip_plane");
  p.fog = at("u_fog");
  p.fog_color = at("u_fog_color");
  p.material_diffuse = at("u_material_diffuse");
  p.material_ambient = at("u_material_ambient");
  p.material_specular = at("u_material_specular");
  p.material_emissive = at("u_material_emissive");
  p.power = at("u_power");
  p.ambient = at("u_ambient");
  p.light_type = at("u_light_type");
  p.light_position = at("u_light_position");
  p.light_direction = at("u_light_direction");
  p.light_attenuation = at("u_light_attenuation");
  p.light_diffuse = at("u_light_diffuse");
  p.light_specular = at("u_light_specular");
  p.light_ambient = at("u_light_ambient");
  p.light_range = at("u_light_range");
  p.light_falloff = at("u_light_falloff");
  p.light_cone = at("u_light_cone");
  p.factor = at("u_factor");
  p.constant = at("u_constant");
  p.alpha_ref = at("u_alpha_ref");
  // Each stage samples the texture unit of its number.
  glUseProgram(p.name);
  // Unit numbers are stored in the program, so setting them once after linking is enough.
  // glUniform1iv acts on the current program, hence the glUseProgram before it, which stays in
  // effect afterwards.
  const GLint units[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  if (const GLint samplers = at("u_sampler"); samplers >= 0) glUniform1iv(samplers, 8, units);
}

}  // namespace

// The context that made the programs must still be current here.
Programs::~Programs() {
  for (auto& [key, program] : programs_)
    if (program->name) glDeleteProgram(program->name);
}

// A failed key is stored too, with name 0, so later calls return null at once without compiling or
// logging again. The unique_ptr keeps each Program at one address while the map grows, which lets
// the renderer's batch hold the pointer.
Program* Programs::Get(const ProgramKey& key) {
  auto found = programs_.find(key);
  if (found != programs_.end()) return found->second->name ? found->second.get() : nullptr;
  auto program = std::make_unique<Program>();
  // Counts the first attempt at each key, including one that fails.
  ++compiled_;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, VertexShaderText(key));
  const GLuint fragment = vertex ? Compile(GL_FRAGMENT_SHADER, FragmentShaderText(key)) : 0;
  if (vertex && fragment) {
    const GLuint name = glCreateProgram();
    glAttachShader(name, vertex);
    glAttachShader(name, fragment);
    glLinkProgram(name);
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (ok) {
      program->name = name;
      FindUniforms(*program);
    } else {
      std::fprintf(stderr, "Direct3D (GL): a generated program does not link: %s\n", InfoLog(name, true).c_str());
      glDeleteProgram(name);
    }
  }
  // A shader attached to a linked program is only marked here and goes away with the program.
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  // Taken before the move below empties the unique_ptr.
  Program* result = program->name ? program.get() : nullptr;
  programs_.emplace(key, std::move(program));
  return result;
}

}  // namespace platform::d3d9::gl
