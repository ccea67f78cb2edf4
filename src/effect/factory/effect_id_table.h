// What each effect id makes: one row per id 1 to 733. A row names its maker (a recipe, a class,
// a class the factory builds in place, the hit sound sets) or, for a composition, the pieces the
// factory puts together itself; it lists the request fields handed on, the row's own colours,
// kinds and sizes, the sounds played after the maker, and whether the made effect is handed
// back and takes the request's start clock. The table is data only; the factory runs it.
#pragma once

#include <array>
#include <cstdint>

#include "effect/factory/effect_request.h"

namespace tovrane::efEffect {

enum class EffectEntryKind : std::uint8_t {
  Recipe,        // one recipe function
  Class,         // one effect class
  BuiltInPlace,  // one class whose base the factory fills (layer, group, draw mask, register mode)
  Composition,   // several pieces put together by the factory
  SoundSet,      // sounds only
  Placeholder,   // the smoke fountain that stands in for a missing effect
};

// A request field an entry hands its maker beyond the position and the scale.
enum class RequestField : std::uint8_t { None, Whole, Target, ParamX, Variant, Value, Extra };

// One piece of a composition: a maker by name, the texture it is handed, how many are made per
// round, and whether the factory builds it in place.
struct CompositionPiece {
  const char* maker = nullptr;
  const char16_t* texture = nullptr;
  std::int32_t count = 1;
  bool built_in_place = false;
};

inline constexpr std::size_t MaxEntrySounds = 6;

struct EffectIdRow {
  std::int32_t id = 0;
  EffectEntryKind kind = EffectEntryKind::Recipe;
  // The maker; for a composition the piece handed back, when it hands one back.
  const char* maker = nullptr;
  std::array<RequestField, 5> handed{};    // in the order the maker takes them
  std::array<std::uint32_t, 2> colours{};  // ARGB
  std::array<std::int32_t, 4> integers{};  // kinds, set numbers, strengths, flags
  std::array<float, 4> numbers{};          // constant factors and counts
  // Sizes: factor x scale + offset, the first one at least size_floor.
  std::array<float, 4> size_factors{};
  std::array<float, 4> size_offsets{};
  float size_floor = 0.0f;
  const char16_t* texture = nullptr;
  std::int32_t layer = -1;  // for a base built in place; -1 otherwise
  std::int32_t register_mode = 0;
  double life = 0.0;
  std::array<const char16_t*, MaxEntrySounds> sounds{};  // played in order; null ends the list
  bool returned = false;          // the made effect is handed back to the caller
  bool takes_start = false;       // the request's start clock reaches the maker
  bool combo_in_group_2 = false;  // its combo pieces are built with the create-in-group-2 switch set
  std::array<CompositionPiece, 6> pieces{};
  std::array<std::int32_t, 3> rounds{};   // loops, outer first; 0 ends the list
  std::array<double, 2> round_delays{};   // clock step per round of each loop (negative)
  double age_step = 0.0;                  // start age step per round for pieces aged rather than delayed

  std::size_t SoundCount() const;
  bool Hands(RequestField field) const;
};

// The row of an id 1 to 733; null for any other id.
const EffectIdRow* EffectIdRowOf(std::int32_t id);

}  // namespace tovrane::efEffect
