// Running an external command with a time limit and capturing its output.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace morv {

struct ProcessResult {
  bool started = false;  // false: the program could not be started at all
  bool exited = false;   // false: waiting failed, the time limit or the output cap killed it
  int exit_code = -1;
  std::string stdout_text;
  std::string stderr_text;
  bool capped = false;  // the output passed the cap and the child was killed
  // The job the call ran in was cancelled (cancel_point.hpp) and the child
  // killed: nobody waits for its answer any more.
  bool cancelled = false;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs `program` (looked up in PATH) with `args`; at the time limit, or
  // once the job the call runs in is cancelled, the child is killed and
  // reaped, so no process is ever left behind.
  virtual ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) = 0;
  // The same, and the child is killed as soon as its standard output passes
  // `max_stdout_bytes` (then `capped` is set and the output is not kept), so
  // that a program streaming without end cannot take the editor's memory.
  virtual ProcessResult run_capped(const std::string& program, const std::vector<std::string>& args,
                                   std::chrono::milliseconds timeout, uint64_t max_stdout_bytes) {
    ProcessResult r = run(program, args, timeout);
    if (r.stdout_text.size() > max_stdout_bytes) {
      r = ProcessResult{r.started, false, -1, {}, {}, true};
    }
    return r;
  }
  // Runs `program` with its standard output and error left to the ones of
  // this process and its input from /dev/null, and waits for that one
  // process up to the time limit or the cancel of its job (then it is
  // killed, reaped and counts as not exited). For launchers such as xdg-open: the viewer they start inherits
  // the streams and outlives them, so reading pipes to their end would wait
  // for the viewer to close. Nothing is captured. Doubles that script
  // answers get `run`'s.
  virtual ProcessResult run_with_own_streams(const std::string& program,
                                             const std::vector<std::string>& args,
                                             std::chrono::milliseconds timeout) {
    ProcessResult r = run(program, args, timeout);
    r.stdout_text.clear();
    r.stderr_text.clear();
    return r;
  }
  // Starts `program` with its input from /dev/null and returns without
  // waiting for it: for launchers such as xdg-open, whose viewer the user may
  // keep open for hours. Success once the program has been started; else why
  // it could not be (the system's text, such as "No such file or directory").
  // Doubles that only script `run` start nothing.
  virtual Status launch_detached(const std::string& program, const std::vector<std::string>&) {
    return Error{program + " : not started"};
  }
};

class PosixProcessRunner final : public ProcessRunner {
 public:
  ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                    std::chrono::milliseconds timeout) override;
  ProcessResult run_capped(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds timeout, uint64_t max_stdout_bytes) override;
  ProcessResult run_with_own_streams(const std::string& program,
                                     const std::vector<std::string>& args,
                                     std::chrono::milliseconds timeout) override;
  // The program is started by a short-lived intermediate process in a
  // session of its own; the intermediate exits at once, so the program
  // belongs to the system's reaper from then on: no zombie is left and no
  // thread of the editor waits for it.
  Status launch_detached(const std::string& program, const std::vector<std::string>& args) override;
};

// Test double: answers every call with a scripted result and records the calls.
class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> args;
    std::chrono::milliseconds timeout;
    bool own_streams = false;  // run_with_own_streams
    bool detached = false;     // launch_detached
  };
  explicit FakeProcessRunner(ProcessResult answer = {}) : answer_(std::move(answer)) {}
  // launch_detached answers with `launch_answer`.
  Status launch_answer = Status::success();
  ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                    std::chrono::milliseconds timeout) override {
    calls.push_back({program, args, timeout});
    return answer_;
  }
  ProcessResult run_with_own_streams(const std::string& program,
                                     const std::vector<std::string>& args,
                                     std::chrono::milliseconds timeout) override {
    calls.push_back({program, args, timeout, true});
    return answer_;
  }
  Status launch_detached(const std::string& program,
                         const std::vector<std::string>& args) override {
    calls.push_back({program, args, std::chrono::milliseconds{0}, false, true});
    return launch_answer;
  }
  std::vector<Call> calls;

 private:
  ProcessResult answer_;
};

}  // namespace morv
