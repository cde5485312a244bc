// Native file dialogs as an interface: open one file with named filters, save
// one file with a default name, pick a folder. The real ones run zenity as a
// subprocess; tests script the answers.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.hpp"
#include "platform/os/process_runner.hpp"

namespace morv {

// A named set of extensions (without the dot), e.g. "Images": png, jpg.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// Each call blocks until the dialog closes; none when it was closed without a
// choice. The dialogs have no title and no starting folder, except that a
// save's proposed name may be a whole path: then the dialog opens in its
// folder with its name filled in.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::optional<std::string> open_file(const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> save_file(const std::string& default_name,
                                               const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::string> pick_folder() = 0;
  // The dialog is another program's window: the calls may be made from a
  // background thread (one at a time) while the editor's window goes on.
  virtual bool answers_off_interface_thread() const { return false; }
};

// zenity's file selection. A dialog that cannot be shown (zenity missing or
// failing) counts as closed without a choice; every outcome but a choice or a
// cancellation (exit 1) also writes one line on stderr. zenity's own output
// on stderr (toolkit warnings) is not passed on.
class ZenityFileDialogs final : public FileDialogs {
 public:
  explicit ZenityFileDialogs(ProcessRunner& runner) : runner_(runner) {}
  std::optional<std::string> open_file(const std::vector<FileFilter>& filters) override;
  std::optional<std::string> save_file(const std::string& default_name,
                                       const std::vector<FileFilter>& filters) override;
  std::optional<std::string> pick_folder() override;

 private:
  std::optional<std::string> run(const std::vector<std::string>& args);
  ProcessRunner& runner_;
};

// Whether an executable file of this name lies in one of the folders of the
// PATH variable of `env`.
bool program_on_path(std::string_view program, const Env& env);

// A save dialog's proposal as the folder to open and the name to fill in: a
// path names its own folder while that is still a directory; a bare name, or
// a path whose folder went away, starts in `fallback_folder`.
struct SaveProposal {
  std::string folder;
  std::string name;
  friend bool operator==(const SaveProposal&, const SaveProposal&) = default;
};
SaveProposal split_save_proposal(const std::string& proposal, const std::string& fallback_folder);

// zenity's argument for one filter: "Name | *.[pP][nN][gG] …", the patterns
// spelled so that an upper-case extension matches too.
std::string zenity_filter_argument(const FileFilter& filter);

// Test double: answers each call with the next scripted answer (none when the
// script is used up) and records what each call was given.
class FakeFileDialogs final : public FileDialogs {
 public:
  enum class Kind { Open, Save, Folder };
  struct Call {
    Kind kind;
    std::string default_name;
    std::vector<FileFilter> filters;
  };

  void script(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }

  std::optional<std::string> open_file(const std::vector<FileFilter>& filters) override {
    calls.push_back({Kind::Open, {}, filters});
    return next();
  }
  std::optional<std::string> save_file(const std::string& default_name,
                                       const std::vector<FileFilter>& filters) override {
    calls.push_back({Kind::Save, default_name, filters});
    return next();
  }
  std::optional<std::string> pick_folder() override {
    calls.push_back({Kind::Folder, {}, {}});
    return next();
  }

  bool answers_off_interface_thread() const override { return off_thread; }

  std::vector<Call> calls;
  bool off_thread = false;  // what answers_off_interface_thread says

 private:
  std::optional<std::string> next() {
    if (answers_.empty()) return std::nullopt;
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
  }
  std::deque<std::optional<std::string>> answers_;
};

}  // namespace morv
