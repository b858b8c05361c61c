#include "platform/processors/cpu.h"

#include <windows.h>

#include <bit>

namespace platform {

int usable_cpu_count() {
  // The affinity mask covers the process's processor group, which is where
  // its threads run; `start /affinity 1` leaves one bit.
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) &&
      process_mask != 0) {
    return std::popcount(static_cast<unsigned long long>(process_mask));
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace platform
