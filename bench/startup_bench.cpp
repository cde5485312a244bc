// The editor's start-up: from starting the program to its first frame swapped,
// against a minimal program on the same toolkit (bench/minimal_window.cpp: one
// window, the same graphics context, one frame of the toolkit's own font),
// both under one X server of the benchmark's own. Each start gets a fresh
// home folder, so the editor starts as on a first run, and an address of a
// session bus that fails at once, as the window scripts give it. Both write
// the monotonic clock after their first swap into the file that
// MORV_FIRST_FRAME_STAMP names.
//
// Each iteration of the editor's row starts the minimal program too, just
// before, so that its counter times_minimal compares two starts made under
// the same load. MORV_BENCH_EDITOR may name another build of the editor (an
// earlier one, to compare).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "temp_home.hpp"

extern char** environ;

namespace morv {
namespace {

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void pause_ms(int ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

double cpu_ms(const rusage& used) {
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(used.ru_utime) + ms(used.ru_stime);
}

// Whether the process still runs; once it has ended, the processor time it used.
bool process_running(pid_t pid, double& used_ms) {
  rusage used{};
  if (wait4(pid, nullptr, WNOHANG, &used) == 0) return true;
  used_ms = cpu_ms(used);
  return false;
}

double end_process(pid_t pid) {
  kill(pid, SIGKILL);
  rusage used{};
  wait4(pid, nullptr, 0, &used);
  return cpu_ms(used);
}

// An X server on the first free display, which it picks itself and writes
// once it takes clients; ended with the benchmark program.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -noreset: a server that resets as the probe below leaves refuses the
    // editor that connects meanwhile.
    std::vector<std::string> args = {"Xvfb", "-displayfd",  "3",         "-noreset", "-screen",
                                     "0",    "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
      close(fds[0]);
      pid_ = 0;
      error_ = "Xvfb could not be started (" + std::string(std::strerror(spawned)) +
               "): install the xvfb package";
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      error_ = "Xvfb ended without taking a display";
      return;
    }
    display_ = ":" + number;
    // The number comes once the server listens; a connection proves it.
    const std::string socket_path = "/tmp/.X11-unix/X" + number;
    for (int i = 0; i < 3000 && !connects(socket_path); ++i) pause_ms(10);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  static bool connects(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
  }
  pid_t pid_ = 0;
  std::string display_;
  std::string error_;
};

const XServer& x_server() {
  static const XServer server;
  return server;
}

std::optional<long long> read_stamp(const std::string& path) {
  std::ifstream in(path);
  long long ns = 0;
  if (!(in >> ns)) return std::nullopt;
  return ns;
}

// Milliseconds from starting `program` to its first frame swapped, and the
// processor time of all its threads until it was ended just after (a few
// milliseconds more), or an error text.
struct StartTime {
  double ms = 0;
  double cpu_ms = 0;
  std::string error;
};

StartTime time_start(const char* program) {
  const bench::TempHome home("morv-startup");
  if (home.path.empty()) return {0, 0, "no temporary folder"};
  const std::string stamp = home.path + "/first-frame";
  const std::string log = home.path + "/log";
  // The caller's environment, without what points at its own session.
  const auto own = [](std::string_view v) {
    for (const char* name : {"HOME=", "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME=",
                             "XDG_STATE_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                             "DBUS_SESSION_BUS_ADDRESS=", "MORV_"}) {
      if (v.starts_with(name)) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!own(*e)) env.emplace_back(*e);
  }
  env.push_back("HOME=" + home.path);
  env.push_back("DISPLAY=" + x_server().display());
  env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.path + "/no-session-bus");
  env.push_back("MORV_FIRST_FRAME_STAMP=" + stamp);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const long long start = monotonic_ns();
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {0, 0, std::string(program) + ": " + std::strerror(spawned)};
  std::optional<long long> shown;
  double used_ms = 0;
  const long long give_up = start + 120'000'000'000LL;
  while (!(shown = read_stamp(stamp)) && monotonic_ns() < give_up) {
    if (!process_running(pid, used_ms)) {
      shown = read_stamp(stamp);
      pid = 0;
      break;
    }
    pause_ms(1);
  }
  if (pid > 0) used_ms = end_process(pid);
  if (!shown) {
    std::ifstream in(log);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return {0, 0, std::string(program) + " showed no frame: " + said.substr(0, 300)};
  }
  return {static_cast<double>(*shown - start) / 1e6, used_ms, {}};
}

const char* editor_program() {
  const char* other = std::getenv("MORV_BENCH_EDITOR");
  return other && *other ? other : MORV_EDITOR;
}

bool server_ready(benchmark::State& state) {
  if (!x_server().error().empty()) {
    state.SkipWithError(x_server().error().c_str());
    return false;
  }
  return true;
}

void Startup_MinimalWindow(benchmark::State& state) {
  if (!server_ready(state)) return;
  double cpu = 0;
  for (auto _ : state) {
    const StartTime t = time_start(MORV_MINIMAL_WINDOW);
    if (!t.error.empty()) {
      state.SkipWithError(t.error.c_str());
      return;
    }
    cpu += t.cpu_ms;
    state.SetIterationTime(t.ms / 1000.0);
  }
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(Startup_MinimalWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void Startup_Editor(benchmark::State& state) {
  if (!server_ready(state)) return;
  double minimal_total = 0, editor_total = 0, minimal_cpu = 0, editor_cpu = 0;
  for (auto _ : state) {
    const StartTime minimal = time_start(MORV_MINIMAL_WINDOW);
    const StartTime editor = minimal.error.empty() ? time_start(editor_program()) : minimal;
    if (!editor.error.empty()) {
      state.SkipWithError(editor.error.c_str());
      return;
    }
    minimal_total += minimal.ms;
    editor_total += editor.ms;
    minimal_cpu += minimal.cpu_ms;
    editor_cpu += editor.cpu_ms;
    state.SetIterationTime(editor.ms / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["minimal_ms"] = minimal_total / n;
  state.counters["times_minimal"] = editor_total / minimal_total;
  // Processor time, which others' load inflates less than the time to the frame.
  state.counters["cpu_ms"] = editor_cpu / n;
  state.counters["minimal_cpu_ms"] = minimal_cpu / n;
}
BENCHMARK(Startup_Editor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace morv
