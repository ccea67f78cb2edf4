// Reading a .x file into a Document: template declarations and data objects from the token
// stream, member values laid out by their templates, then the references resolved and checked.
// Object nesting is walked with an explicit stack; only template nesting recurses, and that is
// bounded by TemplateSet::kMaxTemplateDepth. Every count comes from values actually present,
// and no buffer is sized from a count before its values are read.
#include <algorithm>
#include <cstring>

#include "platform/d3dx/d3dx9_xfile.h"
#include "platform/d3dx/xfile_document.h"
#include "platform/d3dx/xfile_lexer.h"

namespace platform::xfile {
namespace {

// Builds a Document from tokens by recursive descent with one token of lookahead. ParseXFile
// checks the header, makes the lexer and starts Parser::Run, which sends each top-level name
// either to ReadTemplate or to ReadObjectTree. A template must be declared or registered before a
// member or an object uses it, because names are looked up at once and stored as indices.
// References are only noted down while objects are read; Run resolves them at the end of the input
// and then checks the finished graph.
constexpr std::size_t kMaxNesting = 1024;
constexpr std::uint64_t kMaxArrayElements = std::uint64_t{1} << 28;
// Serves as "no object" in three places: the parent of a top-level object, a reference child not
// yet resolved, and a search without a match.
constexpr std::uint32_t kUnresolved = 0xFFFFFFFFu;

// Returns from the enclosing function when the expression fails. The expression is evaluated once,
// and the do-while makes the macro a single statement, so it can stand in a case or an unbraced
// branch.
#define XFILE_CHECK(expression)         \
  do {                                  \
    const HRESULT checked = expression; \
    if (FAILED(checked)) return checked; \
  } while (false)

bool EqualsIgnoringCase(const std::string_view a, const std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Four spellings map to String, so all of them are stored the same way. When the name is no
// primitive, type is left alone and ReadMember goes on to look for a template.
bool PrimitiveByName(const std::string_view name, Primitive& type) {
  static constexpr struct {
    std::string_view name;
    Primitive type;
  } kTable[] = {{"WORD", Primitive::Word},     {"DWORD", Primitive::Dword},   {"FLOAT", Primitive::Float},
                {"DOUBLE", Primitive::Double}, {"CHAR", Primitive::Char},     {"UCHAR", Primitive::Uchar},
                {"BYTE", Primitive::Byte},     {"SWORD", Primitive::Sword},   {"SDWORD", Primitive::Sdword},
                {"STRING", Primitive::String}, {"LPSTR", Primitive::String},  {"CSTRING", Primitive::String},
                {"UNICODE", Primitive::String}};
  for (const auto& entry : kTable) {
    if (EqualsIgnoringCase(name, entry.name)) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

bool IsInteger(const Primitive type) {
  return type != Primitive::Float && type != Primitive::Double && type != Primitive::String;
}

// Meant for integer types only; the default covers Dword and Sdword.
std::size_t IntegerBytes(const Primitive type) {
  switch (type) {
    case Primitive::Word:
    case Primitive::Sword: return 2;
    case Primitive::Char:
    case Primitive::Uchar:
    case Primitive::Byte: return 1;
    default: return 4;
  }
}

void Append(std::vector<BYTE>& out, const void* data, const std::size_t bytes) {
  const auto* const begin = static_cast<const BYTE*>(data);
  out.insert(out.end(), begin, begin + bytes);
}

// Multiplies without overflow and stops at 2^32. With a and b both 2^20, the cap divided by b is
// 2^12, a is larger, and the result is the cap.
std::uint64_t SaturatingProduct(const std::uint64_t a, const std::uint64_t b) {
  constexpr std::uint64_t kCap = std::uint64_t{1} << 32;
  if (a == 0 || b == 0) return 0;
  return a > kCap / b ? kCap : std::min(a * b, kCap);
}

// Names the waiting child by object index and slot number. Pointers would not do, because both the
// object array and the child lists can move as they grow.
struct PendingReference {
  std::uint32_t parent;
  std::size_t child;
  std::string name;
  GUID id;
  bool has_id;
};

class Parser {
 public:
  Parser(Lexer& lexer, Document& document) : lexer_(lexer), document_(document) {}

  HRESULT Run(const ParseMode mode) {
    for (;;) {
      const Token token = Next();
      switch (token.kind) {
        case TokenKind::End: return mode == ParseMode::Everything ? ResolveReferences() : S_OK;
        case TokenKind::Comma:
        case TokenKind::Semicolon: continue;
        case TokenKind::Name:
          if (EqualsIgnoringCase(token.text, "template")) {
            XFILE_CHECK(ReadTemplate());
          } else if (mode == ParseMode::TemplatesOnly) {
            // When only templates are wanted, a data object is an error and is not skipped.
            return D3DXFERR_PARSEERROR;
          } else {
            XFILE_CHECK(ReadObjectTree(token));
          }
          continue;
        default: return D3DXFERR_PARSEERROR;
      }
    }
  }

 private:
  Token Next() {
    if (peeked_) {
      peeked_ = false;
      return peek_;
    }
    return lexer_.Next();
  }
  const Token& Peek() {
    if (!peeked_) {
      peek_ = lexer_.Next();
      peeked_ = true;
    }
    return peek_;
  }
  // Consumes the next token only if it has the wanted kind; otherwise the token stays in peek_ for
  // the next reader.
  bool Accept(const TokenKind kind) {
    if (Peek().kind != kind) return false;
    Next();
    return true;
  }
  // The next value, past the separators that text puts between values.
  Token NextValue() {
    for (;;) {
      Token token = Next();
      if (token.kind != TokenKind::Comma && token.kind != TokenKind::Semicolon) return token;
    }
  }

  // ---- templates -------------------------------------------------------------------------------

  HRESULT ReadTemplate() {
    const Token name = Next();
    if (name.kind != TokenKind::Name || !Accept(TokenKind::OBrace)) return D3DXFERR_PARSEERROR;
    Template entry;
    entry.name = std::string(name.text);
    const Token id = Next();
    if (id.kind != TokenKind::Guid) return D3DXFERR_PARSEERROR;
    entry.id = id.guid;
    for (;;) {
      const Token token = Next();
      if (token.kind == TokenKind::CBrace) break;
      if (token.kind == TokenKind::Semicolon) continue;
      // A restriction must be the last thing in a template: after its closing bracket only the
      // closing brace is accepted.
      if (token.kind == TokenKind::OBracket) {
        XFILE_CHECK(SkipRestriction());
        if (!Accept(TokenKind::CBrace)) return D3DXFERR_PARSEERROR;
        break;
      }
      if (token.kind != TokenKind::Name) return D3DXFERR_PARSEERROR;
      XFILE_CHECK(ReadMember(token, entry));
    }
    // The template joins the set only after its members are read and measured, so it cannot name
    // itself as a member type.
    XFILE_CHECK(Measure(entry));
    document_.templates.Add(std::move(entry));  // a template known already keeps its first form
    return S_OK;
  }

  // The children a template allows: "[...]" or a list of template names; not enforced.
  HRESULT SkipRestriction() {
    for (;;) {
      const Token token = Next();
      switch (token.kind) {
        case TokenKind::CBracket: return S_OK;
        case TokenKind::Name:
        case TokenKind::Guid:
        case TokenKind::Comma:
        case TokenKind::Dot: continue;
        default: return D3DXFERR_PARSEERROR;
      }
    }
  }

  HRESULT ReadMember(const Token& first, Template& entry) {
    const bool array = EqualsIgnoringCase(first.text, "array");
    const Token type = array ? Next() : first;
    if (type.kind != TokenKind::Name) return D3DXFERR_PARSEERROR;
    Member member;
    // Primitive names are tried first, so a template that has the name of a primitive cannot be
    // used as a member type.
    if (!PrimitiveByName(type.text, member.type)) {
      member.primitive = false;
      member.template_index = document_.templates.Find(type.text);
      if (member.template_index < 0) return D3DXFERR_PARSEERROR;
    }
    if (Peek().kind == TokenKind::Name) member.name = std::string(Next().text);
    // Each bracket pair adds one dimension, so "array FLOAT m[4][4]" gets two constants of 4.
    // Without the array keyword the bracket is left for ReadTemplate, which takes it for a
    // restriction, and a number inside it is then refused.
    while (array && Accept(TokenKind::OBracket)) {
      const Token size = Next();
      Dimension dimension;
      if (size.kind == TokenKind::Integer) {
        dimension.constant = size.integer;
      } else if (size.kind == TokenKind::Name) {
        dimension.member = FindCountMember(entry, size.text);
        if (dimension.member < 0) return D3DXFERR_PARSEERROR;
      } else {
        return D3DXFERR_PARSEERROR;
      }
      if (!Accept(TokenKind::CBracket)) return D3DXFERR_PARSEERROR;
      member.dimensions.push_back(dimension);
    }
    if (array && member.dimensions.empty()) return D3DXFERR_PARSEERROR;
    entry.members.push_back(std::move(member));
    return S_OK;
  }

  // An earlier single integer member that sizes an array.
  static int FindCountMember(const Template& entry, const std::string_view name) {
    for (std::size_t i = 0; i < entry.members.size(); ++i) {
      const Member& member = entry.members[i];
      if (member.name == name)
        return member.primitive && member.dimensions.empty() && IsInteger(member.type) ? static_cast<int>(i) : -1;
    }
    return -1;
  }

  // Depth and the fewest values an instance reads; an array of something that may read no
  // value at all could loop without consuming input, so it is refused.
  HRESULT Measure(Template& entry) const {
    entry.depth = 1;
    entry.min_values = 0;
    for (const Member& member : entry.members) {
      std::uint64_t element = 1;
      if (!member.primitive) {
        const Template& inner = document_.templates.at(member.template_index);
        entry.depth = std::max(entry.depth, inner.depth + 1);
        element = inner.min_values;
        if (element == 0 && !member.dimensions.empty()) return D3DXFERR_PARSEERROR;
      }
      std::uint64_t count = 1;
      for (const Dimension& dimension : member.dimensions)
        count = dimension.member >= 0 ? 0 : SaturatingProduct(count, dimension.constant);
      entry.min_values = std::min(entry.min_values + SaturatingProduct(count, element), std::uint64_t{1} << 32);
    }
    return entry.depth > TemplateSet::kMaxTemplateDepth ? D3DXFERR_PARSEERROR : S_OK;
  }

  // ---- data objects ----------------------------------------------------------------------------

  HRESULT ReadObjectTree(const Token& identifier) {
    std::vector<std::uint32_t> open;
    std::uint32_t index = 0;
    XFILE_CHECK(BeginObject(identifier, kUnresolved, index));
    open.push_back(index);
    while (!open.empty()) {
      const Token token = Next();
      switch (token.kind) {
        case TokenKind::CBrace: open.pop_back(); break;
        case TokenKind::Comma:
        case TokenKind::Semicolon: break;
        case TokenKind::OBrace: XFILE_CHECK(ReadReference(open.back())); break;
        case TokenKind::Name:
          // The top-level object counts too, so at most 1024 objects can be open at once.
          if (open.size() >= kMaxNesting) return D3DXFERR_PARSEERROR;
          XFILE_CHECK(BeginObject(token, open.back(), index));
          open.push_back(index);
          break;
        // Values left over after the template's members have been read end up here and are
        // refused.
        default: return D3DXFERR_PARSEERROR;
      }
    }
    return S_OK;
  }

  // The object's header and member values; its children follow in ReadObjectTree.
  HRESULT BeginObject(const Token& identifier, const std::uint32_t parent, std::uint32_t& index) {
    const int template_index = document_.templates.Find(identifier.text);
    if (template_index < 0) return D3DXFERR_PARSEERROR;
    DataObject object;
    object.type = document_.templates.at(template_index).id;
    if (Peek().kind == TokenKind::Name) object.name = std::string(Next().text);
    if (!Accept(TokenKind::OBrace)) return D3DXFERR_PARSEERROR;
    // No member type accepts a GUID token, so one directly after the brace can only be the
    // object's id.
    if (Peek().kind == TokenKind::Guid) object.id = Next().guid;
    XFILE_CHECK(ReadInstance(document_.templates.at(template_index), object.bytes));
    // The object is added once its own values are read but before its children, so a parent has a
    // lower index than its children and the array follows file order.
    index = static_cast<std::uint32_t>(document_.objects.size());
    document_.objects.push_back(std::move(object));
    if (parent == kUnresolved) {
      document_.top_level.push_back(index);
    } else {
      document_.objects[parent].children.push_back({index, false});
    }
    return S_OK;
  }

  // ReadObjectTree has already consumed the opening brace. A name, a GUID or both may follow, but
  // not neither.
  HRESULT ReadReference(const std::uint32_t parent) {
    PendingReference pending{parent, document_.objects[parent].children.size(), {}, {}, false};
    if (Peek().kind == TokenKind::Name) pending.name = std::string(Next().text);
    if (Peek().kind == TokenKind::Guid) {
      pending.id = Next().guid;
      pending.has_id = true;
    }
    if (!Accept(TokenKind::CBrace) || (pending.name.empty() && !pending.has_id)) return D3DXFERR_PARSEERROR;
    // The slot is filled in now so that references keep their place among the nested children.
    // With two children already present the pending entry records slot 2, and the target index is
    // written there later.
    document_.objects[parent].children.push_back({kUnresolved, true});
    references_.push_back(std::move(pending));
    return S_OK;
  }

  // Appends the values member by member with no padding: a WORD followed by a DWORD takes 6 bytes.
  // Nested templates recurse into the same output, but each level has its own counts.
  HRESULT ReadInstance(const Template& entry, std::vector<BYTE>& out) {
    // Values of the single integer members, for the array sizes that name them (most
    // templates are small: their values stay on the stack).
    std::uint32_t local[8] = {};
    // The vector stays empty for up to 8 members, and then the local array is used. From 9 members
    // on, the vector has one entry for each member.
    std::vector<std::uint32_t> heap(entry.members.size() > 8 ? entry.members.size() : 0, 0);
    std::uint32_t* const counts = heap.empty() ? local : heap.data();
    for (std::size_t m = 0; m < entry.members.size(); ++m) {
      const Member& member = entry.members[m];
      std::uint64_t count = 1;
      for (const Dimension& dimension : member.dimensions) {
        count *= dimension.member >= 0 ? counts[static_cast<std::size_t>(dimension.member)] : dimension.constant;
        // Checked after every dimension, so the product cannot overflow: it is at most 2^28 before
        // the next multiplication by a 32-bit size, which keeps it below 2^60. A size of 0 reads
        // no values.
        if (count > kMaxArrayElements) return D3DXFERR_BADARRAYSIZE;
      }
      // A large count costs no memory up front. Measure has made sure that each array element
      // needs at least one value, so the loop fails as soon as the input runs out.
      for (std::uint64_t i = 0; i < count; ++i) {
        if (member.primitive) {
          XFILE_CHECK(ReadPrimitive(member.type, out, counts[m]));
        } else {
          XFILE_CHECK(ReadInstance(document_.templates.at(member.template_index), out));
        }
      }
    }
    return S_OK;
  }

  HRESULT ReadPrimitive(const Primitive type, std::vector<BYTE>& out, std::uint32_t& integer) {
    const Token value = NextValue();
    if (type == Primitive::String) {
      if (value.kind != TokenKind::String) return D3DXFERR_PARSEERROR;
      Append(out, value.text.data(), value.text.size());
      out.push_back(0);
      return S_OK;
    }
    if (type == Primitive::Float || type == Primitive::Double) {
      // Whole numbers are accepted for float members because the lexers fill in real for integers
      // as well. A "1" in a FLOAT member is stored as 1.0.
      if (value.kind != TokenKind::Float && value.kind != TokenKind::Integer) return D3DXFERR_PARSEERROR;
      if (type == Primitive::Double) {
        Append(out, &value.real, 8);
      } else {
        const float single = static_cast<float>(value.real);
        Append(out, &single, 4);
      }
      return S_OK;
    }
    if (value.kind != TokenKind::Integer) return D3DXFERR_PARSEERROR;
    integer = value.integer;
    // Narrow types keep only the low bytes: -1 arrives as 0xFFFFFFFF, and an SWORD stores FF FF.
    Append(out, &value.integer, IntegerBytes(type));  // little-endian: the low bytes first
    return S_OK;
  }

  // ---- references ------------------------------------------------------------------------------

  HRESULT ResolveReferences() {
    std::unordered_map<std::string_view, std::uint32_t> by_name;
    for (std::uint32_t i = 0; i < document_.objects.size(); ++i)
      if (!document_.objects[i].name.empty()) by_name.emplace(document_.objects[i].name, i);
    for (PendingReference& pending : references_) {
      std::uint32_t target = kUnresolved;
      if (!pending.name.empty()) {
        const auto found = by_name.find(pending.name);
        if (found != by_name.end()) target = found->second;
      }
      if (target == kUnresolved && pending.has_id) target = FindById(pending.id);
      if (target == kUnresolved) target = AddStub(pending.name);
      document_.objects[pending.parent].children[pending.child].object = target;
    }
    return CheckExpansion();
  }

  // Stubs are skipped because their id is only the default value. When several objects share an
  // id, the first in file order is taken.
  std::uint32_t FindById(const GUID& id) const {
    for (std::uint32_t i = 0; i < document_.objects.size(); ++i)
      if (!document_.objects[i].stub && document_.objects[i].id == id) return i;
    return kUnresolved;
  }

  std::uint32_t AddStub(std::string name) {
    DataObject stub;
    stub.stub = true;
    stub.name = std::move(name);
    document_.objects.push_back(std::move(stub));
    return static_cast<std::uint32_t>(document_.objects.size() - 1);
  }

  // How many objects a walk of every top-level object through all children and references
  // visits; refuses cycles and totals beyond a small multiple of the objects present.
  HRESULT CheckExpansion() const {
    // Without references the objects form plain trees, which cannot contain a cycle or reach an
    // object twice.
    if (references_.empty()) return S_OK;
    const std::size_t count = document_.objects.size();
    // With 10 objects the cap is 4 * 10 + 65536 = 65576 visits. The fixed part leaves small files
    // plenty of room for sharing.
    const std::uint64_t cap = 4 * static_cast<std::uint64_t>(count) + 65536;
    // kOpen marks the objects on the current path and kDone those whose visits are final. Meeting
    // an open child means the path has come back to itself; a finished child is shared and not
    // walked again.
    enum : BYTE { kNew, kOpen, kDone };
    std::vector<BYTE> state(count, kNew);
    std::vector<std::uint64_t> visits(count, 0);
    std::vector<std::pair<std::uint32_t, std::size_t>> stack;  // object, next child
    // Every object is tried as a starting point, so each one has a count before the top-level sum
    // below.
    for (std::uint32_t root = 0; root < count; ++root) {
      if (state[root] != kNew) continue;
      stack.push_back({root, 0});
      state[root] = kOpen;
      while (!stack.empty()) {
        auto& [object, next] = stack.back();
        const auto& children = document_.objects[object].children;
        if (next < children.size()) {
          const std::uint32_t child = children[next++].object;
          if (state[child] == kOpen) return D3DXFERR_BADDATAREFERENCE;
          if (state[child] == kNew) {
            state[child] = kOpen;
            stack.push_back({child, 0});
          }
          // Back to the top of the loop to take hold of the last stack entry again: push_back may
          // have moved the stack, leaving object and next dangling.
          continue;
        }
        std::uint64_t total = 1;
        // A leaf counts 1, and an object that refers to the same leaf twice counts 1 + 1 + 1 = 3.
        // Sums stop at cap + 1, which is enough to show excess and keeps repeated doubling from
        // overflowing.
        for (const auto& child : children) total = std::min(total + visits[child.object], cap + 1);
        visits[object] = total;
        state[object] = kDone;
        stack.pop_back();
      }
    }
    std::uint64_t total = 0;
    for (const std::uint32_t top : document_.top_level) total = std::min(total + visits[top], cap + 1);
    return total > cap ? D3DXFERR_BADDATAREFERENCE : S_OK;
  }

  Lexer& lexer_;
  Document& document_;
  Token peek_;
  bool peeked_ = false;
  std::vector<PendingReference> references_;
};

}  // namespace

namespace {

// Template names are matched without regard to (ASCII) case: exporters differ in capitals.
std::string NameKey(const std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

}  // namespace

int TemplateSet::Find(const std::string_view name) const {
  const auto found = by_name_.find(NameKey(name));
  return found == by_name_.end() ? -1 : found->second;
}

// A new template's index is the size of the array before it is added. Entries are not removed or
// reordered, so the indices kept in members stay valid, also in a copy of the set.
bool TemplateSet::Add(Template entry) {
  std::string key = NameKey(entry.name);
  if (by_name_.count(key) != 0) return false;
  by_name_.emplace(std::move(key), static_cast<int>(templates_.size()));
  templates_.push_back(std::move(entry));
  return true;
}

// The input only has to last for this call, because names and values are copied into the document.
HRESULT ParseXFile(const void* const data, const std::size_t size, const ParseMode mode, Document& out) {
  const BYTE* const bytes = static_cast<const BYTE*>(data);
  FileHeader header;
  XFILE_CHECK(ReadFileHeader(bytes, size, header));
  // The header check has refused anything shorter than 16 bytes, so the start of the body is at
  // most the end of the buffer. An empty body is accepted and adds nothing.
  const std::unique_ptr<Lexer> lexer = MakeLexer(header, bytes + 16, bytes + size);
  Parser parser(*lexer, out);
  return parser.Run(mode);
}

}  // namespace platform::xfile
