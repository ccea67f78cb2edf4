// A .x file read into memory: the templates known while reading it, and its data objects with
// their member bytes, names, ids and children. Data objects sit in one array; children and the
// top-level list refer to them by index, and a reference child names the object it stands for.
// References are resolved after the whole file is read, by name (else by id); a reference to
// nothing becomes a stub object that carries only the name. Reference cycles are refused, and
// so is a file whose references would multiply the objects a full walk visits beyond a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/types.h"

namespace platform::xfile {

enum class Primitive : std::uint8_t { Word, Dword, Float, Double, Char, Uchar, Byte, Sword, Sdword, String };

// One array dimension: a constant, or the value of an earlier integer member of the same data.
struct Dimension {
  std::uint32_t constant = 0;
  int member = -1;
};

struct Member {
  std::string name;
  bool primitive = true;
  Primitive type = Primitive::Dword;
  int template_index = -1;  // the member's template when not primitive
  std::vector<Dimension> dimensions;  // empty for a single value
};

struct Template {
  std::string name;
  GUID id{};
  std::vector<Member> members;
  int depth = 1;                 // 1 + the deepest member template's depth
  std::uint64_t min_values = 0;  // the fewest values an instance reads
};

// Templates in declaration order, found by name without regard to case. Templates nest only through earlier ones, so
// their nesting is acyclic and bounded (kMaxTemplateDepth).
class TemplateSet {
 public:
  static constexpr int kMaxTemplateDepth = 16;

  int Find(std::string_view name) const;
  // False (and nothing added) when a template of that name exists.
  bool Add(Template entry);
  const Template& at(const int index) const { return templates_[static_cast<std::size_t>(index)]; }
  std::size_t size() const { return templates_.size(); }

 private:
  std::vector<Template> templates_;
  std::unordered_map<std::string, int> by_name_;
};

struct DataObject {
  GUID type{};  // the template's id (GUID_NULL for a stub)
  std::string name;
  GUID id{};
  bool stub = false;  // stands for a reference to nothing
  std::vector<BYTE> bytes;
  struct Child {
    std::uint32_t object;
    bool reference;
  };
  std::vector<Child> children;
};

struct Document {
  TemplateSet templates;
  std::vector<DataObject> objects;
  std::vector<std::uint32_t> top_level;
};

enum class ParseMode { TemplatesOnly, Everything };

// Reads a whole .x file (header included) into `out`, whose templates start as the registered
// ones and gain the file's declarations. S_OK or a D3DXFERR code; `out` is unspecified after a
// failure.
HRESULT ParseXFile(const void* data, std::size_t size, ParseMode mode, Document& out);

}  // namespace platform::xfile
