// The library's tree builder behind a nesting limit.
#include "tlib/text/bounded_json.h"

#include <stdexcept>
#include <string>

namespace tovrane::text {
namespace {

// Decodes a document into a JSON tree while counting the open objects and arrays, and stops at the
// first one past the limit. The builder's handlers hide those of the library's tree builder,
// adjust the depth and then forward the event; a false result ends the parse. The parse function
// turns refusals and library exceptions into std::runtime_error.
class BoundedTreeBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Builder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

 public:
  BoundedTreeBuilder(nlohmann::json& root, std::size_t limit) : Builder(root, /*allow_exceptions=*/true), limit_(limit) {}

  bool start_object(std::size_t count) { return Open() && Builder::start_object(count); }
  bool start_array(std::size_t count) { return Open() && Builder::start_array(count); }
  bool end_object() { return Close() && Builder::end_object(); }
  bool end_array() { return Close() && Builder::end_array(); }
  bool too_deep() const { return too_deep_; }

 private:
  bool Open() {
    // With a limit of 256 the 256th nested container is accepted and the 257th refused, before the
    // base builder adds it to the tree.
    too_deep_ = ++depth_ > limit_;
    return !too_deep_;
  }
  bool Close() {
    --depth_;
    return true;
  }

  std::size_t limit_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

nlohmann::json parse_bounded_json(std::span<const std::uint8_t> bytes, nlohmann::json::input_format_t format,
                                  std::size_t nesting_limit) {
  nlohmann::json root;
  BoundedTreeBuilder builder(root, nesting_limit);
  bool decoded = false;
  try {
    decoded = nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder, format, /*strict=*/true);
  } catch (const nlohmann::json::exception& error) {
    // Depth is tested first, so a nesting refusal gets its own message instead of the library's.
    if (builder.too_deep()) throw std::runtime_error("The document nests deeper than " + std::to_string(nesting_limit) + " levels.");
    throw std::runtime_error(error.what());
  }
  if (builder.too_deep()) throw std::runtime_error("The document nests deeper than " + std::to_string(nesting_limit) + " levels.");
  if (!decoded) throw std::runtime_error("The document could not be decoded.");
  return root;
}

}  // namespace tovrane::text
