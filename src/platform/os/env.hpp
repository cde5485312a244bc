// The process environment as an interface, so that per-user paths and the
// language choice are tested without touching the real environment.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morv {

class Env {
 public:
  virtual ~Env() = default;
  // The value of a variable; none when it is unset or not valid UTF-8.
  virtual std::optional<std::string> get(std::string_view name) const = 0;

  // HOME, as the folder of every per-user file. An empty HOME counts as
  // unset: writing "relative to nothing" would land in the working folder.
  std::optional<std::string> home_folder() const;
  // The per-user folder of one kind of file, after the XDG base
  // directories: Config ($XDG_CONFIG_HOME/morvantine, by default
  // HOME/.config/morvantine) holds the settings and the self-test file, State
  // ($XDG_STATE_HOME/morvantine, by default HOME/.local/state/morvantine) the
  // recovery file and its marker. A variable that is empty or not absolute
  // counts as unset; none without it and without HOME. Nothing else builds
  // these paths.
  //
  // Desktop, where the exports without a dialog land: XDG_DESKTOP_DIR as
  // user-dirs.dirs (in the Config base folder, without "morvantine") or the
  // environment gives it ("$HOME/Bureau" on a French desktop), else
  // HOME/Desktop, else the pictures folder XDG_PICTURES_DIR (found the same
  // way), else HOME itself: the first of these that is an existing directory
  // named by an absolute path. None without any (never the current folder).
  //
  // PrivateTemp, for files the user's alone must read, such as the print
  // file: $XDG_RUNTIME_DIR/morvantine when that variable names a directory
  // (the caller creates the last step, 0700), else a folder made once per
  // run with mkdtemp (0700) in $TMPDIR or /tmp. None when that cannot be
  // made. Another local user can neither read it nor plant links in it.
  enum class Folder { Config, State, Desktop, PrivateTemp };
  std::optional<std::string> user_folder(Folder which) const;
};

// At start: removes from both per-user folders the temporary files that a
// killed or failed write of ours left there. Writers create the folders
// themselves (create_private_folders), 0700, so that the files inside are
// the user's alone.
void remove_stale_user_files(const Env& env);

// The real environment of this process.
class ProcessEnv final : public Env {
 public:
  std::optional<std::string> get(std::string_view name) const override;
};

// The process-wide real environment.
const Env& process_env();

// Test double: a fixed set of variables; values are raw bytes (they may be
// invalid UTF-8, which `get` then reports as unset).
class FakeEnv final : public Env {
 public:
  FakeEnv() = default;
  explicit FakeEnv(std::map<std::string, std::string, std::less<>> vars) : vars_(std::move(vars)) {}
  void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
  void unset(std::string_view name) {
    auto it = vars_.find(name);
    if (it != vars_.end()) vars_.erase(it);
  }
  std::optional<std::string> get(std::string_view name) const override;

 private:
  std::map<std::string, std::string, std::less<>> vars_;
};

}  // namespace morv
