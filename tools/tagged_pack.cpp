// Build step: writes a JSON document (comments allowed) as a tagged-value document with the
// engine's own writer. Object members keep the order of the text, as readers of ordered
// documents need; integers take the smallest signed width that holds them, other numbers are
// written as doubles, strings inline as UTF-8.
// Usage: tagged_pack <input.json> <output>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace {

using nlohmann::ordered_json;
using tovrane::value_writer;
namespace tdl = tovrane::tdl;

constexpr int kMaxDepth = 256;

void put_field(value_writer& writer, unsigned type, unsigned width, std::uint64_t bits) {
  tovrane::value_writer_put_tag(writer, type, width);
  if (width) tovrane::value_writer_put_field(writer, bits, tdl::width_bytes(width));
}

void put_signed(value_writer& writer, std::int64_t value) {
  const unsigned width = value == 0                                  ? 0
                         : value >= INT8_MIN && value <= INT8_MAX   ? 1
                         : value >= INT16_MIN && value <= INT16_MAX ? 2
                         : value >= INT32_MIN && value <= INT32_MAX ? 3
                                                                    : 4;
  put_field(writer, tdl::type_signed, width, static_cast<std::uint64_t>(value));
}

void put_string(value_writer& writer, const std::string& utf8) {
  tovrane::value_writer_put_string_core(writer, reinterpret_cast<const char8_t*>(utf8.data()),
                                        static_cast<std::ptrdiff_t>(utf8.size()));
}

void put_value(value_writer& writer, const ordered_json& value, int depth);

void put_members(value_writer& scope, const ordered_json& container, int depth) {
  if (depth > kMaxDepth) throw std::runtime_error("nested too deeply");
  if (container.is_object()) {
    for (const auto& [key, member] : container.items()) {
      put_string(scope, key);
      put_value(scope, member, depth + 1);
    }
  } else {
    for (const ordered_json& element : container) put_value(scope, element, depth + 1);
  }
}

void put_value(value_writer& writer, const ordered_json& value, int depth) {
  switch (value.type()) {
    case ordered_json::value_t::null: tovrane::value_writer_put_tag(writer, tdl::type_null, 0); break;
    case ordered_json::value_t::boolean:
      tovrane::value_writer_put_tag(writer, value.get<bool>() ? tdl::type_true : tdl::type_false, 0);
      break;
    case ordered_json::value_t::number_integer: put_signed(writer, value.get<std::int64_t>()); break;
    case ordered_json::value_t::number_unsigned: {
      const std::uint64_t n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(INT64_MAX)) {
        put_signed(writer, static_cast<std::int64_t>(n));
      } else {
        put_field(writer, tdl::type_unsigned, 4, n);
      }
      break;
    }
    case ordered_json::value_t::number_float: {
      const double real = value.get<double>();
      std::uint64_t bits;
      std::memcpy(&bits, &real, sizeof bits);
      put_field(writer, tdl::type_real, 4, bits);
      break;
    }
    case ordered_json::value_t::string: put_string(writer, value.get<std::string>()); break;
    case ordered_json::value_t::array:
    case ordered_json::value_t::object: {
      value_writer child = value_writer::make_child(writer, value.is_object() ? tdl::type_object : tdl::type_array);
      put_members(child, value, depth);
      child.close();
      break;
    }
    default: throw std::runtime_error("a value of no tagged form");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tagged_pack <input.json> <output>\n";
    return 2;
  }
  const std::filesystem::path input = argv[1], output = argv[2];
  try {
    std::ifstream in(input);
    if (!in) throw std::runtime_error("cannot open");
    const ordered_json document = ordered_json::parse(in, nullptr, true, /*ignore_comments=*/true);
    if (!document.is_object() && !document.is_array()) throw std::runtime_error("the root is not a container");
    value_writer root = value_writer::make_root(document.is_object() ? tdl::type_object : tdl::type_array, false);
    put_members(root, document, 0);
    const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(root);
    if (!output.parent_path().empty()) std::filesystem::create_directories(output.parent_path());
    const std::filesystem::path temporary = output.string() + ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error(output.string() + ": cannot write");
    }
    std::filesystem::rename(temporary, output);
  } catch (const std::exception& e) {
    std::cerr << input.string() << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
