// The battle presentation's three master tables: how a unit kind looks ("btActor"), a single
// effect played on units ("btSingly") and an effect laid out between an origin and its targets
// ("btEffect"). Records are byte layouts read in place; each table loads on first use, sorted
// stably by id, and a lookup answers the first record of an id in file order, or null.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/types.h"
#include "tlib/tagged/fld_record.h"
#include "tlib/tagged/fld_table.h"

namespace tovrane::Interface {

struct actorinf_t : fld_record<132> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  std::int32_t shape() const { return field<std::int32_t>(4); }  // 'M' model, 'S' sprite, 'E' effect
  std::int32_t picture() const { return field<std::int32_t>(8); }
  std::string model_name() const { return text(12, 32); }
  std::string start_anime() const { return text(44, 12); }
  float model_side() const { return field<float>(56); }
  float effect_param2() const { return field<float>(60); }
  float size() const { return field<float>(64); }
  float shadow_size() const { return field<float>(68); }
  float anchor_height() const { return field<float>(72); }
  float anchor_depth() const { return field<float>(76); }
  float extent() const { return field<float>(80); }
  float width() const { return field<float>(84); }
  float height() const { return field<float>(88); }
  float hug(const int index) const { return field<float>(92 + 4 * static_cast<std::size_t>(index)); }  // 0..4
  float anchor_x() const { return field<float>(112); }
  float anchor_y() const { return field<float>(116); }
  float placement_scale() const { return field<float>(120); }
  float popup_scale() const { return field<float>(124); }
  std::uint8_t flags() const { return field<std::uint8_t>(128); }
  std::uint8_t flags2() const { return field<std::uint8_t>(129); }

  static constexpr const WCHAR* file_name = u"btActor";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;

 private:
  // Text in the thread's code page, ending at its NUL or at the end of its field.
  std::string text(std::size_t offset, std::size_t length) const;
};
static_assert(sizeof(actorinf_t) == 132 && alignof(actorinf_t) == 1);

struct singlyinf_t : fld_record<32> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  std::int32_t effect() const { return field<std::int32_t>(4); }
  float height() const { return field<float>(8); }
  float scale() const { return field<float>(12); }
  float height_rate() const { return field<float>(16); }
  float scale_rate() const { return field<float>(20); }
  float extent2() const { return field<float>(24); }
  std::uint8_t sound_mode() const { return field<std::uint8_t>(28); }

  static constexpr const WCHAR* file_name = u"btSingly";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(singlyinf_t) == 32 && alignof(singlyinf_t) == 1);

struct effectinf_t : fld_record<92> {
  std::int32_t id() const { return field<std::int32_t>(0); }
  std::int32_t effect() const { return field<std::int32_t>(4); }
  std::uint8_t flags0() const { return field<std::uint8_t>(8); }
  std::uint8_t flags1() const { return field<std::uint8_t>(9); }
  std::uint8_t flags2() const { return field<std::uint8_t>(10); }
  float scale() const { return field<float>(12); }
  float height() const { return field<float>(16); }
  float start_angle() const { return field<float>(20); }
  float start_offset() const { return field<float>(24); }
  float start_height() const { return field<float>(28); }
  float end_angle() const { return field<float>(36); }
  float end_offset() const { return field<float>(40); }
  float end_height() const { return field<float>(44); }
  float value1() const { return field<float>(52); }
  float value2() const { return field<float>(56); }
  // The doubles sit at offsets that are not multiples of 8: read byte-wise.
  double delay() const { return field<double>(60); }
  double time1() const { return field<double>(68); }
  double time2() const { return field<double>(76); }
  double time3() const { return field<double>(84); }

  static constexpr const WCHAR* file_name = u"btEffect";
  using fld_less = fld_by_key;
  using operate = fld_detail::no_operate;
};
static_assert(sizeof(effectinf_t) == 92 && alignof(effectinf_t) == 1);

const actorinf_t* find_actorinf(std::int32_t id);
const singlyinf_t* find_singly(std::int32_t id);
const effectinf_t* find_effect(std::int32_t id);

}  // namespace tovrane::Interface
