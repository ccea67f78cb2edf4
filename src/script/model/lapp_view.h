// The model view: its matrices, how the models reach the screen (straight, or through an
// offscreen picture composed onto the screen by the view's sprite), the offscreen size, the
// pointer's way into view coordinates, and the device-reset handling of everything the models
// hold of the device. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/d3d9/d3d9.h"
#include "script/model/runtime/matrices.h"
#include "script/model/runtime/renderer.h"

namespace tovrane::script {

class LAppModel;

// How the models reach the screen: 0 straight to the back buffer, 1 each through its own
// offscreen picture, 2 all through one shared offscreen picture.
inline constexpr std::int32_t kRenderModeDirect = 0;
inline constexpr std::int32_t kRenderModeOwn = 1;
inline constexpr std::int32_t kRenderModeShared = 2;

// The quad that composes an offscreen picture onto the screen, over a rectangle of pixels.
struct LAppSprite {
  struct Vertex {
    float x, y, u, v;
  };
  std::uint64_t texture_id = 0;  // 0: it draws a borrowed texture
  float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::array<Vertex, 4> vertices{};
  std::array<std::uint16_t, 6> indices{0, 1, 2, 1, 3, 2};

  // Draws the texture's top-left `shown` part (fractions of its width and height) over the
  // rectangle for a screen of width x height, multiplied by the colour and blended by its alpha;
  // nothing without a texture. With `part` (x0, y0, x1, y1, fractions of the rectangle) only the
  // pixels of that part of the rectangle are drawn, each as the whole quad draws it.
  void Draw(IDirect3DDevice9* device, float width, float height, IDirect3DTexture9* texture,
            const float* part = nullptr, const float (&shown)[2] = kWholeTexture);
  static constexpr float kWholeTexture[2] = {1.0f, 1.0f};
};

struct LAppView {
  charmodel::Matrix44 device_to_screen;
  charmodel::ViewMatrix view_matrix;
  std::unique_ptr<LAppSprite> sprite;
  charmodel::OffscreenFrame shared_frame;
  std::int32_t render_mode = kRenderModeShared;
  float clear_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool sprite_stale = false;
  // The screen the models are placed on, in pixels.
  float screen_width = 1280.0f, screen_height = 720.0f;
};

// Builds the sprite over the device's viewport; the first time it also registers the device
// reset handler. Nothing without a device.
void CreateViewSprite();
// Deletes the sprite; before a device reset the shared offscreen frame goes too.
void ReleaseView(bool before_reset);
// After a model was drawn into its offscreen picture: ends that picture and composes it onto
// the screen with the model's opacity factor (nothing in render mode 0).
void ComposeModel(LAppModel& model);

// The side of the offscreen pictures: the smallest power of two of at least 2048 and at least
// the screen's larger side, computed on first use; after a frame could not be made at it, the
// screen's size.
struct OffscreenSize {
  std::uint32_t width = 0, height = 0;
};
OffscreenSize ModelOffscreenSize();
void UseScreenSizeOffscreen();

// A client point of the window in view coordinates (the device-to-screen, then the inverse view
// matrix).
void ModelViewPoint(float x, float y, float& view_x, float& view_y);

// The device-reset handler: phase 0 releases what the models hold of the device, phase 1 makes
// it again (the models keep their parameters, motions and expressions).
void ModelDeviceReset(int phase, int succeeded, void* user);

// At shut-down: the reset handler is removed and the offscreen size forgotten.
void EndModelView();

}  // namespace tovrane::script
