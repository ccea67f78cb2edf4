// The choice between the GL device and the software device, and its log line.
#include "platform/d3d9/gl/device_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/d3d9/gl/gl_context.h"
#include "platform/d3d9/gl/gl_device.h"
#include "platform/d3d9/gl/images.h"
#include "platform/d3d9/gl/programs.h"

namespace platform::d3d9::gl {

// Picks the device behind CreateDeviceEx, builds it and logs the reason. MakeDevice turns
// ZERIN_DEVICE into a wish, tries for a GL context unless that is pointless, lets Choose reach a
// verdict, then builds a GlDevice or a plain Device. A GL device that fails to initialise is
// released and the software device takes its place, except that D3DERR_INVALIDCALL goes back to
// the caller. The test hooks that take a device recognise a GlDevice by dynamic_cast.
std::uint64_t UnimplementedCount();

namespace {

// Held across compare, print and store, so two threads making devices at once cannot both print
// the same line.
std::mutex g_line_mutex;
std::string g_last_line;

// One line per choice; the same line again (many devices in one run) is not repeated.
void Log(const std::string& line) {
  const std::lock_guard lock(g_line_mutex);
  // Only the line just before is compared: A, A, B, A prints A, B, A.
  if (line != g_last_line) std::fprintf(stderr, "%s\n", line.c_str());
  g_last_line = line;
}

}  // namespace

// The match is exact and case-sensitive: "GL" counts as automatic.
Wish WishOf(const char* value) {
  if (!value) return Wish::kAutomatic;
  if (std::strcmp(value, "gl") == 0) return Wish::kGl;
  if (std::strcmp(value, "software") == 0) return Wish::kSoftware;
  return Wish::kAutomatic;
}

// The order of the tests carries the rules. A missing context comes before kGl, so even a forced
// GL ends in the software device. kGl comes before the renderer test, so a software renderer can
// still be forced into use.
Choice Choose(Wish wish, bool context_made, const std::string& context_failure, const std::string& renderer,
              bool software_renderer) {
  if (wish == Wish::kSoftware) return {false, "ZERIN_DEVICE=software"};
  if (!context_made) return {false, "no OpenGL 3.3 core context: " + context_failure};
  if (wish == Wish::kGl) return {true, "ZERIN_DEVICE=gl, on " + renderer};
  if (software_renderer) return {false, renderer + " is no hardware driver"};
  return {true, "the hardware driver " + renderer};
}

HRESULT MakeDevice(IDirect3D9Ex* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9Ex** out) {
  const Wish wish = WishOf(std::getenv("ZERIN_DEVICE"));
  std::string why;
  std::unique_ptr<Context> context;
  // Left to the driver, a process asks it once: a software renderer stays one.
  static std::mutex probe_mutex;
  static std::string software_renderer;
  {
    const std::lock_guard lock(probe_mutex);
    // kSoftware never makes a context. An automatic choice makes a new one for each device until a
    // software renderer has been met, because the GL device takes ownership of its context; a
    // failed attempt is tried again next time.
    if (wish == Wish::kGl || (wish == Wish::kAutomatic && software_renderer.empty())) context = Context::Create(why);
    if (wish == Wish::kAutomatic && context && context->software()) software_renderer = context->renderer();
  }
  const bool known_software = wish == Wish::kAutomatic && !software_renderer.empty();
  // Passes context_made as true although later devices make no context here. The reason then stays
  // "... is no hardware driver" as for the first device, and Log drops the repeat.
  const Choice choice = known_software ? Choose(wish, true, why, software_renderer, true)
                                       : Choose(wish, context != nullptr, why,
                                                context ? context->renderer() : std::string(),
                                                context && context->software());
  std::string line = "Direct3D: the software device (" + choice.reason + ")";
  if (choice.gl) {
    auto* device = new (std::nothrow) GlDevice(direct3d, adapter, type, focus, behavior, std::move(context));
    if (!device) return E_OUTOFMEMORY;
    const HRESULT hr = device->InitializeGl(parameters);
    if (SUCCEEDED(hr)) {
      Log("Direct3D: the GL device (" + choice.reason + ")");
      *out = device;
      return D3D_OK;
    }
    device->Release();
    if (hr == D3DERR_INVALIDCALL) return hr;  // parameters no device takes
    line = "Direct3D: the software device (the GL device failed at creation; " + choice.reason + ")";
  }
  // A context rejected for its software renderer is still held here; it is destroyed before the
  // software device is built.
  context.reset();
  Log(line);
  auto* device = new (std::nothrow) Device(direct3d, adapter, type, focus, behavior);
  if (!device) return E_OUTOFMEMORY;
  const HRESULT hr = device->Initialize(parameters);
  if (FAILED(hr)) {
    device->Release();
    return hr;
  }
  *out = device;
  return D3D_OK;
}

}  // namespace platform::d3d9::gl

namespace platform::test {

std::string LastDeviceChoiceLine() {
  const std::lock_guard lock(platform::d3d9::gl::g_line_mutex);
  return platform::d3d9::gl::g_last_line;
}

// A null device gives false, since dynamic_cast of null is null.
bool DeviceIsGl(IDirect3DDevice9* device) { return dynamic_cast<platform::d3d9::gl::GlDevice*>(device) != nullptr; }

std::uint64_t GlProgramsCompiled(IDirect3DDevice9* device) {
  auto* gl = dynamic_cast<platform::d3d9::gl::GlDevice*>(device);
  return gl ? gl->programs().compiled() : 0;
}

std::uint64_t GlUnimplementedStates() { return platform::d3d9::gl::UnimplementedCount(); }

std::uint64_t GlUploads(IDirect3DDevice9* device) {
  auto* gl = dynamic_cast<platform::d3d9::gl::GlDevice*>(device);
  return gl ? gl->images().uploads() : 0;
}

std::uint64_t GlReadBacks(IDirect3DDevice9* device) {
  auto* gl = dynamic_cast<platform::d3d9::gl::GlDevice*>(device);
  return gl ? gl->images().read_backs() : 0;
}

std::uint64_t GlDrawCalls(IDirect3DDevice9* device) {
  auto* gl = dynamic_cast<platform::d3d9::gl::GlDevice*>(device);
  return gl ? gl->draw_calls() : 0;
}

void LoseGlDevice(IDirect3DDevice9* device) {
  if (auto* gl = dynamic_cast<platform::d3d9::gl::GlDevice*>(device)) gl->Lose();
}

}  // namespace platform::test
