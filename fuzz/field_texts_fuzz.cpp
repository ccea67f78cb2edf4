// The field texts: the bytes parsed as a material extension text and as a field settings text
// into a fresh record; every section is found again and read, and the record's values read.
#include <cstdlib>
#include <string>

#include "fieldbase/text/field_extend.h"
#include "fieldbase/text/material_extend.h"
#include "fuzz_support.h"
#include "tlib/sys/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogSwitch(0);
  return 0;
}

namespace {

void ReadRecord(const tovrane::SMaterialExtendRecord& record) {
  fuzz::Consume(record.name.data(), record.name.size());
  for (const std::u16string* name : {&record.bump_map_name, &record.normal_map_name, &record.layer2_name,
                                     &record.cube_map_name}) {
    fuzz::Consume(name->data(), name->size() * 2);
  }
  fuzz::Consume(static_cast<std::uint64_t>(record.flags) ^ static_cast<std::uint64_t>(record.blend) ^
                static_cast<std::uint64_t>(record.layer) ^ record.anime_frames.size());
  fuzz::Consume(&record.depth_bias, sizeof(record.depth_bias));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovrane::CXFileExtend material;
  material.ParseBuffer(data, size);
  for (const tovrane::SMaterialExtendRecord& record : material.records) {
    const tovrane::SMaterialExtendRecord* const found = material.Find(record.kind, record.name.c_str());
    if (found == nullptr) std::abort();  // every section can be found by its own kind and name
    ReadRecord(*found);
    if (record.layer < 0 || record.layer > 15 || record.anime_frames.size() > 1024) std::abort();
  }
  const tovrane::CXFileExtend copy = material;
  if (copy.records.size() != material.records.size()) std::abort();

  tovrane::SFieldSetting setting;
  tovrane::CFieldExtend field(&setting);
  fuzz::Consume(static_cast<std::uint64_t>(field.ParseBuffer(data, size)));
  fuzz::Consume(&setting.camera, sizeof(setting.camera));
  fuzz::Consume(&setting.lights[0], sizeof(setting.lights[0]));
  fuzz::Consume(setting.bg_image_name.data(), setting.bg_image_name.size() * 2);
  fuzz::Consume(setting.sky_name.data(), setting.sky_name.size() * 2);
  fuzz::Consume(static_cast<std::uint64_t>(setting.bg_color) + setting.fog_color + setting.ambient);
  return 0;
}
