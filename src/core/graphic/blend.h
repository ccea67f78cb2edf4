// Blend settings as plain records: the simple blend (three render states) and the extended
// blend (sixteen render and texture-stage states), each with a fixed table of presets that a
// capture from the device hands back whenever the device matches one, so that the usual
// capture allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace tovrane::graphic {

struct raw_blend_t {
  std::uint32_t source;       // D3DRS_SRCBLEND
  std::uint32_t destination;  // D3DRS_DESTBLEND
  std::uint32_t operation;    // D3DRS_BLENDOP
  std::int32_t id;            // preset id, -1 for a record that is no preset

  // Sets D3DRS_SRCBLEND, D3DRS_DESTBLEND and D3DRS_BLENDOP, in this order.
  void apply() const;
};

using blend_ptr = std::shared_ptr<const raw_blend_t>;

// Ids 0 and 1 alpha blending, 2 additive, 3 darken by the source colour, 4 destination times
// its inverse, 5 multiply, 6 subtractive.
const std::array<blend_ptr, 7>& raw_blend_presets();
// Alpha blending with id 1.
const blend_ptr& default_blend();
// Reads the device's blend into `holder`: presets 1 to 6 when one matches, else a new record
// with id -1. Always true.
bool current_blend(blend_ptr& holder);
// Applies preset `index`; an index outside the table applies nothing.
void apply_blend_preset(std::int32_t index);

// The sixteen values in the order in which they are captured, compared and applied.
struct raw_blend_ex_t {
  std::uint8_t separate_alpha;         // D3DRS_SEPARATEALPHABLENDENABLE (low byte)
  std::uint32_t operation;             // D3DRS_BLENDOP
  std::uint32_t source;                // D3DRS_SRCBLEND
  std::uint32_t destination;           // D3DRS_DESTBLEND
  std::uint32_t alpha_operation;       // D3DRS_BLENDOPALPHA
  std::uint32_t alpha_source;          // D3DRS_SRCBLENDALPHA
  std::uint32_t alpha_destination;     // D3DRS_DESTBLENDALPHA
  std::uint32_t texture_factor;        // D3DRS_TEXTUREFACTOR
  std::uint32_t stage1_result;         // stage 1 D3DTSS_RESULTARG
  std::uint32_t stage1_color_op;       // stage 1 D3DTSS_COLOROP
  std::uint32_t stage1_color_arg1;     // stage 1 D3DTSS_COLORARG1
  std::uint32_t stage1_color_arg2;     // stage 1 D3DTSS_COLORARG2
  std::uint32_t stage1_alpha_op;       // stage 1 D3DTSS_ALPHAOP
  std::uint32_t stage1_alpha_arg1;     // stage 1 D3DTSS_ALPHAARG1
  std::uint32_t stage2_color_op;       // stage 2 D3DTSS_COLOROP
  std::uint32_t stage2_alpha_op;       // stage 2 D3DTSS_ALPHAOP
  std::int32_t id;                     // preset id, -1 for a captured record matching none

  // Reads the device (every value 0 before its read) into `holder`: presets 1 to 5 when all
  // sixteen values match one, else a new record with id -1. Preset 0 is never matched.
  static bool capture(std::shared_ptr<const raw_blend_ex_t>& holder);
  // Sets the sixteen values in order.
  void apply() const;
  bool same_values(const raw_blend_ex_t& other) const;
};

using blend_ex_ptr = std::shared_ptr<const raw_blend_ex_t>;

// A preset record: texture factor white, stage 1 result to the current stage, stage 2 off.
blend_ex_ptr make_raw_blend_ex(std::int32_t id, bool separate_alpha, std::uint32_t operation, std::uint32_t source,
                               std::uint32_t destination, std::uint32_t alpha_operation, std::uint32_t alpha_source,
                               std::uint32_t alpha_destination, std::uint32_t stage1_color_op,
                               std::uint32_t stage1_color_arg1, std::uint32_t stage1_color_arg2,
                               std::uint32_t stage1_alpha_op, std::uint32_t stage1_alpha_arg1);

// Ids 0 and 1 alpha blending, 2 additive, 3 subtractive with the alpha kept, 4 destination
// times its inverse, 5 multiply that leaves the destination where the source is transparent.
const std::array<blend_ex_ptr, 6>& raw_blend_ex_presets();
// Equal to preset 1, with id 1: every blend holder's value before a capture.
const blend_ex_ptr& default_blend_ex();

// The device's blend captured at construction and applied again at the end, when the capture
// succeeded: the one way to put a blend back. Record: `raw_blend_t` or `raw_blend_ex_t`.
template <class Record>
class blend_restorer_t {
 public:
  blend_restorer_t() : captured_(Capture(record_)) {}
  ~blend_restorer_t() {
    if (captured_) record_->apply();
  }
  blend_restorer_t(const blend_restorer_t&) = delete;
  blend_restorer_t& operator=(const blend_restorer_t&) = delete;

  bool captured() const { return captured_; }

 private:
  static bool Capture(std::shared_ptr<const Record>& holder) {
    if constexpr (std::is_same_v<Record, raw_blend_ex_t>) {
      holder = default_blend_ex();
      return raw_blend_ex_t::capture(holder);
    } else {
      holder = default_blend();
      return current_blend(holder);
    }
  }

  std::shared_ptr<const Record> record_;
  bool captured_;
};

}  // namespace tovrane::graphic
