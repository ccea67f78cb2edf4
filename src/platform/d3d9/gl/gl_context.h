// An OpenGL 3.3 core context of the GL device: made through EGL without a window surface (every
// picture is drawn into framebuffer objects and presented through the window layer), current on
// the thread that made it.
#pragma once

#include <memory>
#include <string>

namespace platform::d3d9::gl {

class Context {
 public:
  // A new context, or null with the reason in `why` (no EGL display, no 3.3 core context).
  static std::unique_ptr<Context> Create(std::string& why);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Makes the context current on the calling thread; false when it cannot be.
  bool MakeCurrent();
  bool IsCurrent() const;
  // GL_RENDERER, and whether it is one of Mesa's software renderers.
  const std::string& renderer() const { return renderer_; }
  bool software() const { return IsSoftwareRenderer(renderer_); }
  // Whether the context reports a reset (a lost context) since it was made.
  bool WasReset() const;

  static bool IsSoftwareRenderer(const std::string& renderer);

 private:
  Context() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  bool robust_ = false;
  std::string renderer_;
};

}  // namespace platform::d3d9::gl
