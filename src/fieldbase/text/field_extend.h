// The field settings text: keys that fill an SFieldSetting (background, sky, camera limits
// and speeds, perspective, lights, fog, shadows, glare). SFieldSetting::Load reads a file.
#pragma once

#include "fieldbase/field_setting.h"
#include "fieldbase/text/text_loader.h"

namespace tovrane {

class CFieldExtend : public CTextLoader {
 public:
  // The record must outlive the loader.
  explicit CFieldExtend(SFieldSetting* target);
  ~CFieldExtend() override;

  bool Parse(char* first) override;

 private:
  bool ParseKey(int keyword);
  bool ParseBackground(int keyword);
  bool ParseCamera(int keyword);
  bool ParseLight(int keyword);
  bool ParseOther(int keyword);

  SFieldSetting* setting_;
};

}  // namespace tovrane
