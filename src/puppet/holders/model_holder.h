// The model holder: a 3D model loaded as a field model, advanced and drawn by the holder itself,
// playing its animation sets with cross-fades whose length follows the recent plays, and easing
// into a new facing.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "puppet/holders/holder.h"

namespace tovrane {
class CFieldMap;
class D3DObject;
}  // namespace tovrane

namespace tovrane::puppet {

// The battle's model loader: one field map that every puppet model load of a battle goes
// through while the battle keeps the storage.
struct load_accelerator_storage_t {
  load_accelerator_storage_t() = default;
  load_accelerator_storage_t(const load_accelerator_storage_t&) = delete;
  load_accelerator_storage_t& operator=(const load_accelerator_storage_t&) = delete;
  ~load_accelerator_storage_t();
  CFieldMap* loader = nullptr;  // one reference; made by the first load
  bool used = false;            // set while a load goes through it
};
// The storage the battle keeps alive, or null.
std::shared_ptr<load_accelerator_storage_t> get_load_accelerator();
// Makes `storage` the one `get_load_accelerator` finds (held weakly).
void publish_load_accelerator(const std::shared_ptr<load_accelerator_storage_t>& storage);

// The model "mesh\<name>" with one reference for the caller, not visible and not advanced by the
// field, or null. Model variant 1 loads the model as its own copy of the mesh.
CModel* load_puppet_model(const wstring_t& name, std::int32_t model_variant, std::uint32_t mesh_options = 0x110);
// Switches the model's current animation track off.
HRESULT reset_model_animation(CModel* model);

class model_t final : public holder_t {
 public:
  struct play_record_t {
    std::int32_t index = -1;  // animation set
    double length = 0.0;      // its period, seconds
    std::uint32_t mode = 0;   // 0 loops, 0x10000000 stops at the end
    double elapsed = 0.0;     // written when the next animation starts
  };
  static constexpr std::size_t kHistorySize = 10;

  // Takes over one reference of `model` (may be null).
  model_t(CModel* model, bool option, std::int32_t model_variant);
  ~model_t() override;

  void keep_resources(std::vector<std::shared_ptr<void>>& resources) override;
  void snap_direction() override;
  void set_option(bool option) override;
  float displayed_direction() const override { return displayed_; }
  std::unique_ptr<locater_t> get_locater(std::weak_ptr<const void> owner, const char* name) override;
  void set_alpha(CModel* model) override;
  void add_lights_off(const std::shared_ptr<void>& request) override;
  void switch_lights(bool before) override;
  bool fog_fade() const override { return true; }
  double anime_length(const string_t& name) override;
  double anime_length_exact(const string_t& name) override;
  bool play(const string_t& name, double second_time, bool loop) override;
  bool play_range(const string_t& name, double second_time, double first_time) override;
  bool play_repeat(const string_t& name, double second_time, double first_time, std::int32_t count) override;
  void stop() override;
  std::int32_t frame_rate() const override { return 60; }
  void update(double step) override;
  void place(const render::state_t* pass, const D3DXVECTOR3& position, const D3DXVECTOR2& extents, float tilt,
             float pivot, float parameter, std::uint32_t colour) override;
  void draw(const render::state_t* pass, std::int32_t alpha, const render_param_t* params) override;
  // The model's visibility, which the field's next draw reads (its draw draws nothing itself).
  void skip(const render::state_t* pass, std::int32_t alpha, const render_param_t* params) override {
    draw(pass, alpha, params);
  }

  // Loads the model `path` (its own copy of the mesh when `own_copy`) as part `index` of the
  // figure, growing the part list with empty parts; it is placed, lit and drawn with the model
  // (part 0), which is not replaced here. A part that fails to load leaves its place empty.
  void replace_part(std::int32_t index, const wstring_t& path, bool own_copy);
  // The model of part `index` (part 0 is the model), or null.
  CModel* part(std::int32_t index) const;

  // The cross-fade into `next`, restoring an earlier animation first when the current one has
  // barely started.
  double transition_time(const play_record_t& next);

  CModel* model() const { return shown_; }
  const std::deque<play_record_t>& history() const { return history_; }
  std::int32_t repeats_left() const { return repeats_left_; }
  std::int32_t current_animation() const { return current_animation_; }
  float smoothed_direction() const { return smoothed_; }
  float turn_rate() const { return turn_rate_; }
  std::int32_t load_option() const { return load_option_; }

 private:
  using end_callback = void (*)(D3DObject*, const char*, const void*, void*);
  D3DObject* object() const;
  // The set of that name and its period; index -1 when the model has none.
  play_record_t find(const string_t& name) const;
  double blend_for(const play_record_t& record, double second_time);
  bool start_track(const play_record_t& record, std::uint32_t mode, end_callback callback, double blend,
                   double advance);
  void advance_model(double seconds);
  static void count_down(D3DObject* object, const char* set, const void* datum, void* user);
  static void stop_at_end(D3DObject* object, const char* set, const void* datum, void* user);

  CModel* model_;  // one reference
  CModel* shown_;
  std::int32_t load_option_;
  std::int32_t repeats_left_ = 0;
  std::int32_t current_animation_ = -1;
  struct placement_t {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR2 extents{0.0f, 0.0f};
    float direction = 0.0f, tilt = 0.0f, pivot = 0.0f;
  } placed_;
  float smoothed_;
  float displayed_ = 0.0f;
  float turn_rate_;
  std::int32_t alpha_ = 255;
  std::shared_ptr<std::int32_t> shared_alpha_;
  std::deque<play_record_t> history_;
  std::vector<std::weak_ptr<void>> lights_off_;
  // Parts 1 and on, each with one reference and the vertex alpha it was given last.
  struct part_t {
    CModel* model = nullptr;
    std::int32_t alpha = -1;
  };
  std::vector<part_t> parts_;
  D3DXMATRIX world_{};
  bool world_set_ = false;
};

}  // namespace tovrane::puppet
