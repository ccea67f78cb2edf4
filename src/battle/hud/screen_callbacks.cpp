// The HUD callbacks on the screen, the floor and the actors: the peephole, the radar, the time
// stop, held actors, the fast-forward, darkness and miasma, the music after a scene, the
// pop-ups, the marker mode and the overlays.
#include <string>
#include <tuple>
#include <utility>

#include "battle/hud/callbacks.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/callbacks/presentation_callbacks.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/shapes/shapes.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "battle/stratum/floor_radar.h"
#include "battle/system/system.h"
#include "core/scene3d/field_scene.h"
#include "core/scene3d/has_3d.h"
#include "data/state/tables/floor_state.h"
#include "script/sound/story_music.h"
#include "script/variables/script_variables.h"

namespace tovrane::Interface {
namespace {

// Makes callbacks that carry out HUD, sound and screen changes when they are run, not when they
// are made. Each factory stores its arguments in a closure: many pass them on to the cockpit,
// while others reach the presentation through the facade and test its impl at run time. The longer
// work sits in run_time_stop and resume_music, which can also be called directly. A time stop
// lasts through shared holders, so overlapping stops share one pause token and one inversion.
constexpr std::int32_t kPopupMarkImage = 1014;
constexpr std::int32_t kFirstItemMarkImage = 1015;
constexpr double kMusicFadeSeconds = 0.3;

// What keeps a time stop on: the screen's inversion and the pause token.
using time_stop_holder_t = std::tuple<std::shared_ptr<const void>, std::shared_ptr<const void>>;

// Hooks every field object's drawing through the 3D part's inversion.
void hook_inversion(core::has_3d_t::implement_t& part) {
  // The part's address goes to each object as the hook's argument. Empty entries in the list are
  // skipped.
  for (core::field_object_t* const object : part.field_objects())
    if (object != nullptr) object->set_pass_hook(&core::has_3d_t::implement_t::inversion_pass_hook, &part);
}

}  // namespace

// The closure owns the token while show_scope keeps only a weak reference. The scope therefore
// stays up at least as long as this callback exists, even after it has run.
callback_ptr make_scope_callback(const interface_t& facade, const std::int32_t size_level,
                                 std::shared_ptr<const void> token, const bool immediate) {
  return make_cockpit_callback(facade, [size_level, token = std::move(token), immediate](cockpit_t& cockpit) {
    cockpit.show_scope(size_level, token, immediate);
  });
}

// The floor is looked up when the callback runs, so the cells apply to the floor current then;
// without a presentation or a floor nothing happens. The closure holds the facade by address only,
// so the facade must still exist at that time.
callback_ptr make_touch_radar_callback(const interface_t& facade, std::vector<std::int32_t> cells) {
  return make_callback(hud_owner(facade), [hud = &facade, cells = std::move(cells)] {
    if (hud->impl == nullptr) return;
    if (stratum::floor_t* const floor = hud->impl->battle_system().floor.floor.get())
      stratum::touch_cells(*floor, cells);
  });
}

void run_time_stop(implement_t& owner, const std::function<void(std::shared_ptr<const void>)>& continuation) {
  std::shared_ptr<const void> token;
  std::shared_ptr<const void> inversion;
  if (owner.scene3d != nullptr) {
    core::has_3d_t::implement_t& part = owner.scene3d->part();
    // The part keeps only weak references to the token and the inversion. Taking the live ones
    // lets a second stop share them, so the end of the first does not lift the pause under the
    // second.
    token = part.pause_token.lock();
    if (!token) {
      token = std::make_shared<int>(0);
      part.pause_token = token;
    }
    auto screen = part.inversion.lock();
    if (!screen) {
      // Hooks are set only when no inversion is live; a stop that joins a live one leaves them as
      // they are.
      hook_inversion(part);
      screen = std::make_shared<std::optional<graphic::auto_invert_texture01_t>>();
      part.inversion = screen;
    }
    inversion = std::move(screen);
  }
  // Each stop gets its own holder, even when its contents are shared. Without a 3D scene both
  // members are null but the holder is not, so the actors are still inverted and the continuation
  // still receives something to hold.
  const auto holder = std::make_shared<time_stop_holder_t>(std::move(inversion), std::move(token));
  owner.time_stop = holder;
  for (const auto& [unit, actor] : owner.actors)
    if (actor && actor->invertible) actor->invert(holder, true);
  // Runs last, when the pause and the inversions are in place. A continuation that copies the
  // holder prolongs the pause and the screen's inversion until it lets go.
  if (continuation) continuation(holder);
}

callback_ptr make_time_stop_callback(const interface_t& facade,
                                     std::function<void(std::shared_ptr<const void>)> continuation) {
  return make_callback(hud_owner(facade), [hud = &facade, continuation = std::move(continuation)] {
    if (hud->impl != nullptr) run_time_stop(*hud->impl, continuation);
  });
}

// The actor is looked up by its unit when the callback runs, so one that has gone by then is
// skipped. Unlike run_time_stop, this passes false to invert. The closure also keeps the holder
// alive until the callback itself is destroyed.
callback_ptr make_hold_actor_callback(const interface_t& facade, const gameid::UNIT_ID unit,
                                      std::shared_ptr<const void> holder) {
  return make_callback(hud_owner(facade), [hud = &facade, unit, holder = std::move(holder)] {
    if (!holder || hud->impl == nullptr) return;
    const std::shared_ptr<actor_t> actor = hud->impl->find_actor(unit);
    if (actor && actor->invertible) actor->invert(holder, false);
  });
}

// Needs nothing from the facade beyond its owner, so there is no impl to test.
callback_ptr make_fast_forward_callback(const interface_t& facade) {
  return make_callback(hud_owner(facade), [] { fast_forward_effects(); });
}

callback_ptr make_dark_callback(const interface_t& facade, const float level, const std::int32_t requester) {
  return make_cockpit_callback(facade,
                               [level, requester](cockpit_t& cockpit) { cockpit.request_darkness(level, requester); });
}

// Mode 0 keeps the scene's music as the floor's and fades, mode 1 just stops the music, and mode 2
// stops it and starts the floor's own again. Another mode does nothing.
void resume_music(const std::int32_t mode) {
  switch (mode) {
    case 0: {
      // A "MusicNo" of 0 leaves the floor's number as it was, but the fade below still happens.
      if (const std::int32_t number = script::get_script_var("MusicNo"); number != 0) {
        data::floor_state_for_change(data::battle_state()).music_no = number;  // the stored copy goes stale
        record_cockpit_call("floor music " + std::to_string(number));
      }
      // The 0.3 in this text is written by hand and must follow kMusicFadeSeconds.
      record_cockpit_call("fade_music 0 0.3");
      script::fade_music(0, kMusicFadeSeconds);
      break;
    }
    case 1:
      record_cockpit_call("stop_music");
      script::stop_music_command();  // also "MusicNo" 0
      break;
    case 2: {
      record_cockpit_call("stop_music");
      script::stop_music_command();
      data::floor_state_holder* const state = data::find_battle_state();
      // A missing battle state counts as number 0, which leaves the music stopped.
      const std::int32_t number = state != nullptr ? data::floor_state(*state).music_no : 0;
      if (number == 0) break;
      record_cockpit_call("play_music " + std::to_string(number) + " 2 100");
      script::play_music(number, 2, 100);
      break;
    }
    default: break;
  }
}

// Only the mode is stored; "MusicNo" and the floor's number are read when the callback runs.
callback_ptr make_resume_music_callback(const interface_t& facade, const std::int32_t mode) {
  return make_callback(hud_owner(facade), [mode] { resume_music(mode); });
}

callback_ptr make_miasma_callback(const interface_t& facade, const std::int32_t level, const bool immediate) {
  return make_cockpit_callback(facade,
                               [level, immediate](cockpit_t& cockpit) { cockpit.show_miasma(level, immediate); });
}

callback_ptr make_popup_callback2(const interface_t& facade, const std::uint32_t item_word,
                                  const horizontal_t<int> position) {
  // Bits 20 to 23 of the word choose the picture, giving images 1015 to 1030. For example,
  // 0x00300000 gives 3 and so image 1018; the other bits are ignored.
  const std::int32_t image = kFirstItemMarkImage + static_cast<std::int32_t>((item_word >> 20) & 0xFu);
  return make_cockpit_callback(facade, [image, position](cockpit_t& cockpit) { cockpit.pop_picture(image, position); });
}

callback_ptr make_popup_callback(const interface_t& facade, const horizontal_t<int> position) {
  return make_cockpit_callback(facade,
                               [position](cockpit_t& cockpit) { cockpit.pop_picture(kPopupMarkImage, position); });
}

callback_ptr make_exclamation_callback(const interface_t& facade, const horizontal_t<int> position) {
  return make_cockpit_callback(facade, [position](cockpit_t& cockpit) { cockpit.pop_exclamation(position); });
}

callback_ptr make_pop_item_callback(const interface_t& facade, const std::int32_t item, const horizontal_t<int> cell,
                                    const std::int32_t style) {
  return make_cockpit_callback(facade,
                               [item, cell, style](cockpit_t& cockpit) { cockpit.pop_item(item, cell, style); });
}

callback_ptr make_popup_callback3(const interface_t& facade, const std::int32_t actor_id, const horizontal_t<int> position) {
  return make_cockpit_callback(facade, [actor_id, position](cockpit_t& cockpit) {
    const actorinf_t* const record = find_actorinf(actor_id);
    // An id without a record, or a record whose shape is neither a model nor a sprite, pops
    // nothing.
    if (record == nullptr || (record->shape() != shape_model && record->shape() != shape_sprite)) return;
    cockpit.pop_actor(actor_id, position);
  });
}

// Sets the mode on the presentation itself, not on the cockpit, and stores the number unchecked.
callback_ptr make_marker_mode_callback(const interface_t& facade, const std::uint32_t mode) {
  return make_callback(hud_owner(facade), [hud = &facade, mode] {
    if (hud->impl != nullptr) hud->impl->mode = mode;
  });
}

callback_ptr make_radar_clear_callback(const interface_t& facade, const std::int32_t index) {
  return make_cockpit_callback(facade, [index](cockpit_t& cockpit) {
    // The cockpit may have no radar when this runs. The index needs no check here, as clear_pings
    // ignores a kind outside its table.
    if (cockpit.radar) cockpit.radar->clear_pings(index);
  });
}

callback_ptr make_alert_callback(const interface_t& facade, const bool on) {
  return make_cockpit_callback(facade, [on](cockpit_t& cockpit) { cockpit.show_alert(on); });
}

callback_ptr make_anacoustic_callback(const interface_t& facade, const bool on) {
  return make_cockpit_callback(facade, [on](cockpit_t& cockpit) { cockpit.show_anacoustic(on); });
}

// The wanted state is fixed when the callback is made, so running it twice asks for the same state
// again and does not toggle it.
callback_ptr make_loss_callback(const interface_t& facade, const bool on, const bool immediate) {
  return make_cockpit_callback(facade, [on, immediate](cockpit_t& cockpit) { cockpit.show_loss(on, immediate); });
}

}  // namespace tovrane::Interface
