// The GL device's context through EGL: Mesa's surfaceless platform where it exists (no display
// needed, the hardware driver's render node when there is one), else the default display.
#define EGL_NO_X11
#include "platform/d3d9/gl/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <dlfcn.h>

#include <mutex>

namespace platform::d3d9::gl {
namespace {

// One EGL display for the process, initialised once (EGL keeps it until exit).
EGLDisplay ProcessDisplay(std::string& why) {
  static std::once_flag once;
  static EGLDisplay display = EGL_NO_DISPLAY;
  static std::string failure;
  // Runs once per process, and threads arriving together wait for it. A failure is kept as well,
  // so later calls get the same reason without another attempt.
  std::call_once(once, [] {
    // Without the EGL library the function loader could not answer at all.
    if (!dlopen("libEGL.so.1", RTLD_LAZY | RTLD_GLOBAL)) {
      failure = "no EGL library";
      return;
    }
    EGLDisplay d = EGL_NO_DISPLAY;
    // EGL_NO_DISPLAY asks for client extensions, which can be read before there is a display.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
      d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
      failure = "no EGL display";
      return;
    }
    // MakeCurrent binds the context with no surface at all, which needs this extension. Only a
    // display that passes every test is stored.
    if (!epoxy_has_egl_extension(d, "EGL_KHR_surfaceless_context")) {
      failure = "EGL without surfaceless contexts";
      return;
    }
    display = d;
  });
  // On success this clears whatever reason the caller's string held.
  why = failure;
  return display;
}

}  // namespace

// Searches for a part of the string, since drivers add details: "llvmpipe (LLVM, 256 bits)"
// matches "llvmpipe".
bool Context::IsSoftwareRenderer(const std::string& renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"})
    if (renderer.find(name) != std::string::npos) return true;
  return false;
}

std::unique_ptr<Context> Context::Create(std::string& why) {
  const EGLDisplay display = ProcessDisplay(why);
  if (display == EGL_NO_DISPLAY) return nullptr;
  // The bound API is per thread and starts as OpenGL ES, so this must come before
  // eglCreateContext.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    why = "EGL without desktop OpenGL";
    return nullptr;
  }
  // Owns the context from here on, so each early return below destroys whatever was made.
  std::unique_ptr<Context> out(new Context);
  out->display_ = display;
  // A robust context reports a lost device; without the extension the context is plain.
  const bool robust = epoxy_has_egl_extension(display, "EGL_EXT_create_context_robustness");
  const EGLint robust_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                      EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT,
                                      EGL_LOSE_CONTEXT_ON_RESET_EXT, EGL_NONE};
  const EGLint plain_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = EGL_NO_CONTEXT;
  if (robust) context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, robust_attributes);
  out->robust_ = context != EGL_NO_CONTEXT;  // confirmed below once the context is current
  // Also reached when the extension is listed but the robust context was refused.
  if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, plain_attributes);
  if (context == EGL_NO_CONTEXT) {
    why = "no OpenGL 3.3 core context";
    return nullptr;
  }
  out->context_ = context;
  // The glGetString and version queries below need a current context.
  if (!out->MakeCurrent()) {
    why = "the OpenGL context cannot be made current";
    return nullptr;
  }
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  out->renderer_ = renderer ? renderer : "";
  // The version is major times ten plus minor, so 3.3 is 33.
  if (epoxy_gl_version() < 33) {
    why = "OpenGL below 3.3";
    return nullptr;
  }
  // WasReset calls glGetGraphicsResetStatus, which exists from OpenGL 4.5 or with this extension.
  // Without either, robust_ becomes false and WasReset answers false.
  out->robust_ = out->robust_ && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness"));
  return out;
}

Context::~Context() {
  if (!context_) return;
  // EGL puts off destroying a context that is still current, so it is released from this thread
  // first.
  if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, context_);
}

bool Context::MakeCurrent() {
  // Skips the EGL call in the usual case, as the GL device comes here before each piece of GL
  // work.
  if (eglGetCurrentContext() == context_) return true;
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

bool Context::IsCurrent() const { return context_ && eglGetCurrentContext() == context_; }

bool Context::WasReset() const {
  // The reset status is that of the calling thread's current context, so another context's answer
  // must not be taken for this one.
  if (!robust_ || !IsCurrent()) return false;
  return glGetGraphicsResetStatus() != GL_NO_ERROR;
}

}  // namespace platform::d3d9::gl
