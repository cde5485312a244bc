#include "platform/os/process_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "jobs/cancel_point.hpp"

extern char** environ;

namespace morv {
namespace {

using Clock = std::chrono::steady_clock;

// How long a wait for the child goes without looking at the cancel of the
// job that runs it: a dialog the user never answers must not hold the exit.
constexpr int64_t kCancelLookMs = 50;

// Milliseconds to wait, at most, before looking at the deadline and the
// cancel again; 0 once the deadline has passed.
int wait_slice(Clock::time_point deadline) {
  const int64_t left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<int64_t>(left, 0, kCancelLookMs));
}

struct Pipe {
  int read = -1;
  int write = -1;
  bool open() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  ~Pipe() {
    close_read();
    close_write();
  }
};

pid_t wait_retrying(pid_t pid, int* status, int flags) {
  pid_t r;
  do {
    r = waitpid(pid, status, flags);
  } while (r < 0 && errno == EINTR);
  return r;
}

// Reads both pipes until they close or the deadline passes; both are drained
// together so that the child never blocks on a full pipe.
// Past `max_out` bytes of standard output it gives up at once (result.capped).
bool drain(Pipe& out, Pipe& err, ProcessResult& result, Clock::time_point deadline,
           uint64_t max_out) {
  char buffer[4096];
  while (out.read >= 0 || err.read >= 0) {
    const int slice = wait_slice(deadline);
    if (slice == 0 || work_cancelled()) return false;
    pollfd fds[2];
    int count = 0;
    if (out.read >= 0) fds[count++] = {out.read, POLLIN, 0};
    if (err.read >= 0) fds[count++] = {err.read, POLLIN, 0};
    const int ready = poll(fds, count, slice);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      Pipe& p = fds[i].fd == out.read ? out : err;
      std::string& text = fds[i].fd == out.read ? result.stdout_text : result.stderr_text;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
        if (result.stdout_text.size() > max_out || result.stderr_text.size() > max_out) {
          result.capped = true;
          return false;
        }
      } else if (n == 0 || errno != EINTR) {
        p.close_read();
      }
    }
  }
  return true;
}

// Starts `program` with `args` (searched on PATH); the caller's actions set
// up the child's streams. Returns the spawn error, 0 on success.
int spawn(const std::string& program, const std::vector<std::string>& args,
          const posix_spawn_file_actions_t& actions, pid_t& pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
}

// Records a normal exit; a child killed by a signal stays "not exited".
void note_exit(pid_t waited, pid_t pid, int status, ProcessResult& result) {
  if (waited == pid && WIFEXITED(status)) {
    result.exited = true;
    result.exit_code = WEXITSTATUS(status);
  }
}

}  // namespace

ProcessResult PosixProcessRunner::run(const std::string& program,
                                      const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) {
  return run_capped(program, args, timeout, UINT64_MAX);
}

ProcessResult PosixProcessRunner::run_capped(const std::string& program,
                                             const std::vector<std::string>& args,
                                             std::chrono::milliseconds timeout,
                                             uint64_t max_stdout_bytes) {
  ProcessResult result;
  Pipe out, err;
  if (!out.open() || !err.open()) return result;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = -1;
  const int spawn_error = spawn(program, args, actions, pid);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) return result;  // ENOENT and friends come back here
  result.started = true;
  out.close_write();
  err.close_write();

  const auto deadline = Clock::now() + timeout;
  const bool drained = drain(out, err, result, deadline, max_stdout_bytes);
  int status = 0;
  pid_t waited = 0;
  if (drained) {
    // Output closed; the child may still be running (it closed its streams).
    while ((waited = wait_retrying(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline &&
           !work_cancelled()) {
      usleep(2000);
    }
  }
  if (waited == 0) {
    kill(pid, SIGKILL);
    wait_retrying(pid, &status, 0);
    result.cancelled = work_cancelled();
    if (result.capped) {
      result.stdout_text.clear();
      result.stderr_text.clear();
    }
    return result;
  }
  note_exit(waited, pid, status, result);
  return result;
}

ProcessResult PosixProcessRunner::run_with_own_streams(const std::string& program,
                                                       const std::vector<std::string>& args,
                                                       std::chrono::milliseconds timeout) {
  ProcessResult result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  pid_t pid = -1;
  const int spawn_error = spawn(program, args, actions, pid);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) return result;
  result.started = true;

  const auto deadline = Clock::now() + timeout;
  int status = 0;
  pid_t waited = 0;
  while ((waited = wait_retrying(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline &&
         !work_cancelled()) {
    usleep(2000);
  }
  if (waited == 0) {
    kill(pid, SIGKILL);
    wait_retrying(pid, &status, 0);
    result.cancelled = work_cancelled();
    return result;
  }
  note_exit(waited, pid, status, result);
  return result;
}

Status PosixProcessRunner::launch_detached(const std::string& program,
                                           const std::vector<std::string>& args) {
  // Everything the children need is made before the fork: a child of a
  // threaded process may only call async-signal-safe functions until exec.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The exec's error comes back through this pipe; a successful exec closes
  // it (close-on-exec) and the reader sees its end with nothing in it.
  Pipe report;
  if (!report.open()) return Error{std::strerror(errno)};

  const pid_t middle = fork();
  if (middle < 0) return Error{std::strerror(errno)};
  if (middle == 0) {
    report.close_read();
    // _Fork runs no fork handlers: their locks may be held by threads that
    // do not exist in this copy of the process.
    const pid_t launched = _Fork();
    if (launched == 0) {
      setsid();  // no hang-up from the editor's terminal reaches the viewer
      const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (in >= 0) dup2(in, STDIN_FILENO);
      execvp(argv[0], argv.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(report.write, &error, sizeof error);
      _exit(127);
    }
    if (launched < 0) {
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(report.write, &error, sizeof error);
    }
    _exit(0);
  }
  report.close_write();
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report.read, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  int status = 0;
  wait_retrying(middle, &status, 0);  // it exits as soon as it has forked
  if (got == static_cast<ssize_t>(sizeof error)) return Error{std::strerror(error)};
  return Status::success();
}

}  // namespace morv
