// Stand-ins for what the 3D part of a scene calls in the libraries above the core: a field
// scene that records its calls (and may run a render's passes), an effect runtime that records
// the group state it runs under, field objects, a render node that draws or records by layer,
// and a texture made in memory.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "core/scene3d/field_scene.h"
#include "core/scene3d/has_3d.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/graphic_texture.h"
#include "device/d3d/texture.h"

class fake_field_map_t final : public tovrane::core::field_map_t {
 public:
  void add_ref() override { ++references; }
  void release() override {
    if (--references == 0) delete this;
  }
  int references = 1;
};

class fake_field_scene_t : public tovrane::core::field_scene_t {
 public:
  fake_field_scene_t() { tovrane::core::install_field_scene(this); }
  ~fake_field_scene_t() override { tovrane::core::install_field_scene(nullptr); }

  tovrane::core::field_map_t* create_map() override {
    ++maps_made;
    return new fake_field_map_t;
  }
  // Calls the hook for passes 1 to 15 (phase 0).
  void render(tovrane::core::field_map_t& /*map*/, const tovrane::SFieldSetting& /*settings*/, const D3DVIEWPORT9& viewport,
              const tovrane::core::field_pass_hook_t hook, void* const receiver) override {
    ++renders;
    last_viewport = viewport;
    if (on_render) on_render();
    for (std::int32_t pass = 1; pass <= 15; ++pass) hook(pass, 0, receiver);
  }
  void advance(tovrane::core::field_map_t& /*map*/, const double seconds) override { advanced.push_back(seconds); }
  void set_global_pass_hook(const tovrane::core::field_pass_hook_t hook, void* const receiver) override {
    global_hook = hook;
    global_receiver = receiver;
  }
  bool model_table_hold() const override { return hold; }
  void set_model_table_hold(const bool value) override { hold = value; }
  void recompute_model_table() override { ++recomputes; }

  int maps_made = 0;
  int renders = 0;
  int recomputes = 0;
  bool hold = false;
  D3DVIEWPORT9 last_viewport{};
  std::vector<double> advanced;
  tovrane::core::field_pass_hook_t global_hook = nullptr;
  void* global_receiver = nullptr;
  std::function<void()> on_render;
};

class fake_field_object_t : public tovrane::core::field_object_t {
 public:
  explicit fake_field_object_t(std::u16string name) : name_(std::move(name)) {}
  void add_ref() override { ++references; }
  void release() override { --references; }
  const std::u16string& name() const override { return name_; }
  tovrane::D3DObject* object() const override { return model; }
  void clear_owner_values() override { owner_values_cleared = true; }
  void set_pass_hook(tovrane::core::object_pass_hook_t /*hook*/, void* /*receiver*/) override {}

  tovrane::D3DObject* model = nullptr;  // not owned
  int references = 1;
  bool owner_values_cleared = false;

 private:
  std::u16string name_;
};

class fake_effect_runtime_t : public tovrane::core::effect_runtime_t {
 public:
  struct update_t {
    double seconds;
    std::int32_t mask;
    std::uint8_t join_group_2;
  };
  fake_effect_runtime_t() { tovrane::core::install_effect_runtime(this); }
  ~fake_effect_runtime_t() override {
    tovrane::core::install_effect_runtime(nullptr);
    tovrane::core::effect_table_state() = {};
  }
  void update_view() override { ++view_updates; }
  void apply_lights() override { ++light_updates; }
  void update_all(const double seconds) override {
    const auto& state = tovrane::core::effect_table_state();
    updates.push_back({seconds, state.running_group_mask, state.join_group_2});
  }
  void draw_layer(const std::int32_t layer, const std::uint32_t /*mask*/) override { drawn_layers.push_back(layer); }

  int view_updates = 0;
  int light_updates = 0;
  std::vector<update_t> updates;
  std::vector<std::int32_t> drawn_layers;
};

// A render node that records the layers it renders in and, when given, runs a drawing there.
class layer_node_t : public tovrane::render::node_t {
 public:
  explicit layer_node_t(std::function<void(const tovrane::render::state_t&)> drawing = {})
      : drawing_(std::move(drawing)) {}
  void render(const tovrane::render::state_t& state) override {
    layers.push_back(state.layer);
    if (drawing_) drawing_(state);
  }
  std::vector<std::int32_t> layers;

 private:
  std::function<void(const tovrane::render::state_t&)> drawing_;
};

// An in-memory texture: a white disc whose alpha falls off toward its rim.
class disc_texture_t : public tovrane::graphic::texture_t {
 public:
  void load() override {
    tovrane::D3DTexture* made = nullptr;
    if (FAILED(tovrane::D3D_CreateTexture(&made, 16, 16, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT))) return;
    auto* const surface = static_cast<IDirect3DTexture9*>(made->texture);
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(surface->LockRect(0, &locked, nullptr, 0))) {
      for (int y = 0; y < 16; ++y) {
        auto* const row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 16; ++x) {
          const double r = std::hypot(x - 7.5, y - 7.5) / 8.0;
          const auto alpha = static_cast<std::uint32_t>(r >= 1.0 ? 0.0 : 255.0 * (1.0 - r * r));
          row[x] = alpha << 24 | 0x00FFFFFFu;
        }
      }
      surface->UnlockRect(0);
    }
    texture = tovrane::make_texture_ptr(made);
  }
};
