// The editor's own entry points in a child process whose address space is
// capped at 1.5 GB (what a machine with 1.5 GB free gives): each returns an
// error or succeeds, never aborts, and a refusal leaves the document it held.
// The child is this test program again (fork, setrlimit, exec) running only
// AddressCapChild.Run for the case named in its environment; its time and
// peak memory are logged. The address-space cap cannot work beside
// AddressSanitizer's shadow memory: that build skips the table.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/jobs/long_job.hpp"
#include "app/commands/document/document_commands.hpp"
#include "app/jobs/layer_thumbnail_job.hpp"
#include "app/document_text.hpp"
#include "app/files/autosave.hpp"
#include "app/files/export_png.hpp"
#include "app/files/project_commands.hpp"
#include "base/i18n.hpp"
#include "io/memory_budget.hpp"
#include "io/project_file.hpp"
#include "render/canvas_draw.hpp"
#include "render/compositor.hpp"
#include "render/thumbnail_job.hpp"
#include "support/capped_child.hpp"
#include "support/long_stroke.hpp"
#include "support/project_home.hpp"

// Checks that opening, restoring, resizing, exporting and drawing thumbnails end in a known result
// when address space is short. The parent test writes three project files, then run_capped starts
// one child process per case and passes the case name and folder through the environment. In the
// child, AddressCapChild.Run looks the name up in child_cases, runs it and prints one CASE-RESULT
// line. The parent reads that line from a pipe and compares it with its own table, so the two
// tables must hold the same names.
extern char** environ;

namespace morv {
namespace {

// Three times 2^29 is 1,610,612,736 bytes, or 1536 MiB. The 768 MB available in the expected
// messages is half of this, so changing the cap also changes those texts.
constexpr uint64_t kCap = uint64_t{3} << 29;  // 1.5 GiB
constexpr const char* kCaseVariable = "MORV_ADDRESS_CAP_CASE";
constexpr const char* kFolderVariable = "MORV_ADDRESS_CAP_FOLDER";

// --- The documents, written by the parent ---

Document layers_document(Size2u size, bool strokes) {
  // Layer ids run from 1 to 8 and stroke ids from 101 to 108, so the two ranges do not meet.
  // next_layer_id is then 9, the first free layer id.
  Document doc;
  doc.size = size;
  for (uint64_t id = 1; id <= 8; ++id) {
    doc.layers.emplace_back("L", id);
    if (strokes) {
      doc.layers.back().strokes.push_back(
          Stroke{.id = 100 + id, .points = {{{10, 10}, 4}, {{900, 700}, 4}}});
    }
  }
  doc.layers[3].opacity = 0.5f;
  doc.next_layer_id = 9;
  return doc;
}

// --- The child's side ---

// The layer thumbnails' job on 8 drawn 8000² layers, with the budget off so
// that only the address space stops it; a job started again as it is
// destroyed.
std::string thumbnails_under_cap(bool masked) {
  // The limit is process-wide and is not put back here. That does no harm to the other cases,
  // since each runs in a child process of its own.
  MemoryBudget::set_process_limit_for_tests(0);
  Document doc = layers_document({8000, 8000}, true);
  if (masked) {
    for (Layer& layer : doc.layers) {
      // One mask pixel is enough to make the layer a masked one, which sends it down the
      // page-sized drawing path.
      layer.mask = Raster();
      layer.mask->set_pixel(0, 0, pack_rgba(255, 255, 255, 255));
    }
  }
  std::string said;
  {
    // The inner block ends the job's life before the function returns, so a crash or hang while
    // destroying a running job happens before any result is printed, and the parent sees it as a
    // failure.
    LayerThumbnailJob thumbnails;
    thumbnails.job->start(doc, 1);
    const auto result = thumbnails.job->finish();
    // The order of the tests matters: a result without a failure gives the picture count, such as
    // "drawn 8", and running out of memory gets a fixed wording before the general failure text is
    // used.
    said = !result                            ? "no result"
           : !result->failure                 ? "drawn " + std::to_string(result->pictures.size())
           : result->failure->out_of_memory() ? "out of memory"
                                              : result->failure->text();
    thumbnails.job->start(doc, 2);
  }  // destroyed with a job running
  return said;
}

// Opens, composes as the canvas does, and says how it went.
std::string compose_for_canvas(App& app) {
  // An uncaught bad_alloc would end the child without a CASE-RESULT line. Catching it turns the
  // shortage into text the parent can compare.
  try {
    const auto image = compose_document(app.compositor_cache, document_text(app), app.document,
                                        std::nullopt, std::nullopt);
    return image ? "composed" : "not composed";
  } catch (const std::bad_alloc&) {
    return "compose out of memory";
  }
}

// Turns the app's status into the text compared by the parent. On an error it also compares the
// whole document with the one held before, and "(document kept)" appears only when they are equal.
std::string outcome(const App& app, const Document& before) {
  if (!app.status.error) return "ok";
  return std::string("error") + (app.document == before ? " (document kept): " : ": ") +
         app.status.message.value_or("");
}

using ChildCase = std::function<std::string(testing::ProjectHome&, const std::string& folder)>;

// Built once, on first use. The keys travel through the environment and are looked up by exact
// text, so renaming a case here means renaming it in the parent's table too.
const std::map<std::string, ChildCase>& child_cases() {
  static const std::map<std::string, ChildCase> cases = {
      {"open 8 empty 8000² layers",
       [](testing::ProjectHome& h, const std::string& folder) {
         // The blank document passed to outcome matters only if opening fails. A success gives
         // "ok" without looking at it.
         open_project_at(h.app, folder + "/empty.json");
         h.finish_jobs();
         return outcome(h.app, {}) + ", " + compose_for_canvas(h.app);
       }},
      {"open 8 drawn 8000² layers",
       [](testing::ProjectHome& h, const std::string& folder) {
         const Document before = h.app.document;
         open_project_at(h.app, folder + "/drawn.json");
         h.finish_jobs();
         return outcome(h.app, before);
       }},
      {"open a 1 M-point stroke",
       [](testing::ProjectHome& h, const std::string& folder) {
         open_project_at(h.app, folder + "/stroke.json");
         h.finish_jobs();
         // Asked before compose_for_canvas runs, so the answer reflects the budget and the mesh
         // cache as they stand right after opening.
         const bool direct = MemoryBudget::process().allows(
             direct_stroke_bytes(h.app.document, h.app.stroke_mesh_cache, true));
         return outcome(h.app, {}) + ", " + compose_for_canvas(h.app) +
                (direct ? ", drawn directly" : ", drawn composed");
       }},
      {"restore 8 drawn 8000² layers",
       [](testing::ProjectHome& h, const std::string& folder) {
         h.put_recovery(testing::ProjectHome::bytes(folder + "/drawn.json"));
         // Taken after the recovery file is put in place but before the restore, so a refused
         // restore is compared with the document really on screen.
         const Document before = h.app.document;
         restore_recovery(h.app, 0);
         return outcome(h.app, before);
       }},
      {"canvas size 16384²",
       [](testing::ProjectHome& h, const std::string&) {
         // The document is set directly, without going through a file. At 2000² it is small, so
         // the growth to 16384² is what must be refused.
         h.app.document = layers_document({2000, 2000}, true);
         const Document before = h.app.document;
         resize_canvas(h.app, 16384, 16384, 1, 1);
         finish_long_job(h.app);
         return outcome(h.app, before);
       }},
      {"export 3 drawn 8000² layers",
       [](testing::ProjectHome& h, const std::string& folder) {
         h.app.document = layers_document({8000, 8000}, true);
         // Keeps the first three of the eight layers. The copy taken next is of this shortened
         // document, which the export must leave unchanged.
         h.app.document.layers.resize(3);
         const Document before = h.app.document;
         h.dialogs->script(folder + "/out.png");
         export_png(h.app, *h.dialogs, h.clock);
         finish_long_job(h.app);
         return outcome(h.app, before);
       }},
      // Layers of strokes alone are drawn at the thumbnail's size; masked
      // ones at the page's, which cannot fit.
      {"thumbnails of 8 drawn 8000² layers, budget off",
       [](testing::ProjectHome&, const std::string&) { return thumbnails_under_cap(false); }},
      {"thumbnails past memory, budget off",
       [](testing::ProjectHome&, const std::string&) { return thumbnails_under_cap(true); }},
  };
  return cases;
}

// In an ordinary run of the whole program the two variables are absent and this test skips itself.
// It does its work only when run_capped has set both.
TEST(AddressCapChild, Run) {
  const char* name = std::getenv(kCaseVariable);
  const char* folder = std::getenv(kFolderVariable);
  if (name == nullptr || folder == nullptr) GTEST_SKIP() << "run by AddressCap.EntryPoints";
  testing::ProjectHome h;
  // The expected messages are in English, so the language is fixed before the case runs.
  set_current_language(Language::En);
  const auto found = child_cases().find(name);
  ASSERT_NE(found, child_cases().end());
  const std::string said = found->second(h, folder);
  // The leading newline starts the marker on a line of its own after whatever was printed before.
  // The flush is needed because stdout is a pipe here and would otherwise hold the text back,
  // losing it if the process died during teardown.
  std::printf("\nCASE-RESULT %s\n", said.c_str());
  std::fflush(stdout);
}

// --- The parent's side ---

struct ChildRun {
  std::string said;  // after "CASE-RESULT "
  int status = 0;
  double seconds = 0;
  long peak_rss_kb = 0;
};

// Runs one case in a capped copy of this program and returns its result line, exit status, time
// and peak memory. A timeout or a child that prints no result is recorded as a test failure, yet
// the child is still waited for, so no zombie process is left.
ChildRun run_capped(const std::string& name, const std::string& folder) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  env_text.push_back(std::string(kCaseVariable) + "=" + name);
  env_text.push_back(std::string(kFolderVariable) + "=" + folder);
  // Pointers are taken only once env_text has its final size. Adding a string later could move the
  // others and leave envp pointing at freed memory.
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=AddressCapChild.Run";
  char* argv[] = {const_cast<char*>("child"), filter.data(), nullptr};

  // Close-on-exec: a child started meanwhile on another thread keeps no
  // copy of this one's pipe, which would hold its end of output back.
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  // Between fork and exec the child makes plain system calls and allocates nothing, because
  // another thread may have held the allocator's lock at the fork. The strings it needs were all
  // built beforehand.
  if (pid == 0) {
    // The copy made by dup2 does not inherit close-on-exec, so standard output stays open across
    // exec while the original pipe ends close.
    dup2(fds[1], 1);
    close(fds[0]);
    const rlimit cap{kCap, kCap};
    // Set after the fork, so the parent keeps its own limit, and before exec, which carries the
    // limit over to the new program.
    setrlimit(RLIMIT_AS, &cap);
    execve("/proc/self/exe", argv, envp.data());
    // Reached only if exec fails. _exit skips the exit handlers and stream buffers copied from the
    // parent, which would otherwise run or be written twice.
    _exit(127);
  }
  // The parent must give up its write end, or read would never report end of file after the child
  // exits.
  close(fds[1]);
  std::string out;
  const auto deadline = start + std::chrono::seconds(240);
  char buffer[4096];
  for (;;) {
    // The time left is worked out again on each turn, so 240 seconds bounds the whole run and a
    // child that keeps printing cannot extend it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fds[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << name << ": no end within 240 s";
      break;
    }
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  ChildRun run;
  rusage usage{};
  // wait4 reports the usage of this one child, where a total over all children would mix in the
  // other cases. On Linux ru_maxrss is in kilobytes.
  wait4(pid, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_rss_kb = usage.ru_maxrss;
  const size_t at = out.find("CASE-RESULT ");
  if (at != std::string::npos) {
    // The marker is 12 characters long. For "CASE-RESULT ok" starting at 0, the newline is at 14
    // and the length is 14 - 0 - 12 = 2, which gives "ok". Anything after the first newline is
    // dropped, so a result must fit on one line.
    run.said = out.substr(at + 12, out.find('\n', at) - at - 12);
  } else {
    ADD_FAILURE() << name << " said nothing:\n" << out;
  }
  return run;
}

TEST(AddressCap, EntryPointsEndInAnErrorOrSucceedUnder1_5GB) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the cap";
#endif
  testing::TempFolder dir;
  ASSERT_TRUE(write_project_file(dir / "empty.json", layers_document({8000, 8000}, false)));
  ASSERT_TRUE(write_project_file(dir / "drawn.json", layers_document({8000, 8000}, true)));
  ASSERT_TRUE(write_project_file(dir / "stroke.json", testing::long_stroke_document()));
  const std::string too_large =
      "Project too large for this computer's memory (2523 MB needed, 768 MB available)";
  struct Case {
    const char* name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"open 8 empty 8000² layers", "ok, composed"},
      {"open 8 drawn 8000² layers",
       "error (document kept): Couldn't open the project : " + too_large},
      // 764 bytes a sample: the million samples (729 MiB) fit the 768 MB budget.
      {"open a 1 M-point stroke", "ok, composed, drawn directly"},
      {"restore 8 drawn 8000² layers", "error (document kept): Couldn't restore : " + too_large},
      {"canvas size 16384²",
       "error (document kept): Couldn't change the canvas size : out of memory (9216 MB needed, "
       "768 MB available)"},
      {"export 3 drawn 8000² layers",
       "error (document kept): Export failed : out of memory (1709 MB needed, 768 MB available)"},
      {"thumbnails of 8 drawn 8000² layers, budget off", "drawn 8"},
      {"thumbnails past memory, budget off", "out of memory"},
  };
  // Catches a case added to one table and not the other. A name that differs is caught in the
  // child, whose lookup fails before it prints a result.
  ASSERT_EQ(cases.size(), child_cases().size());
  // Sized up front so that each call writes to its own slot and the vector never moves while
  // children are running.
  std::vector<ChildRun> runs(cases.size());
  testing::for_each_capped(cases.size(),
                           [&](size_t i) { runs[i] = run_capped(cases[i].name, dir.path()); });
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const ChildRun& run = runs[i];
    SCOPED_TRACE(c.name);
    // A child killed by a signal, as after an abort, fails WIFEXITED, and a failed assertion
    // inside it gives a nonzero exit code. Both fail here even if the result line was already
    // printed.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
    EXPECT_EQ(run.said, c.expected);
    std::printf("[ figures  ] %-36s %6.2f s, peak %5ld MB\n", c.name, run.seconds,
                run.peak_rss_kb / 1024);
  }
}

}  // namespace
}  // namespace morv
