// The process of an entered script: one stands on the process stack for every frame of the
// script stack (the protocol's event handler creates and releases them). Its advance runs one
// step of the script stack; until the story scene draws, its draw clears the screen.
#pragma once

#include <cstdint>
#include <string>

#include "app/process/process.h"

namespace tovrane::script {

class CScriptProcess : public CProcess {
 public:
  static constexpr const char* kName = "Script";

  CScriptProcess();
  ~CScriptProcess() override;

  int advance(double seconds) override;
  int draw() override;

  std::string text;
  std::int32_t value = 0;
};

}  // namespace tovrane::script
