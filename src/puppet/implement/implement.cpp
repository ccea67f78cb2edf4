/*
 * Advances a puppet's visual through each frame and hands the result to its holder to draw.
 * advance cuts the frame time into sub-steps; each runs step, which moves the player on, reselects
 * an animation if needed and lets update carry the holder and attachments along. prepare then
 * calls place, which folds the live modifier requests into colour, alpha, position and extents.
 * render and skip only pass on the draw_alpha_ that place left behind, so prepare has to come
 * before them in a frame. get_render_param likewise answers from the record of the last place.
 */
#include "puppet/implement/implement.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/auto_invert_texture.h"
#include "core/graphic/camera_pull.h"
#include "core/scene/core.h"
#include "core/scene3d/render_state.h"
#include "puppet/animation/anime_scope.h"
#include "puppet/animation/player.h"
#include "puppet/attachments/accessory.h"
#include "puppet/attachments/shadow.h"
#include "puppet/attachments/trail.h"
#include "puppet/definitions/definition.h"
#include "puppet/face/face_table.h"
#include "puppet/holders/effect_holder.h"
#include "puppet/locaters/locater.h"

namespace tovrane::puppet {

// Unpulled placement kept by place while render_pull_ is non-zero; its mere existence is what
// has_render_param reports.
struct implement_t::render_record_t {
  float height = 0.0f;
  float horizontal_extent = 0.0f;
  float vertical_extent = 0.0f;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  render_param_view_t view{};  // what get_render_param last answered
};

namespace {

// More sub-steps than this in one frame only cost time: a rate read from a file is unbounded.
constexpr double most_sub_steps = 1000.0;
// A trail's rate cuts a frame into this many sub-steps at most (each takes a sample): finer
// samples add nothing the eye sees, and every sample costs each later sub-step.
constexpr double most_trail_sub_steps = 16.0;

// The sub-steps `delta` takes at `rate` steps a second (1 when it is no more than one step).
double steps_at_rate(const double delta, const double rate) {
  // For example, a delta of 0.05 at rate 50 spans 2.5 steps and gives 3. A zero, negative or NaN
  // rate gives 1.
  return rate > 0.0 && delta > 1.0 / rate ? std::ceil(delta / (1.0 / rate)) : 1.0;
}

// step_now places without a pass, so the global view record stands in for the missing view.
const core::view_t& current_view(const render::state_t* pass) {
  return pass != nullptr && pass->view != nullptr ? *pass->view : core::view_record().current;
}

// Brightness can only darken: 1 and above return the byte unchanged, zero, negative and NaN give
// 0. A byte of 200 at 0.5 becomes 100.5 and truncates to 100.
std::uint8_t scaled_byte(const std::uint32_t colour, const int shift, const float brightness) {
  const auto byte = static_cast<std::int32_t>((colour >> shift) & 0xFFu);
  if (brightness >= 1.0f) return static_cast<std::uint8_t>(byte);
  if (!(brightness > 0.0f)) return 0;
  return static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(byte * brightness + 0.5f), 0, 255));
}

}  // namespace

std::int32_t unit_to_byte(const double value) {
  if (value >= 1.0) return 255;
  // The negated test also sends NaN to 0, which keeps the cast below within range.
  if (!(value > 0.0)) return 0;
  return static_cast<std::int32_t>(value * 255.0 + 0.5);
}

// Takes the smallest red, green and blue but the product of the alphas, and packs them as ARGB.
// Factors (1, 0.5, 1, 0.5) and (0.8, 1, 1, 0.5) give (0.8, 0.5, 1, 0.25), packed as 0x40CC80FF.
// Without a live factor the result is opaque white.
std::uint32_t combine_colour_factors(request_list_t<colour_factors_t>& list) {
  bool any = false;
  double red = 0.0, green = 0.0, blue = 0.0, alpha = 1.0;
  list.for_each_live([&](const colour_factors_t& colour) {
    red = any ? std::min<double>(red, colour[0]) : colour[0];
    green = any ? std::min<double>(green, colour[1]) : colour[1];
    blue = any ? std::min<double>(blue, colour[2]) : colour[2];
    alpha *= colour[3];
    any = true;
  });
  if (!any) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(unit_to_byte(alpha)) << 24 | static_cast<std::uint32_t>(unit_to_byte(red)) << 16 |
         static_cast<std::uint32_t>(unit_to_byte(green)) << 8 | static_cast<std::uint32_t>(unit_to_byte(blue));
}

implement_t::implement_t(puppet_t* owner, core::core_t* core, const std::int32_t kind, const wstring_t& name,
                         const float scale, const bool holder_option, std::unique_ptr<holder_t> holder)
    : advancer::node_t(advance_priority),
      render::node_t(0, 1.0f),
      core_(core),
      advance_owner_(core != nullptr ? &core->advance_list() : nullptr),
      kind_(kind),
      owner_(owner),
      definitions_(get_definitions()),
      scale_(scale) {
  const auto of_kind = definitions_->find(kind);
  // An unknown kind or name leaves definition_ and holder_ null, even when a holder was passed in,
  // so the other methods test holder_ before using it.
  if (of_kind == definitions_->end()) return;
  const auto found = of_kind->second.find(name);
  if (found == of_kind->second.end()) return;
  // Points into the map that definitions_ shares ownership of, so the pointer must not outlive
  // that member.
  definition_ = &found->second;
  holder_ = holder ? std::move(holder)
                  : make_holder(kind, name, holder_option, definition_->model_variant, definition_->sprite_variant, this);
  // The two lowest priorities there are, STAND one above BASIC, so a request of higher priority
  // outranks both. The members own these requests, so they do not expire while the puppet lives.
  // The minimum is written as a subtraction because 2147483648 does not fit an int literal.
  basic_request_ = set_anime(string_t("BASIC"), nullptr, -2147483647 - 1, true, true, -1, false);
  stand_request_ = set_anime(string_t("STAND"), nullptr, -2147483647, true, true, -1, false);
}

implement_t::implement_t(core::core_t* core, std::unique_ptr<holder_t> holder)
    : advancer::node_t(advance_priority),
      render::node_t(0, 1.0f),
      core_(core),
      advance_owner_(core != nullptr ? &core->advance_list() : nullptr),
      definitions_(get_definitions()),
      holder_(std::move(holder)) {}

// Leaves owner_, player_, the callbacks and the attachments unset. While owner_ stays null,
// model_render_callback returns before its callback and inversion parts. definitions_ is copied
// along with definition_ to keep the record it points to alive.
implement_t::implement_t(const implement_t& source, std::unique_ptr<holder_t> holder)
    : advancer::node_t(0),
      render::node_t(0, 1.0f),
      core_(source.core_),
      advance_owner_(source.advance_owner_),
      kind_(source.kind_),
      definitions_(source.definitions_),
      definition_(source.definition_),
      holder_(std::move(holder)),
      requests_(source.requests_),
      requests_changed_(true),
      colour_(source.colour_),
      brightness_(source.brightness_),
      opacity_(source.opacity_),
      draw_alpha_(source.draw_alpha_),
      world_position_(source.world_position_),
      scale_(source.scale_),
      horizontal_extent_(source.horizontal_extent_),
      vertical_extent_(source.vertical_extent_),
      pull_(source.pull_),
      effective_base_pull_(source.effective_base_pull_),
      base_pull_(source.base_pull_),
      anime_pull_override_(source.anime_pull_override_),
      render_pull_(source.render_pull_),
      basic_request_(source.basic_request_),
      stand_request_(source.stand_request_) {
  offset = source.offset;
  base_position = source.base_position;
  horizontal_scale = source.horizontal_scale;
  vertical_scale = source.vertical_scale;
  tilt = source.tilt;
  tilt_pivot = source.tilt_pivot;
  holder_parameter = source.holder_parameter;
  // Each copy is a list of its own over the same requests: later additions to the source do not
  // reach the clone, but a value changed through a shared handle affects both.
  const auto copy_list = [](const auto& list) {
    using list_t = typename std::decay_t<decltype(list)>::element_type;
    return list ? std::make_unique<list_t>(*list) : nullptr;
  };
  colour_list_ = copy_list(source.colour_list_);
  brightness_list_ = copy_list(source.brightness_list_);
  opacity_list_ = copy_list(source.opacity_list_);
  pull_requests_ = copy_list(source.pull_requests_);
  pull_offsets_ = copy_list(source.pull_offsets_);
  // The source's player is not copied, so the clone has to select its own animation, after its
  // requests and definition are in place.
  select_anime(true);
}

// Defined here because the header only declares the types its unique_ptr members own, and deleting
// them needs the full types.
implement_t::~implement_t() = default;

void implement_t::advance(const advancer::state_t& state) {
  if (!state.running) {
    // While stopped, a zero-length update still reaches the holder, attached nodes and
    // attachments, but neither the player nor the hold timer moves.
    update(&state, 0.0);
    return;
  }
  // Requests can change value or expire without a call to this class, so the pull is recomputed
  // each running frame.
  update_pull();
  // The hold counts down by the whole frame, and only once no direct play is running. Resetting it
  // releases its share of the request, which may then expire and let step choose another
  // animation.
  if (follow_up_hold_ && !(player_ && player_->direct)) {
    follow_up_hold_->remaining -= state.delta;
    if (follow_up_hold_->remaining <= 0.0) follow_up_hold_.reset();
  }
  // The animation is stepped at its frame rate, and a trail it draws is sampled at the trail's
  // rate, within bounds.
  const double delta = state.delta;
  double count = steps_at_rate(delta, holder_ ? holder_->frame_rate() : 0.0);
  double samples = 0.0;
  if (const locus_t* const trail = current_trail()) {
    samples = std::min(steps_at_rate(delta, trail->params->sample_rate), most_trail_sub_steps);
    count = std::max(count, samples);
  }
  // The cap comes last, so beyond it the sub-steps get longer than the rate asks, but together
  // still cover the whole delta.
  count = std::min(count, most_sub_steps);
  if (count <= 1.0) {
    step(delta, &state);
    return;
  }
  const double each = delta / count;
  const int steps = static_cast<int>(count);
  for (int i = 0; i < steps; ++i) {
    // The sub-steps at which the count of samples due so far grows take one.
    trail_sampling_ = samples <= 0.0 || std::floor((i + 1) * samples / count) > std::floor(i * samples / count);
    step(each, &state);
  }
  // Single-step frames and step_now do not set the flag themselves, so it must not keep the last
  // sub-step's value.
  trail_sampling_ = true;
}

void implement_t::step(const double step, const advancer::state_t* state) {
  if (player_) player_->advance(step, owner_, *this);
  // The front request is the one in force; once its caller lets go, the next is chosen. A direct
  // play holds this off until it ends. Checking after the player's advance lets a play that just
  // ended give way within the same sub-step.
  if (!requests_changed_ && !(player_ && player_->direct) && !requests_.empty() && requests_.front().expired()) {
    select_anime(false);
  }
  update(state, step);
}

void implement_t::update(const advancer::state_t* state, double step) {
  if (step < 0.0) step = 0.0;
  if (!holder_) return;
  holder_->update(step);
  if (state != nullptr && holder_->attached_nodes) {
    auto& nodes = holder_->attached_nodes->nodes;
    // Attached nodes must see the sub-step's length; with the frame's delta they would run too
    // fast by the number of sub-steps.
    advancer::state_t own = *state;
    own.delta = step;
    for (std::size_t i = 0; i < nodes.size();) {
      if (const auto node = nodes[i].lock()) {
        node->advance(own);
        ++i;
      } else {
        // The index stays put here because the next node has moved into this position.
        nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  if (face_) face_->update(step);
  if (accessories_) {
    for (const auto& accessory : *accessories_)
      if (accessory && accessory->shown) accessory->update();
  }
  // Comes last because trails sample points of the puppet or an accessory, which must already
  // stand where this sub-step puts them.
  update_trails(step);
}

void implement_t::place(const render::state_t* pass) {
  if (colour_list_) {
    // Without a list the stored colour is kept, so combining must come before keep_if_live: a list
    // whose requests have all died yields white here first. Brightness and opacity follow the same
    // order.
    colour_ = combine_colour_factors(*colour_list_);
    keep_if_live(colour_list_);
  }
  if (brightness_list_) {
    brightness_ = combine_factors(*brightness_list_);
    keep_if_live(brightness_list_);
  }
  if (opacity_list_) {
    opacity_ = combine_factors(*opacity_list_);
    keep_if_live(opacity_list_);
  }
  // visible_ still holds the previous placement's answer. A puppet that just faded to nothing
  // therefore passes once more, so the holder receives alpha 0, and only later placements stop
  // here.
  if (!visible_ && !(opacity_ > 0.0f)) {
    draw_alpha_ = 0;
    return;
  }
  visible_ = opacity_ > 0.0f;
  std::int32_t alpha = static_cast<std::int32_t>(colour_ >> 24);
  // A negative product draws nothing rather than a negative alpha.
  if (opacity_ < 1.0f) alpha = std::max(0, static_cast<std::int32_t>(alpha * opacity_ + 0.5f));
  const std::int32_t previous = draw_alpha_;
  draw_alpha_ = alpha;
  // The same one-time pass for an alpha of 0 that comes from the colour: only the second zero in a
  // row is skipped.
  if (alpha == 0 && previous == 0) return;
  const std::uint32_t drawn = static_cast<std::uint32_t>(alpha) << 24 |
                              static_cast<std::uint32_t>(scaled_byte(colour_, 16, brightness_)) << 16 |
                              static_cast<std::uint32_t>(scaled_byte(colour_, 8, brightness_)) << 8 |
                              scaled_byte(colour_, 0, brightness_);

  horizontal_extent_ = scale_ * horizontal_scale;
  vertical_extent_ = scale_ * vertical_scale;
  // Depth offsets scale with the horizontal extent. With scale 2, horizontal scale 1.5 and
  // offset.x 10, the extent is 3 and x lands 30 from the base.
  world_position_ = D3DXVECTOR3(horizontal_extent_ * offset.x + base_position.x,
                                vertical_extent_ * offset.y + base_position.y,
                                horizontal_extent_ * offset.z + base_position.z);

  const core::view_t& view = current_view(pass);
  D3DXVECTOR3 projected;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // The combined matrix goes in as the projection, with identities for view and world. The
  // unpulled position is projected, so the pull does not affect the depth used for ordering.
  D3DXVec3Project(&projected, &world_position_, &view.viewport, &view.view_projection_world, &identity, &identity);
  if (projected.z != depth()) set_priority(projected.z, render::node_t::priority());

  const float height = vertical_extent_ * offset.y;
  if (render_pull_ != 0.0f) {
    if (!render_record_) render_record_ = std::make_unique<render_record_t>();
    render_record_->height = height;
    render_record_->horizontal_extent = horizontal_extent_;
    render_record_->vertical_extent = vertical_extent_;
    render_record_->position = world_position_;
  } else {
    render_record_.reset();
  }

  D3DXVECTOR3 position = world_position_;
  float horizontal = horizontal_extent_;
  float vertical = vertical_extent_;
  // Height already gained by the offset reduces the pull: extent 2, pull 1 and offset.y 0.5 give 2
  // - 1 = 1. Only the local copies move; world_position_ stays unpulled for the shadow and the
  // record.
  pull_position(position, horizontal, vertical, std::max(0.0f, vertical_extent_ * pull_ - height), view.eye);
  if (holder_) {
    holder_->place(pass, position, D3DXVECTOR2(horizontal, vertical), tilt, tilt_pivot / scale_, holder_parameter,
                   drawn);
  }
  if (shadow_) {
    shadow_->input_position = world_position_;
    shadow_->input_size = horizontal_extent_;
  }
}

void implement_t::pull_position(D3DXVECTOR3& position, float& horizontal, float& vertical, const float distance,
                                const D3DXVECTOR3& eye) {
  // A NaN distance also fails this test and leaves position and extents untouched.
  if (!(distance > 0.0f)) return;
  float factor = 1.0f;
  if (!graphic::pull_toward_camera(position, factor, distance, eye)) return;
  horizontal *= factor;
  vertical *= factor;
}

void implement_t::prepare(const render::state_t& pass) {
  // Must run first: it sets draw_alpha_ and the shadow's inputs. Those inputs are fresh whenever
  // the alpha is above 0, the only case in which the shadow updates.
  place(&pass);
  if (shadow_) {
    shadow_->set_alpha(draw_alpha_);
    if (draw_alpha_ > 0) shadow_->update(shadow_->input_position, shadow_->input_size);
  }
  if (accessories_) {
    for (const auto& accessory : *accessories_)
      if (accessory) accessory->prepare(draw_alpha_);
  }
}

void implement_t::render(const render::state_t& pass) {
  if (holder_) holder_->draw(&pass, draw_alpha_, this);
}

void implement_t::skip(const render::state_t& pass) {
  if (holder_) holder_->skip(&pass, draw_alpha_, this);
}

const void* implement_t::get_render_param() const {
  if (!render_record_) return nullptr;
  render_record_t& record = *render_record_;
  // Starts again from the unpulled values, so repeated calls do not add up. The returned pointer
  // refers to this one view: the next call overwrites it, and a place with no render pull frees
  // it.
  record.view = {record.position, record.horizontal_extent, record.vertical_extent};
  // With pull 1, render pull 0.5, extent 2 and height 1 the distance is 2, where place used 1.
  // pull_position ignores a result of 0 or less, so no clamp is needed.
  const float distance = (render_pull_ + pull_) * record.vertical_extent - record.height;
  pull_position(record.view.position, record.view.horizontal_extent, record.view.vertical_extent, distance,
                core::view_record().current.eye);
  return &record.view;
}

// The last live entry decides alone, so a false there hides a true before it. Dead entries are
// removed only from the back, as the search meets them.
bool implement_t::is_inverted() const {
  auto& entries = invert_list_.entries;
  while (!entries.empty()) {
    if (const auto value = entries.back().lock()) return *value;
    entries.pop_back();
  }
  return false;
}

int implement_t::model_render_callback(CModel* model, const int phase, const std::int32_t list,
                                       const std::int32_t layer, const std::uint32_t mask, CFieldMap*, void* user) {
  // The pointer must have been passed as an implement_t*; one converted from a base class could
  // hold a different address.
  auto* const self = static_cast<implement_t*>(user);
  if (self == nullptr || !self->holder_) return 0;
  self->holder_->switch_lights(phase != 0);
  if (model != nullptr) self->holder_->set_alpha(model);
  if (self->owner_ == nullptr) return 0;
  // Ends the inversion begun by an earlier phase 1 call, and does so before the callback can
  // return early, so it cannot leak into the next draw.
  self->inversion_states_.reset();
  if (self->render_callback_ &&
      self->render_callback_(model_render_callback_param_t(self->owner_, phase != 0, list, layer, mask))) {
    return 1;
  }
  // The lists of opaque and blended model parts draw as a negative; the others as they are.
  const bool inverting_list = (list >= 1 && list <= 3) || (list >= 8 && list <= 11);
  if (phase == 1 && inverting_list && self->is_inverted()) {
    self->inversion_states_ = std::make_unique<graphic::auto_invert_texture01_t>();
  }
  return 0;
}

// The list refers to the factor weakly, so it counts only while the caller keeps the returned
// handle. A new value written through it takes effect at the next place.
std::shared_ptr<double> implement_t::push_factor(const double initial) {
  auto factor = std::make_shared<double>(initial);
  if (!opacity_list_) opacity_list_ = std::make_unique<request_list_t<double>>();
  opacity_list_->add(factor);
  return factor;
}

namespace {

// Skips null requests, creates the list only for a real one and raises the version once for the
// whole batch.
template <class T>
void add_live(std::unique_ptr<request_list_t<T>>& list, const std::vector<std::shared_ptr<T>>& requests) {
  bool added = false;
  for (const auto& request : requests) {
    if (!request) continue;
    if (!list) list = std::make_unique<request_list_t<T>>();
    list->entries.push_back(request);
    added = true;
  }
  if (added) list->raise_version();
}

}  // namespace

void implement_t::add_colour_factors(const std::vector<std::shared_ptr<colour_factors_t>>& colours) {
  add_live(colour_list_, colours);
}

void implement_t::add_brightness_factors(const std::vector<std::shared_ptr<float>>& factors) {
  add_live(brightness_list_, factors);
}

void implement_t::add_opacity_factors(const std::vector<std::shared_ptr<double>>& factors) {
  add_live(opacity_list_, factors);
}

void implement_t::add_invert(const std::shared_ptr<bool>& invert) {
  if (invert) invert_list_.add(invert);
}

// A NaN base keeps the stored one, while a NaN render pull means 0. The base is stored even while
// an animation's override is in force, ready for when the override ends.
void implement_t::set_pull(const float base, const float render_pull) {
  if (!std::isnan(base)) base_pull_ = base;
  render_pull_ = std::isnan(render_pull) ? 0.0f : render_pull;
  set_effective_base_pull(std::isnan(anime_pull_override_) ? base_pull_ : anime_pull_override_);
}

void implement_t::set_effective_base_pull(const float base) {
  if (base == effective_base_pull_) return;
  effective_base_pull_ = base;
  update_pull();
}

void implement_t::add_pull_request(const std::shared_ptr<float>& request) {
  if (!request) return;
  if (!pull_requests_) pull_requests_ = std::make_unique<request_list_t<float>>();
  pull_requests_->add(request);
  update_pull();
}

void implement_t::add_pull_offset(const std::shared_ptr<float>& offset_request) {
  if (!offset_request) return;
  if (!pull_offsets_) pull_offsets_ = std::make_unique<request_list_t<float>>();
  pull_offsets_->add(offset_request);
  update_pull();
}

// The largest live request replaces the base, even if smaller than it; offsets are then added and
// the sum kept at 0 or above. Base 1, requests 0.5 and 0.2 and an offset of 0.25 give 0.75. A
// negative request counts as 0, while NaN is ignored, so requests that are all NaN leave the base.
void implement_t::update_pull() {
  float pull = effective_base_pull_;
  if (pull_requests_) {
    bool any = false;
    float largest = 0.0f;
    pull_requests_->for_each_live([&](const float value) {
      if (std::isnan(value)) return;
      largest = any ? std::max(largest, std::max(0.0f, value)) : std::max(0.0f, value);
      any = true;
    });
    if (pull_requests_->entries.empty()) pull_requests_.reset();
    if (any) pull = largest;
  }
  if (pull_offsets_) {
    pull_offsets_->for_each_live([&](const float value) {
      if (!std::isnan(value)) pull += value;
    });
    if (pull_offsets_->entries.empty()) pull_offsets_.reset();
  }
  pull_ = std::max(0.0f, pull);
}

// Steps neither the player nor, having no state to pass on, the attached nodes; the shadow and
// accessories also miss their preparation.
void implement_t::step_now(const double step) {
  update(nullptr, step);
  place(nullptr);
}

void implement_t::set_render_callback(render_callback_t callback) {
  render_callback_ = std::move(callback);
  if (holder_) {
    // The lambda reads render_callback_ when called, so an emptied callback simply answers false.
    // It captures this, so the holder must not call it after the puppet is gone.
    holder_->set_render_callback(this, [this](void* param) {
      return render_callback_ && render_callback_(*static_cast<const render_callback_param_t*>(param));
    });
  }
}

std::shared_ptr<implement_t> make_implement(const std::int32_t id, const bool keep_group, const std::int32_t variant,
                                            const std::uint32_t value, const float extra) {
  return make_implement(nullptr, id, keep_group, variant, value, extra);
}

std::shared_ptr<implement_t> make_implement(core::core_t* const core, const std::int32_t id, const bool keep_group,
                                            const std::int32_t variant, const std::uint32_t value, const float extra) {
  // Shared ownership from the start is what lets shared_from_this work on the result. With a null
  // core the puppet has no advance list.
  return std::make_shared<implement_t>(core, std::make_unique<effect_t>(id, keep_group, variant, value, extra));
}

}  // namespace tovrane::puppet
