/*
 * Turns an actor's presentation record into a loaded puppet. The record's shape letter decides the
 * route: an effect is built directly from its numbers, while other shapes first get a file name,
 * under which the puppet is loaded. A model may then receive a face table, and an opacity other
 * than 1 becomes a factor on the puppet. Preloading goes through the same loader with a tiny,
 * transparent figure. The remaining helpers collect the resources a puppet uses, share one load
 * accelerator and make scale matrices.
 */
#include "battle/presentation/actor/actor_puppet.h"

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "battle/presentation/tables/presentation_tables.h"
#include "core/graphic/matrices.h"
#include "field/model/model.h"
#include "platform/files/paths.h"
#include "platform/kernel/format.h"
#include "platform/kernel/locale.h"
#include "puppet/face/face_table.h"
#include "puppet/holders/model_holder.h"
#include "puppet/implement/implement.h"
#include "tlib/text/string_cast.h"

namespace tovrane::Interface {
namespace {

// Equals MAX_PATH, the buffer size PathCanonicalizeW expects; it leaves 259 characters and the
// terminator.
constexpr std::size_t path_room = 260;
constexpr std::int32_t kind_effect = 'E';
constexpr std::int32_t kind_model = 'M';
constexpr std::int32_t kind_sprite = 'S';

// Faces a model lacks, shown by the ones it has.
const std::shared_ptr<const puppet::face_aliases_t>& face_fallbacks() {
  // Face 2 falls back to 0 and face 4 to 3. The table is built on first use and shared by later
  // callers.
  static const std::shared_ptr<const puppet::face_aliases_t> fallbacks =
      std::make_shared<const puppet::face_aliases_t>(puppet::face_aliases_t{{2, {0}}, {4, {3}}});
  return fallbacks;
}

const wstring_t& item_sprite_name() {
  static const wstring_t name(u"BATTLE\\ITEM");
  return name;
}

// `format` with one number, or empty when it does not fit.
wstring_t format_number(const WCHAR* format, const std::int32_t number) {
  // With _TRUNCATE a text that is too long gives a negative result, so a cut name is never
  // returned.
  std::array<WCHAR, path_room> text{};
  if (_snwprintf_s(text.data(), text.size(), _TRUNCATE, format, number) < 0) return {};
  return wstring_t(text.data());
}

// The face table of a model puppet whose definition has faces, found beside the model.
void attach_faces(puppet::implement_t& implement, const wstring_t& model_file) {
  // Does nothing when a table is already set, so a second call keeps the first one.
  if (implement.face_table() != nullptr || implement.definition() == nullptr ||
      !implement.definition()->face_table)
    return;
  auto* const model = dynamic_cast<puppet::model_t*>(implement.holder());
  if (model == nullptr || model->model() == nullptr) return;
  std::array<WCHAR, path_room> folder{};
  if (!model_file.empty()) {
    const std::u16string_view text(model_file.c_str(), static_cast<std::size_t>(model_file.length()));
    // A name of 260 characters or more would leave no room for the terminating zero, which comes
    // from the zeroed array.
    if (text.size() >= folder.size()) return;
    std::copy(text.begin(), text.end(), folder.begin());
    PathRemoveFileSpecW(folder.data());
  }
  implement.set_face_table(std::make_unique<puppet::implement_t::face_t>(
      wstring_t(folder.data()), *implement.definition()->face_table, model->model()->object(), face_fallbacks()));
}

}  // namespace

// Gives an empty name when the conversion or the joined path fails; callers take that as nothing
// to load.
wstring_t model_path(const actorinf_t& record) {
  const std::string narrow = record.model_name();
  std::array<WCHAR, path_room> name{};
  if (string_cast_t<WCHAR, char>(narrow.c_str(), narrow.size()).work(name.data(), name.size()) < 0) return {};
  const float side = record.model_side();
  // The sign picks the folder: 0 and above give ENEMY, below 0 gives OBJ. NaN fails the
  // comparison, so it is tested separately and goes to ENEMY.
  const WCHAR* const folder = side >= 0.0f || std::isnan(side) ? u"ENEMY" : u"OBJ";
  std::array<WCHAR, path_room> path{};
  if (_snwprintf_s(path.data(), path.size(), _TRUNCATE, u"%s\\%s", folder, name.data()) < 0) return {};
  // A name that climbs out of its folder is folded: ENEMY\..\MAP\ROCK becomes MAP\ROCK, without
  // leading backslashes. If folding fails or leaves nothing, the joined path stays as it was.
  if (name[0] == u'.' && name[1] == u'.') {
    std::array<WCHAR, path_room> folded{};
    if (PathCanonicalizeW(folded.data(), path.data())) {
      const WCHAR* rest = folded.data();
      while (*rest == u'\\') ++rest;
      if (*rest != 0) {
        const std::u16string_view kept(rest);
        std::copy(kept.begin(), kept.end(), path.begin());
        // The folded path is shorter than the old one, whose tail would otherwise remain behind
        // it.
        path[kept.size()] = 0;
      }
    }
  }
  CharUpperBuffW(path.data(), static_cast<DWORD>(std::char_traits<WCHAR>::length(path.data())));
  return wstring_t(path.data());
}

// Picture 7 gives UNIT\CH007 and 1234 gives UNIT\CH1234, since the width is only a minimum. Shapes
// other than the three known letters also take this last form.
wstring_t actor_puppet_name(const actorinf_t& record) {
  const std::int32_t kind = record.shape();
  if (kind == kind_effect) return format_number(u".EFFECT_%d", record.picture());
  if (kind == kind_model) return model_path(record);
  if (kind == kind_sprite && record.picture() == -1) return item_sprite_name();
  return format_number(u"UNIT\\CH%03d", record.picture());
}

// The returned puppet is null when loading fails, so callers need to test only that pointer.
actor_puppet_t load_actor_puppet(core::core_t* const core, const actorinf_t& record, const bool invertible,
                                 const float scale, const float opacity, const bool puppet_option,
                                 const bool listed) {
  actor_puppet_t loaded;
  const std::int32_t kind = record.shape();
  const float size = scale * record.size();
  const bool hidden_option = !puppet_option;
  // For an effect, the value that picks a model's folder serves as a parameter instead; the
  // computed size and the puppet option are not used here.
  if (kind == kind_effect) {
    // The first parameter goes to the effect as its value's bits (a float to the effect).
    auto implementation = puppet::make_implement(core, record.picture(), invertible, 0,
                                                 std::bit_cast<std::uint32_t>(record.model_side()), record.effect_param2());
    loaded.puppet = std::make_shared<puppet::puppet_t>(std::move(implementation));
    if (listed) loaded.puppet->list_in_scene();
  } else {
    // A name too long for its buffer loads nothing.
    const wstring_t name = actor_puppet_name(record);
    if (!name.empty()) {
      loaded.puppet = std::make_shared<puppet::puppet_t>(core, kind, name, size, hidden_option, !listed);
      if (kind == kind_model && *loaded.puppet && (record.flags2() & 0x01u) != 0)
        attach_faces(*loaded.puppet->get(), name);
    }
  }
  // A wrapper without an implementation is dropped before the opacity step, which therefore only
  // meets a usable puppet.
  if (loaded.puppet && !*loaded.puppet) loaded.puppet.reset();
  if (loaded.puppet && opacity != 1.0f) loaded.opacity = loaded.puppet->push_factor(static_cast<double>(opacity));
  return loaded;
}

// Null when the id has no record or its puppet does not load.
std::shared_ptr<actor_puppet_t> make_preloaded_puppet(core::core_t* const core, const std::int32_t presentation_id) {
  const actorinf_t* const record = find_actorinf(presentation_id);
  if (record == nullptr) return nullptr;
  // The scale is the smallest positive normal float, so it is practically nothing yet not zero;
  // opacity 0 adds a factor of 0.
  actor_puppet_t loaded = load_actor_puppet(core, *record, false, 1.17549435e-38f, 0.0f, false, false);
  if (!loaded.puppet) return nullptr;
  // Set before the step, so that the step already runs with the figure far below the floor.
  loaded.puppet->get()->base_position = D3DXVECTOR3(0.0f, -1000.0f, 0.0f);
  loaded.puppet->step_now(0.0);
  return std::make_shared<actor_puppet_t>(std::move(loaded));
}

// Appends shared references to what the puppet uses, so these resources outlive it for as long as
// the list holds them. Entries already in the list stay, and duplicates are not removed.
void keep_puppet_resources(const puppet::implement_t& puppet, std::vector<std::shared_ptr<void>>& resources) {
  std::vector<texture_ptr_t> textures;
  puppet.collect_textures(textures);
  resources.insert(resources.end(), textures.begin(), textures.end());
  if (puppet::holder_t* const figure = puppet.holder()) figure->keep_resources(resources);
  std::vector<std::shared_ptr<CModel>> models;
  puppet.collect_accessory_models(models);
  resources.insert(resources.end(), models.begin(), models.end());
}

// Reuses the published storage if there is one, so several callers hold the same object; each call
// adds one more reference to its own list.
void puppet_accelerator_make(std::vector<std::shared_ptr<void>>& keep) {
  std::shared_ptr<puppet::load_accelerator_storage_t> storage = puppet::get_load_accelerator();
  if (!storage) {
    storage = std::make_shared<puppet::load_accelerator_storage_t>();
    puppet::publish_load_accelerator(storage);
  }
  keep.push_back(std::move(storage));
}

// Factors of exactly 1 return the shared matrix instead of a new one, so a caller must not assume
// the result is its own to change.
std::shared_ptr<D3DXMATRIX> make_scale_matrix(const float sx, const float sy) {
  if (sx == 1.0f && sy == 1.0f) return graphic::shared_view_matrix();
  D3DXMATRIX scaling;
  D3DXMatrixScaling(&scaling, sx, sy, 1.0f);
  return graphic::make_shared_matrix(scaling);
}

}  // namespace tovrane::Interface
