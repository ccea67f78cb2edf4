// Callbacks that concern the presentation as a whole rather than one figure: actors made and
// erased, a model part swapped, voice lines, resources read ahead, footers suppressed, markers
// selected and refreshed; and the one-second fast-forward of the auras and effects. Each runs
// once when its chain reaches it. Values are copied when a maker is called; tokens are held
// weakly. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/gameid.h"
#include "battle/presentation/actor/marker.h"  // marker_blind, which the blind callback sets
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/voice/speak.h"
#include "core/sound/voice_table.h"

namespace tovrane::Interface {

using voice_list_ptr = std::shared_ptr<const std::vector<sound::voice_t>>;

// The facade's own presentation-wide callbacks (`add_actor`, `erase_actor`, `reload_model`,
// `voice_line`, `voice`, `voice_list`, `update_marker`, `reset_markers`) are members of
// `interface_t`.

// One line of the list heard (`speak_any`); nothing for an empty reference.
callback_ptr make_speak_callback(implement_t& owner, voice_list_ptr list, const voice_replies_t& replies);

// Reads the puppets of the presentation records ahead, in order.
callback_ptr make_preload_callback(implement_t& owner, std::vector<std::int32_t>&& presentation_ids);

// While `token` lives, the footers of markers 12 and 13 hide their gauge.
callback_ptr make_footer_suppress_callback(implement_t& owner, const std::shared_ptr<const void>& token);
callback_ptr make_marker_blind_callback(implement_t& owner, bool blind);
// `implement_t::refresh_markers` with `keep_known`.
callback_ptr make_update_markers_callback(implement_t& owner, bool keep_known);
// Suppresses the footers while the token lives (the callback's work, for a live token).
void suppress_footers(implement_t& owner, const std::shared_ptr<const void>& token);

// One second of the auras and effects at once: 30 steps of 1/30 s in which every live aura
// emitter ticks (expired ones are dropped) and the effects advance without the aura particles'
// group; the running-group mask is given back afterwards.
void fast_forward_effects();

}  // namespace tovrane::Interface
