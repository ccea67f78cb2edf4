// Reading the program's log.
#include "support/program_log.h"

#include <fstream>
#include <sstream>

namespace test_support {

std::string ProgramLogText(const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  // The first match ends the search; folders that may not be read are passed over.
  for (const auto& entry : fs::recursive_directory_iterator(home, fs::directory_options::skip_permission_denied))
    if (entry.path().filename() == "zerin_1.log") {
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      const std::string raw = bytes.str();
      std::string text;
      // Starts after the two-byte mark and takes low byte first: 41 00 gives "A", while a unit
      // with a non-zero high byte is left out.
      for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
        if (raw[i + 1] == 0) text.push_back(raw[i]);
      return text;
    }
  return {};
}

}  // namespace test_support
