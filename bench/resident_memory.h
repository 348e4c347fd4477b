// The process's memory now, in bytes: resident (Linux: /proc/self/statm), and what the
// heap has handed out and not taken back (glibc's mallinfo2). The heap's figure is the
// one to compare within a process: resident memory does not grow while freed memory is
// reused, and does not shrink when it is freed.
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <fstream>

namespace bench {

inline long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

inline long HeapBytesInUse() {
  const struct mallinfo2 heap = ::mallinfo2();
  return static_cast<long>(heap.uordblks + heap.hblkhd);
}

}  // namespace bench
