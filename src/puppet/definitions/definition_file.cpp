// The puppet definition file "btPuppet": root keys are kind letters, each holding visuals by name,
// each visual's entries settings (".a" ".f" ".l" ".r" ".s") or animations. Members are read in
// document order and later ones overwrite earlier ones, so the document is parsed in the ordered
// form. The readers here convert strings to numbers (text that is not a number giving 0).
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "puppet/definitions/anime_readers.h"
#include "puppet/definitions/definition.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"

namespace tovrane::puppet {
namespace {

constexpr int kDataFileKind = 4;

bool is_string(const value_node& node) { return value_is_string(node); }

// The element at the cursor, moving past it; null at the end.
const value_node* take_node(value_array_cursor& cursor) {
  if (!cursor.current || cursor.current >= cursor.end) return nullptr;
  return cursor.current++;
}

value_array_cursor cursor_over(const value_array& elements) {
  return {elements.data(), elements.data() + elements.size()};
}

// A scalar converted with the shared conversions: numbers convert into each other, strings
// parse as numbers. Containers, empty nodes and unreadable payloads give nothing.
template <class T, class Convert>
bool convert_scalar(const value_node& node, T& out, Convert convert) {
  if (!node.is_scalar()) return false;
  const auto view = node.scalar();
  const auto read = convert(view.tag, view.end, node.table().get());
  // A failed conversion still counts for a string, with the value the conversion left; for other
  // scalars it returns before out is written, so the caller's fallback survives.
  if (!read.ok && !is_string(node)) return false;
  out = read.value;
  return true;
}

// Text is accepted here, unlike in next_integer and its relatives: "12" read as an integer gives
// 12. The element is consumed even if it gives the fallback.
template <class T, class Convert>
T next_converted(value_array_cursor& cursor, T fallback, Convert convert) {
  const value_node* const node = take_node(cursor);
  T value = fallback;
  if (node && convert_scalar(*node, value, convert)) return value;
  return fallback;
}

std::int32_t read_int(value_array_cursor& cursor, std::int32_t fallback) {
  return next_converted<std::int32_t>(cursor, fallback, value_to_i32);
}
double read_real(value_array_cursor& cursor, double fallback) {
  return next_converted<double>(cursor, fallback, value_to_f64);
}
std::int32_t to_int(const value_node& node, std::int32_t fallback) {
  std::int32_t value = fallback;
  return convert_scalar(node, value, value_to_i32) ? value : fallback;
}

// The document's UTF-8 text as a wide string.
wstring_t wide_text(const string_t& utf8) { return u8string_to_wstring(make_u8string(utf8.c_str(), utf8.length())); }

// Any scalar as text; nothing for containers and empty nodes.
bool scalar_text(const value_node& node, wstring_t& out) {
  // On failure out keeps its former content, so callers test the result or start from an empty
  // string.
  if (!node.is_scalar()) return false;
  const narrow_read text = value_to_narrow(node);
  if (!text.ok) return false;
  out = wide_text(text.text);
  return true;
}
wstring_t text_or_empty(const value_node& node) {
  wstring_t text;
  scalar_text(node, text);
  return text;
}

// Returns the pooled string equal to the text, inserting it when new. The set is node based, so
// the reference stays valid through later insertions, for as long as the pool lives.
template <class String, class Hash>
const String& intern(std::unordered_set<String, Hash>& pool, const String& text) {
  return *pool.insert(text).first;
}

using wide_pool = std::unordered_set<wstring_t, wide_key_hash>;
using narrow_pool = std::unordered_set<string_t, narrow_key_hash>;

// Walks a parsed document and writes into the caller's table, which must outlive the reader. The
// name pools belong to the reader, so visual and animation names are pooled per document.
class definition_reader {
 public:
  explicit definition_reader(implement_t::shared_t& table) : table_(table) {}

  void read_root(const value_node& root) {
    const value_members* const kinds = root.members();
    if (!kinds) return;
    for (const value_member& kind_member : *kinds) {
      if (kind_member.key.length() != 1) continue;
      const char letter = kind_member.key.c_str()[0];
      // Lower-case m and s share the table key of their capitals, so visuals of the same name
      // under "m" and "M" merge into one definition. The letter itself is passed on unchanged,
      // because read_entry derives the variants from it.
      const std::int32_t kind = letter == 'm' ? 'M' : letter == 's' ? 'S' : static_cast<unsigned char>(letter);
      const value_members* const visuals = kind_member.value.members();
      if (!visuals) continue;
      for (const value_member& visual : *visuals) {
        const value_members* const entries = visual.value.members();
        if (!entries) continue;
        const wstring_t& name = intern(visual_names_, wide_text(visual.key));
        // The definition is looked up inside the loop, so a visual without entries adds nothing to
        // the table.
        for (const value_member& entry : *entries) read_entry(table_[kind][name], letter, entry);
      }
    }
  }

 private:
  void read_entry(definition_t& definition, char letter, const value_member& entry) {
    const string_t& key = entry.key;
    // Two-character keys with a leading dot are reserved for settings: an unknown one is ignored
    // and does not become an animation.
    if (key.length() == 2 && key.c_str()[0] == '.') {
      switch (key.c_str()[1]) {
        case 'a': read_accessory_points(definition, entry.value); break;
        case 'f': read_face_table(definition, entry.value); break;
        case 'l': read_locater_names(definition, entry.value); break;
        case 'r': read_trail(definition, entry.value); break;
        case 's': read_shadow_points(definition.shadow_points, entry.value); break;
        default: break;
      }
      return;
    }
    const string_t& name = intern(anime_names_, key);
    // Set with each animation entry and not by settings, so the last animation read for the
    // definition decides both variants.
    definition.sprite_variant = letter == 's' ? 1 : 0;
    definition.model_variant = letter == 'm' ? 1 : 0;
    read_animation(definition, name, entry.value);
  }

  // An array is a plain list of parts. An object splits the animation into members with
  // two-character keys, of which only the second character is looked at.
  void read_animation(definition_t& definition, const string_t& name, const value_node& value) {
    const value_members* const parts = value.members();
    if (!parts) {
      read_parts(definition, name, value);
      return;
    }
    for (const value_member& part : *parts) {
      if (part.key.length() != 2) continue;
      switch (part.key.c_str()[1]) {
        case 'A': read_parts(definition, name, part.value); break;
        case 'D': read_time_d(definition, name, part.value, part.key); break;
        case 'E': read_events(definition, name, part.value, part.key); break;
        case 'H': read_time_h(definition, name, part.value, part.key); break;
        case 'L': read_time_l(definition, name, part.value, part.key); break;
        case 'P': read_pull(definition, name, part.value); break;
        default: break;
      }
    }
    // The adjustment waits until all members are read, since L, H and D may come in any order. The
    // plain lookup avoids creating an animation when no member gave anything usable.
    const auto found = definition.animations.find(name);
    if (found == definition.animations.end()) return;
    anime_timing_t& timing = *found->second->timing;
    // A positive L shifts the other two times: L 0.5, H 1 and D 2 become H 1.5 and D 2.5, while a
    // D of NaN stays NaN. A negative L only loses its sign, so L -0.5 with H 1 gives L 0.5 and H
    // still 1.
    if (timing.l_time > 0.0) {
      timing.h_time += timing.l_time;
      timing.d_time += timing.l_time;
    } else if (timing.l_time < 0.0) {
      timing.l_time = -timing.l_time;
    }
  }

  void read_parts(definition_t& definition, const string_t& name, const value_node& value) {
    const value_array* const entries = value.array();
    if (!entries) return;
    auto parts = std::make_shared<std::vector<anime_part_t>>();
    for (const value_node& entry : *entries) {
      const value_array* const fields = entry.array();
      if (!fields || fields->empty()) continue;
      std::int32_t flags = 0;
      // The flags decide how the remaining fields are read, so an entry without readable flags is
      // skipped whole.
      if (!convert_scalar(fields->front(), flags, value_to_i32)) continue;
      value_array_cursor cursor = cursor_over(*fields);
      ++cursor.current;
      anime_part_t part;
      part.flags = flags & 0x7FFFFFFF;
      // These tests follow the order of the fields in the file, not of the bits: value, blend
      // limit, start point, name. [9, 2.0, "walk"] is a wait of 2 seconds with the name "walk";
      // [20, 0.8, 0.2] sets the limit to 0.8 and the start to 0.2. With both wait and count set,
      // two elements are consumed and the count replaces the seconds.
      if (part.flags & anime_part_wait) part.value = read_real(cursor, 0.0);
      if (part.flags & anime_part_counted) part.value = read_int(cursor, 0);
      if (part.flags & anime_part_blend) part.second_time = read_real(cursor, std::numeric_limits<double>::quiet_NaN());
      if (part.flags & anime_part_ranged) part.first_time = read_real(cursor, 0.0);
      if (part.flags & anime_part_named) {
        const string_t text = next_string(cursor);
        // An empty or non-string name leaves the part's name null.
        if (!text.empty()) part.name = intern(anime_names_, text);
      }
      parts->push_back(std::move(part));
    }
    // A list without one usable part leaves the parts read earlier in place; otherwise the new
    // list replaces them as a whole.
    if (parts->empty()) return;
    find_or_make_anime(definition.animations, name).timing->parts = std::move(parts);
  }

  // Strings are refused here although this file's other numeric reads parse them. A number that
  // does not convert stores NaN, which also removes an override set earlier.
  static void read_pull(definition_t& definition, const string_t& name, const value_node& value) {
    if (!value.is_scalar()) return;
    const unsigned type = tdl::tag_type(*value.scalar().tag);
    if (type != tdl::type_signed && type != tdl::type_unsigned && type != tdl::type_real) return;
    const auto view = value.scalar();
    const value_read<float> read = value_to_f32(view.tag, view.end, value.table().get());
    find_or_make_anime(definition.animations, name).pull_override =
        read.ok ? read.value : std::numeric_limits<float>::quiet_NaN();
  }

  static void read_accessory_points(definition_t& definition, const value_node& value) {
    std::vector<std::int32_t> points;
    if (const value_array* elements = value.array()) {
      points.reserve(elements->size());
      // Unreadable elements become -1 instead of being dropped, so the later points keep their
      // positions.
      for (const value_node& element : *elements) points.push_back(to_int(element, -1));
    } else {
      points.push_back(to_int(value, -1));
    }
    while (!points.empty() && points.back() == -1) points.pop_back();
    // Only trailing -1 values were trimmed: [4, -1, 7, -1] is stored as 4, -1, 7. A list that
    // trims to nothing leaves the earlier points standing.
    if (!points.empty()) definition.accessory_points = std::make_unique<std::vector<std::int32_t>>(std::move(points));
  }

  // Names are appended, so repeated entries extend the list. Elements without text are skipped and
  // take no index.
  static void read_locater_names(definition_t& definition, const value_node& value) {
    wstring_t text;
    if (const value_array* elements = value.array()) {
      for (const value_node& element : *elements)
        if (scalar_text(element, text)) definition.locater_names.push_back(text);
    } else if (scalar_text(value, text)) {
      definition.locater_names.push_back(text);
    }
  }

  static void read_trail(definition_t& definition, const value_node& value) {
    const value_array* const elements = value.array();
    if (!elements) return;
    value_array_cursor cursor = cursor_over(*elements);
    // A braced list is evaluated left to right, which guarantees that the first element becomes
    // the first point.
    std::int32_t points[2] = {read_int(cursor, -1), read_int(cursor, -1)};
    const int kept = points[1] != -1 ? 2 : points[0] != -1 ? 1 : 0;
    // A missing second point removes even a trail read earlier: [5] reads as 5 and -1, so kept is
    // 1.
    if (kept < 2) {
      definition.trail.reset();
      return;
    }
    if (!definition.trail) definition.trail = std::make_unique<trail_t>();
    trail_t& trail = *definition.trail;
    trail.edge_points[0] = points[0];
    trail.edge_points[1] = points[1];
    // With just the two points given, an existing trail keeps its texture, UV mode and scale.
    // Beyond that, fields the array lacks are reset to their defaults.
    if (elements->size() > 2) {
      trail.texture = to_wide_ansi(next_string(cursor));
      trail.value = read_int(cursor, 0);
      trail.scale = static_cast<float>(read_real(cursor, 1.0));
    }
  }

  // A scalar is a single texture name; an array holds the texture names first and the frame groups
  // second. Every unusable form gives the empty entry instead of failing, so the caller can keep
  // the face numbers aligned.
  static face_entry_t read_face(const value_node& value) {
    if (const value_array* fields = value.array()) {
      if (fields->size() < 2) return {};
      animated_face_t face;
      if (const value_array* names = (*fields)[0].array()) {
        for (const value_node& name : *names) face.textures.push_back(text_or_empty(name));
      } else {
        face.textures.push_back(text_or_empty((*fields)[0]));
      }
      if (const value_array* groups = (*fields)[1].array()) {
        for (const value_node& group : *groups) {
          const value_array* const items = group.array();
          if (!items || items->size() < 2) continue;
          value_array_cursor cursor = cursor_over(*items);
          const double duration = read_real(cursor, 0.0);
          // The negated comparison also refuses NaN, so each stored frame has a duration above 0.
          // The duration is shared by the indices after it: [0.1, 0, 1, 2] makes three frames of
          // 0.1 seconds.
          if (!(duration > 0.0)) continue;
          while (cursor.current < cursor.end) face.frames.push_back({duration, read_int(cursor, -1)});
        }
      }
      // Texture names without a single frame do not make an animated face.
      if (face.frames.empty()) return {};
      return face;
    }
    // Null is caught before the text conversion, so it cannot turn into a texture name.
    if (value.is_scalar() && tdl::tag_type(*value.scalar().tag) == tdl::type_null) return {};
    wstring_t text;
    if (!scalar_text(value, text) || text.empty()) return {};
    return text;
  }

  static void read_face_table(definition_t& definition, const value_node& value) {
    const value_array* const elements = value.array();
    if (!elements || elements->empty()) return;
    auto table = std::make_unique<face_table_t>();
    table->material_name = text_or_empty(elements->front());
    table->entries.reserve(elements->size() - 1);
    // Element 0 is the material name, so face n comes from element n + 1. Empty faces are stored
    // too, otherwise the later numbers would shift.
    for (std::size_t i = 1; i < elements->size(); ++i) table->entries.push_back(read_face((*elements)[i]));
    definition.face_table = std::move(table);
  }

  implement_t::shared_t& table_;
  wide_pool visual_names_;
  narrow_pool anime_names_;
};

}  // namespace

implement_t::shared_t read_puppet_definitions(const std::uint8_t* bytes, std::size_t size) {
  implement_t::shared_t table;
  if (!bytes || size == 0) return table;
  const std::uint8_t* cursor = bytes;
  const value_node root = parse_value(cursor, bytes + size, false, object_form::ordered);
  // The reader and its pools end with this statement; the table holds string objects of its own,
  // not references into the pools.
  definition_reader(table).read_root(root);
  return table;
}

implement_t::shared_t load_puppet_file() {
  DWORD size = 0;
  BYTE* const bytes = LoadDataFile(CreateFileName(ResourceFileNames, kDataFileKind, u"btPuppet"), &size, 0);
  if (!bytes) return {};
  // The guard frees the buffer on every way out, including an exception while parsing. The
  // returned table is complete before the guard runs.
  struct release_buffer {
    BYTE* bytes;
    ~release_buffer() { LocalFree(bytes); }
  } release{bytes};
  return read_puppet_definitions(bytes, size);
}

std::shared_ptr<implement_t::shared_t> get_definitions() {
  static std::mutex lock;
  static std::weak_ptr<implement_t::shared_t> cached;
  // Held during the load as well, so callers arriving together get one table and the file is read
  // once. It covers only the fetch: the table handed out is shared and mutable, and later access
  // to it is not locked here.
  const std::lock_guard<std::mutex> hold(lock);
  if (std::shared_ptr<implement_t::shared_t> alive = cached.lock()) return alive;
  auto table = std::make_shared<implement_t::shared_t>(load_puppet_file());
  // The cache keeps a weak reference so that it does not extend the table's life by itself.
  cached = table;
  return table;
}

}  // namespace tovrane::puppet
