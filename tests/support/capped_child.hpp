// Hostile inputs run in a child process under an address-space cap, so that
// a reader which allocates past it ends the child, not the test run, and the
// child's peak memory and time can be read afterwards.
//
// A table test registers a disabled test that runs one case: its name comes
// from capped_case_name(), and it reports one line with report_capped_case().
// The parent calls run_capped_case() for each row, which runs this very test
// executable again with only that disabled test. Inputs are built by the
// parent (their building does not count against the child) in a folder whose
// path the child reads from capped_inputs_folder().
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "io/memory_budget.hpp"

namespace morv::testing {

inline constexpr const char* kCappedCaseVariable = "MORV_CAPPED_CASE";
inline constexpr const char* kCappedInputsVariable = "MORV_CAPPED_INPUTS";
inline constexpr const char* kCappedReportVariable = "MORV_CAPPED_REPORT";
inline constexpr const char* kCappedBudgetVariable = "MORV_CAPPED_BUDGET";

inline constexpr uint64_t kCappedAddressSpace = uint64_t{1536} << 20;

struct CappedRun {
  bool exited = false;  // ended by itself, not by a signal
  int exit_code = -1;
  int signal = 0;
  double seconds = 0.0;
  uint64_t peak_rss_bytes = 0;
  std::string report;  // the child's line, empty when it wrote none

  // Ended by itself with its test passed.
  bool passed() const { return exited && exit_code == 0; }
  std::string figures() const {
    std::ostringstream out;
    out.precision(2);
    out << std::fixed << seconds << " s, peak RSS " << (peak_rss_bytes >> 20) << " MB";
    return out.str();
  }
};

// In the child: the case to run (none in the parent). Under AddressSanitizer,
// whose shadow memory cannot live within the cap, the cap is not set and the
// child's budget is set to what the cap would have given instead.
inline std::optional<std::string> capped_case_name() {
  const char* name = ::getenv(kCappedCaseVariable);
  if (!name) return std::nullopt;
  if (const char* budget = ::getenv(kCappedBudgetVariable)) {
    MemoryBudget::set_process_limit_for_tests(std::stoull(budget));
  }
  return std::string(name);
}

inline std::string capped_inputs_folder() {
  const char* folder = ::getenv(kCappedInputsVariable);
  return folder ? folder : "";
}

// In the child: the line the parent logs beside the figures.
inline void report_capped_case(const std::string& line) {
  if (const char* path = ::getenv(kCappedReportVariable)) std::ofstream(path) << line;
}

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCapAddressSpace = false;
#else
inline constexpr bool kCapAddressSpace = true;
#endif

// Runs `child_test` (Suite.DISABLED_Name) of this executable for `case_name`
// with inputs in `inputs_folder`, under `cap` bytes of address space; the
// report goes through a file in that folder.
inline CappedRun run_capped_case(const std::string& child_test, const std::string& case_name,
                                 const std::string& inputs_folder,
                                 uint64_t cap = kCappedAddressSpace) {
  CappedRun run;
  const std::string report_path = inputs_folder + "/report-" + case_name;
  ::unlink(report_path.c_str());
  const std::string filter = "--gtest_filter=" + child_test;
  // Everything the child needs is built here: between fork and exec, a
  // child of a threaded process may only make system calls.
  std::vector<std::string> variables = {
      std::string(kCappedCaseVariable) + "=" + case_name,
      std::string(kCappedInputsVariable) + "=" + inputs_folder,
      std::string(kCappedReportVariable) + "=" + report_path};
  if (!kCapAddressSpace) {
    variables.push_back(std::string(kCappedBudgetVariable) + "=" + std::to_string(cap / 2));
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  std::string name = "capped-child";
  std::string also = "--gtest_also_run_disabled_tests";
  char* const argv[] = {name.data(), const_cast<char*>(filter.c_str()), also.data(), nullptr};
  const rlimit limit{cap, cap};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (kCapAddressSpace) ::setrlimit(RLIMIT_AS, &limit);
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
    ::execve("/proc/self/exe", argv, envp.data());
    ::_exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_rss_bytes = static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // ru_maxrss is in KiB
  run.exited = WIFEXITED(status);
  run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::ifstream report(report_path);
  std::getline(report, run.report);
  return run;
}

// Calls run(i) for every i in [0, count), a few at a time on threads of
// their own: the children are independent and each mostly waits, in its own
// process, for its reader; at most four at once (and no more than the
// processors this run may use) keep the memory they hold within a few caps.
// `run` only records what it saw: the caller checks it afterwards, in order.
inline void for_each_capped(size_t count, const std::function<void(size_t)>& run) {
  cpu_set_t usable;
  const size_t cores = ::sched_getaffinity(0, sizeof usable, &usable) == 0
                           ? static_cast<size_t>(CPU_COUNT(&usable))
                           : size_t{1};
  const size_t threads = std::min({count, size_t{4}, std::max<size_t>(cores, 1)});
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < count;) run(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace morv::testing
