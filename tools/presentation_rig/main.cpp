// presentation_rig: plays a named presentation sequence on a built floor and writes its frames.
//   presentation_rig --key K --seed X,Y,Z,W --play NAME --frames DIR [--every S] [--size WxH]
// Writes DIR/NAME_NNN.png every S seconds (0.25) of 1/60 s steps, from the start of the play to
// its end, on the software device at W x H (320 x 180). A play without floor ("shapes") needs
// no key and seed. The room table is read from
// data\btRoom.dat beside the program, as the game reads it.
// Exit codes: 0 written (or --help), 1 the floor or a frame failed ("rouge map error." on stderr
// for the floor), 2 bad arguments (the bad one is named, then the usage line).
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "number_arguments.h"
#include "presentation_rig/plays.h"
#include "presentation_rig/rig.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace {

using number_arguments::parse_number;
using number_arguments::parse_seed;

struct arguments {
  std::int32_t key = 0;
  xorshift128_t seed{};
  std::string play;
  std::string frames;
  double every = 0.25;
  std::uint32_t width = 320, height = 180;
};

constexpr const char* usage =
    "usage: presentation_rig --key K --seed X,Y,Z,W --play NAME --frames DIR [--every S] [--size WxH]\n";

bool parse_size(std::string_view text, arguments& args) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return parse_number(text.substr(0, x), args.width) && parse_number(text.substr(x + 1), args.height) &&
         args.width >= 16 && args.height >= 16 && args.width <= 4096 && args.height <= 4096;
}

enum class parsed { ok, help, bad };

parsed parse_arguments(int argc, char** argv, arguments& args) {
  bool have_key = false, have_seed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") return parsed::help;
    if (option != "--key" && option != "--seed" && option != "--play" && option != "--frames" && option != "--every" &&
        option != "--size") {
      std::fprintf(stderr, "presentation_rig: unknown argument \"%s\"\n", argv[i]);
      return parsed::bad;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "presentation_rig: %s needs a value\n", argv[i]);
      return parsed::bad;
    }
    const std::string_view value = argv[++i];
    const bool read = option == "--key"      ? (have_key = parse_number(value, args.key))
                      : option == "--seed"   ? (have_seed = parse_seed(value, args.seed))
                      : option == "--play"   ? (args.play = value, !value.empty())
                      : option == "--frames" ? (args.frames = value, !value.empty())
                      : option == "--every"  ? parse_number(value, args.every) && args.every > 0.0 && args.every < 1e6
                                             : parse_size(value, args);
    if (!read) {
      std::fprintf(stderr, "presentation_rig: bad value \"%s\" for %s\n", argv[i], argv[i - 1]);
      return parsed::bad;
    }
  }
  const bool floor = args.play.empty() || presentation_rig::play_needs_floor(args.play);
  const char* const missing = floor && !have_key    ? "--key"
                              : floor && !have_seed ? "--seed"
                              : args.play.empty()   ? "--play"
                              : args.frames.empty() ? "--frames"
                                                    : nullptr;
  if (missing) {
    std::fprintf(stderr, "presentation_rig: %s is missing\n", missing);
    return parsed::bad;
  }
  return parsed::ok;
}

int play(const arguments& args) {
  presentation_rig::rig_t rig(presentation_rig::rig_t::form_t::full, args.width, args.height);
  if (presentation_rig::play_needs_floor(args.play) && !rig.build_floor(args.key, args.seed)) {
    std::fprintf(stderr, "rouge map error.\n");
    return 1;
  }
  const double length = presentation_rig::start_play(args.play, rig);
  if (length < 0.0) {
    std::fprintf(stderr, "presentation_rig: no play \"%s\"\n", args.play.c_str());
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(args.frames, error);
  constexpr double dt = 1.0 / 60.0;
  const auto steps_per_frame = std::max<std::int64_t>(1, std::llround(args.every / dt));
  const auto steps = std::llround(length / dt);
  for (std::int64_t step = 0, frame = 0; step <= steps; ++step) {
    if (step % steps_per_frame == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "_%03lld.png", static_cast<long long>(frame++));
      const std::string path = (std::filesystem::path(args.frames) / (args.play + name)).string();
      if (!rig.save(path)) {
        std::fprintf(stderr, "presentation_rig: the frame could not be written to \"%s\"\n", path.c_str());
        return 1;
      }
    }
    if (step < steps) rig.step(dt);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  arguments args;
  switch (parse_arguments(argc, argv, args)) {
    case parsed::help:
      std::printf("%s", usage);
      return 0;
    case parsed::bad:
      std::fprintf(stderr, "%s", usage);
      return 2;
    case parsed::ok:
      break;
  }
  SetLogSwitch(0);
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  try {
    return play(args);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
}
