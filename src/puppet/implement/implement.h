// The puppet implementation: what a battle actor's visual is made of. Here are the types of the
// shared definition table that every implementation reads; the nested records are defined by
// the definitions' headers.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "tlib/text/basic_string.h"

namespace tovrane {
class CFieldMap;
class CModel;
}  // namespace tovrane

namespace tovrane::puppet {

struct definition_t;

struct wide_key_hash {
  std::size_t operator()(const wstring_t& key) const { return key.hash(); }
};
struct narrow_key_hash {
  std::size_t operator()(const string_t& key) const { return key.hash(); }
};

class implement_t {
 public:
  struct anime_inf_t;    // one animation of a definition (definitions/anime.h)
  struct locus_param_t;  // the parameters of a trail an event starts (definitions/events.h)
  // The definitions: kind ('M' models, 'S' sprites, other codes possible) → visual name → record.
  using shared_t = std::map<std::int32_t, std::unordered_map<wstring_t, definition_t, wide_key_hash>>;

  // The draw hook of a puppet's model (the implementation is the user pointer): phase 1 before
  // the model draws (non-zero skips it), 0 after.
  static int model_render_callback(CModel* model, int phase, std::int32_t list, std::int32_t layer,
                                   std::uint32_t mask, CFieldMap* map, void* user);
};

}  // namespace tovrane::puppet
