// Build step: turns a readable JSON document into the CBOR item the program reads.
// Usage: json_to_cbor <input.json> <output.bin>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

// Parses the whole input into memory before the output is opened, so a missing or malformed input
// leaves an existing output file untouched; exits with 2 for a wrong argument count and 1 for a
// reported failure.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: json_to_cbor <input.json> <output.bin>\n";
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  nlohmann::json document;
  try {
    // The null means no parser callback, and the true makes syntax errors throw, which the catch
    // below relies on.
    document = nlohmann::json::parse(input, nullptr, true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  const std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(document);
  // Binary mode stops Windows from expanding each 0x0A byte of the CBOR into two.
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open is caught here too, since the stream stays in its failed state through the
  // write.
  if (!output) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
