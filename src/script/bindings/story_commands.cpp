// The bodies of the scene-object, music, sound, save-point, movie and system-flag commands.
#include "script/bindings/story_commands.h"

#include <string>

#include "device/d3d/texture.h"
#include "script/scene/text/message_text_commands.h"
#include "script/scene/objects/object_list.h"
#include "script/scene/entry/save_point.h"
#include "script/scene/scene_hooks.h"
#include "script/scene/frame/system_flags.h"
#include "script/sound/story_music.h"
#include "script/sound/story_sounds.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_info.h"
#include "tlib/files/file_load.h"
#include "tlib/files/localized_path.h"
#include "tlib/rounding.h"
#include "script/bindings/command_texts.h"

namespace {

using namespace tovrane::script;
using tovrane::truncate_to_int32;

// The UTF-16 form of a script string; nil reads as the empty name.
using tovrane::script::command_texts::Wide;

// An empty name means the current object.
std::u16string ObjectName(const char* text) {
  std::u16string name = Wide(text);
  return name.empty() ? current_object_name() : name;
}

bool DataFileExists(const std::u16string& name) {
  // The localized path comes first; a null result is treated like an empty path and leads to the
  // fallback below.
  LocalizedPath resolved = LocalizePath(name.c_str(), nullptr);
  std::u16string path = resolved.is_null() ? std::u16string() : resolved.text();
  // A name that does not resolve is looked for in the program's folder. No separator is added
  // here, so the folder text has to end with one.
  if (path.empty() && !name.empty()) path = tovrane::files::ProgramFolder() + name;
  // Only an empty name that also resolved to nothing gets here with an empty path.
  if (path.empty()) return false;
  FileInfo info{};
  DWORD in_archive = 0;
  // The file's details and the archive flag are filled in but not used; only whether the file was
  // found counts.
  return FindFileInfo(path.c_str(), &info, &in_archive);
}

bool CachedTexture(const std::u16string& name) {
  const tovrane::D3DTexture* const texture = tovrane::D3D_FindTexture(name.c_str(), 0, D3DFMT_UNKNOWN);
  // The lookup can also return render targets, which do not count as existing pictures.
  return texture && !(texture->usage & D3DUSAGE_RENDERTARGET);
}

}  // namespace

void story_cmd_rename(const char* old_name, const char* new_name) {
  SceneObject* const entry = find_object(Wide(old_name));
  if (!entry) return;
  entry->name = Wide(new_name);
  // The current name is a plain string, not a link to the object, so it has to be set again after
  // a rename or it could still hold the old name.
  current_object_name() = entry->name;
}

void story_cmd_block_thumbnail(const char* name, const bool block) {
  SceneObject* const entry = find_object(ObjectName(name));
  if (!entry) return;
  // The flag is stored the other way round: blocking the thumbnail makes the object not free for
  // the snapshot.
  entry->free_for_snapshot = !block;
  current_object_name() = entry->name;
}

void story_cmd_clear(const char* name) {
  // Requested before the objects go, while the scene to be captured is still whole.
  request_save_snapshot();
  const std::u16string pattern = Wide(name);
  if (pattern.empty()) {
    // Clearing everything also sets the background back to opaque black (alpha FF, colour 0).
    // Clearing by pattern leaves the background alone.
    background_color() = 0xFF000000u;
    clear_objects(nullptr);
  } else {
    clear_objects(&pattern);
  }
}

void story_cmd_priority(const char* name, const double priority) {
  const std::u16string wide = Wide(name);
  SceneObject* const entry = find_object(wide);
  if (!entry) return;
  const std::int32_t value = truncate_to_int32(priority);
  // A negative priority leaves the old one in place, yet the object still becomes the current one
  // below. The cut comes first, so -0.5 turns into 0 and is stored, while -1 is not.
  if (value >= 0) entry->priority = value;
  current_object_name() = wide;
}

void story_cmd_playmusic(const double number, const double mode, const double volume) {
  // The mode goes through a signed integer first, so -1 arrives as 0xFFFFFFFF; converting a
  // negative double straight to unsigned would be undefined.
  play_music(truncate_to_int32(number), static_cast<std::uint32_t>(truncate_to_int32(mode)), truncate_to_int32(volume));
}

void story_cmd_stopmusic() { stop_music_command(); }

void story_cmd_playsound(const char* file, const char* name, const double volume, const double mode) {
  play_sound(Wide(file), Wide(name), truncate_to_int32(volume), truncate_to_int32(mode));
}

void story_cmd_stopsound(const char* name) { stop_sound(Wide(name)); }

void story_cmd_fadesound(const char* name, const double volume, const double seconds) {
  fade_sound(Wide(name), truncate_to_int32(volume), seconds);
}

// Acts on the music only; `story_cmd_fadesound` does the same for a named sound.
void story_cmd_volume(const double volume, const double seconds) { fade_music(truncate_to_int32(volume), seconds); }

void story_cmd_save(const char* title, const char* label, const bool write) {
  // The title is converted to UTF-16 while the label stays in UTF-8. A nil label becomes an empty
  // string, as `std::string` must not be built from null.
  mark_save_point(Wide(title), label ? std::string(label) : std::string(), write);
}

bool story_cmd_playmovie(const char* name) { return play_movie(name ? name : ""); }
bool story_cmd_waitmovie() { return false; }
void story_cmd_stopmovie() {}

bool story_cmd_is_exist(const char* name, const double kind) {
  const std::u16string wide = Wide(name);
  // Kind 1 asks for a data file, 2 for a texture already in the cache, 3 for a layer and 4 for a
  // sprite. The kind is cut first, so 1.9 counts as 1, and other values answer false.
  switch (truncate_to_int32(kind)) {
    case 1: return DataFileExists(wide);
    case 2: return CachedTexture(wide);
    case 3: return find_layer(wide) != nullptr;
    case 4: return find_sprite(wide) != nullptr;
    default: return false;
  }
}

bool story_cmd_IsEffectSkip() { return is_effect_skip(); }
void story_cmd_ResetSystemFlag(const double flag) { reset_system_flag(truncate_to_int32(flag)); }
bool story_cmd_SetSystemFlag(const double flag, const bool value) { return set_system_flag(truncate_to_int32(flag), value); }
bool story_cmd_GetSystemFlag(const double flag) { return get_system_flag(truncate_to_int32(flag)); }
