// A machine of fixed parts for the system information page: the environment report, the drives'
// details, the video adapter and the sound device, and a log of this run in a file of its own.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "device/d3d/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/log.h"

namespace shell_test {

struct FixedMachine {
  explicit FixedMachine(const std::filesystem::path& folder) : log_path(folder / "run.log") {
    std::strcpy(report.processor_name, "Test Processor 3000");
    report.clock = 360000;
    const std::u16string system = u"Test System 10";
    std::copy(system.begin(), system.end(), report.os_name);
    report.memory.total_physical = std::uint64_t{8} << 30;
    report.drives[2] = tovrane::kDrivePresent | tovrane::kDriveHardDisk | tovrane::kDriveSystem;  // C:
    report.drives[3] = tovrane::kDrivePresent | tovrane::kDriveHardDisk | tovrane::kDriveTemporary;  // D:
    report.drives[4] = tovrane::kDrivePresent;  // E:, a drive of no kind the page shows
  }

  void Install() {
    tovrane::test::OverrideEnvironmentReport(&report);
    tovrane::test::OverrideDriveInfo([](int index) {
      tovrane::DriveInfo drive;
      if (index == 2) drive = tovrane::DriveInfo{3, std::uint64_t{20} << 30, std::uint64_t{50} << 30, "SYSTEM", "NTFS"};
      if (index == 3) drive = tovrane::DriveInfo{3, std::uint64_t{3} << 29, std::uint64_t{100} << 30, "DATA", "NTFS"};
      return drive;
    });
    if (tovrane::D3DApplication* app = tovrane::GetD3DApplication()) {
      saved_adapter = app->adapter_identifier;
      std::strcpy(app->adapter_identifier.Description, "Test Video 1");
      app->adapter_identifier.DriverVersion.QuadPart = static_cast<LONGLONG>(0x000C000100020159ULL);  // 12.1.2.345
    }
    tovrane::test::SetSoundDevices({tovrane::SoundDeviceRecord{"Test Sound", "test.sys", "", 0x00060001, 0x00000017}});
    SetLogPath(platform::Utf8ToUtf16(log_path.string()).c_str());
    WriteLog(u"Started on Test System 10", true);
    WriteLog(u"Device: Test Video 1", true);
    log_text = u"Started on Test System 10\r\nDevice: Test Video 1\r\n";
  }

  void Remove() {
    SetLogPath(nullptr);
    tovrane::test::OverrideEnvironmentReport(nullptr);
    tovrane::test::OverrideDriveInfo(nullptr);
    if (tovrane::D3DApplication* app = tovrane::GetD3DApplication()) app->adapter_identifier = saved_adapter;
  }

  tovrane::EnvironmentInfo report{};
  std::filesystem::path log_path;
  std::u16string log_text;
  D3DADAPTER_IDENTIFIER9 saved_adapter{};
};

}  // namespace shell_test
