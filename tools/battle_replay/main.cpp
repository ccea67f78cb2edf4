// battle_replay: one whole battle on a generated floor, headless and logic-only, printed turn by
// turn (the player's input, the turn counts and belongings, the units, the log lines and the
// order dumps).
//   battle_replay --seed N --turns K [--inputs FILE]
// FILE holds the player's inputs, one a line (auto, walk, attack, skill, wait, turn, poison,
// capture, item, push; '#' starts a comment line); the turns past its end take "auto".
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "battle_replay/replay_battle.h"
#include "number_arguments.h"

namespace {

constexpr const char* kUsage = "usage: battle_replay --seed N --turns K [--inputs FILE]\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "battle_replay: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  battle_replay::options_t options;
  bool have_seed = false, have_turns = false;
  std::string inputs_file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (name != "--seed" && name != "--turns" && name != "--inputs") {
      return Fail("unknown argument \"" + std::string(name) + "\"");
    }
    if (i + 1 >= argc) return Fail(std::string(name) + " needs a value");
    const std::string_view value = argv[++i];
    bool good = true;
    if (name == "--seed") {
      good = number_arguments::parse_number(value, options.seed);
      have_seed = true;
    } else if (name == "--turns") {
      good = number_arguments::parse_number(value, options.turns) && options.turns >= 0;
      have_turns = true;
    } else {
      inputs_file = value;
    }
    if (!good) return Fail("bad value \"" + std::string(value) + "\" for " + std::string(name));
  }
  if (!have_seed || !have_turns) return Fail(std::string(have_seed ? "--turns" : "--seed") + " is missing");
  if (!inputs_file.empty()) {
    std::ifstream file(inputs_file, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "battle_replay: the inputs \"%s\" cannot be read\n", inputs_file.c_str());
      return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string error;
    options.inputs = battle_replay::parse_inputs(text.str(), error);
    if (!error.empty()) {
      std::fprintf(stderr, "battle_replay: %s: %s\n", inputs_file.c_str(), error.c_str());
      return 1;
    }
  }
  const std::string text = battle_replay::run_battle(options);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
