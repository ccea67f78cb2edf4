// The timed events of an animation and the trail parameters a begin-trail event carries. Events
// are made once by the definition reader and shared by every puppet of that visual; the
// puppet's player fires them (what each does: events/fire.cpp).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>

#include "puppet/implement/implement.h"
#include "tlib/text/basic_string.h"

namespace tovrane::puppet {

class puppet_t;

struct implement_t::locus_param_t {
  double duration = DBL_MAX;  // seconds until the trail stops sampling
  std::uint32_t colour = 0xFFFFFFFFu;  // ARGB; the alpha byte is the alpha below, folded in
  float alpha = 1.0f;
  std::int32_t fade_easing = 20;
  double fade_time = 0.5;
  std::int32_t growth_easing = 20;
  double growth_time = 0.5;
  float growth_scale = 1.0f;  // width scale a sample grows to
  std::int32_t sample_rate = 60;  // samples per second, at least 1
  wstring_t texture;
  std::uint32_t uv_mode = 0;  // 0 to 3
  bool uv_mode_given = false;
  float uv_repeat = 1.0f;
  bool uv_repeat_given = false;
};

class event_t {
 public:
  event_t() = default;
  event_t(const event_t&) = delete;
  event_t& operator=(const event_t&) = delete;
  virtual ~event_t() = default;
  // Does what the event stands for; `owner` is null for a puppet without handle (a clone).
  virtual void fire(puppet_t* owner, implement_t& implement) const = 0;
};

class sound_t final : public event_t {
 public:
  sound_t(wstring_t name, float volume) : name(std::move(name)), volume(volume) {}
  wstring_t name;
  float volume;
  void fire(puppet_t* owner, implement_t& implement) const override;
};

class callback_t final : public event_t {
 public:
  callback_t(std::int32_t value, double argument) : value(value), argument(argument) {}
  std::int32_t value;
  double argument;
  void fire(puppet_t* owner, implement_t& implement) const override;
};

class smoke_t final : public event_t {
 public:
  smoke_t(std::int32_t locater, float size, bool smoke) : locater(locater), size(size), smoke(smoke) {}
  std::int32_t locater;  // index into the definition's locater names
  float size;
  bool smoke;  // the rising puff instead of the white glow
  void fire(puppet_t* owner, implement_t& implement) const override;
};

class sh_accessory_t : public event_t {
 public:
  explicit sh_accessory_t(std::int32_t slot) : slot(slot) {}
  std::int32_t slot;  // -1: none
};

class show_accessory_t final : public sh_accessory_t {
 public:
  explicit show_accessory_t(std::int32_t slot) : sh_accessory_t(slot) {}
  float offset[3] = {0.0f, 0.0f, 0.0f};
  float rotation[3] = {0.0f, 0.0f, 0.0f};  // yaw, pitch, roll
  float scale[3] = {1.0f, 1.0f, 1.0f};
  void fire(puppet_t* owner, implement_t& implement) const override;
};

class hide_accessory_t final : public sh_accessory_t {
 public:
  explicit hide_accessory_t(std::int32_t slot) : sh_accessory_t(slot) {}
  void fire(puppet_t* owner, implement_t& implement) const override;
};

class anime_accessory_t final : public event_t {
 public:
  anime_accessory_t(std::int32_t slot, string_t animation, string_t follow_up)
      : slot(slot), animation(std::move(animation)), follow_up(std::move(follow_up)) {}
  std::int32_t slot;
  string_t animation;
  string_t follow_up;
  void fire(puppet_t* owner, implement_t& implement) const override;
};

class begin_locus_t final : public event_t {
 public:
  begin_locus_t(std::int32_t slot, std::shared_ptr<const implement_t::locus_param_t> params)
      : slot(slot), params(std::move(params)) {}
  std::int32_t slot;  // -1: the puppet itself
  std::shared_ptr<const implement_t::locus_param_t> params;
  void fire(puppet_t* owner, implement_t& implement) const override;
};

}  // namespace tovrane::puppet
