// Running the effect viewer program as a developer does, for the viewer's tests: its exit code
// and standard output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace effectview_runner {

struct Outcome {
  int exit_code = -1;
  std::string output;
};

// Runs the viewer with the arguments (a shell word list) and reads its standard output.
inline Outcome RunEffectView(const std::string& arguments) {
  Outcome outcome;
  std::string command = "'";
  command.append(ZERIN_EFFECTVIEW).append("' ").append(arguments).append(" 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char chunk[4096];
  std::size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) outcome.output.append(chunk, read);
  const int status = pclose(pipe);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The text with every occurrence of `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

}  // namespace effectview_runner
