// Long runs through the whole program on the headless widget set (run by hand):
// one million ticks of a plain text, and a run on ten megabytes. Prints the time per
// tick and the memory at the start and the end of each run.
//   build/bench/marquill_long_run
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/marquill_app.h"
#include "sim/driver.h"

namespace {

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

void Measure(const char* name, const std::string& text, std::size_t characters) {
  const std::string script = "type Edit1 " + Quoted(text) + "\ntype Edit2 \"1\"\nclick Start\nwait " +
                             std::to_string(characters) + "\n";
  std::FILE* sink = std::fopen("/dev/null", "w");
  sim::Driver driver(sim::Script(script), sink);
  const long resident_before = ResidentKilobytes();
  const long peak_before = PeakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  app::RunMarquill(headless::Factory({.desktop = {1024, 768}, .user = &driver}), {"marquill-sim"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fclose(sink);
  std::printf("%-28s %10zu ticks %8.3f s %8.1f ns/tick   resident %7ld -> %7ld KiB   peak %7ld -> %7ld KiB\n", name,
              characters, seconds, seconds * 1e9 / static_cast<double>(characters), resident_before,
              ResidentKilobytes(), peak_before, PeakKilobytes());
}

}  // namespace

int main() {
  std::string million;
  for (int i = 0; i < 1000000; ++i) million += static_cast<char>('a' + i % 26);
  Measure("one million ticks", million, million.size());

  std::string ten_megabytes;
  for (std::size_t i = 0; ten_megabytes.size() < 10u * 1024 * 1024; ++i) ten_megabytes += static_cast<char>('a' + i % 26);
  Measure("a run on ten megabytes", ten_megabytes, ten_megabytes.size());

  std::string emoji;
  for (int i = 0; i < 100000; ++i) emoji += "\xF0\x9F\x98\x80";
  Measure("100,000 emoji", emoji, 100000);
  return 0;
}
