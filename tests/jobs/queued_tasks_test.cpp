// The jobs that drain a queue of tasks: the newest-value writer (a failed
// write is told once and the next value is written without the owner's
// help, values handed over behind a running write give way to the newest,
// the end writes the last, and a write does not wait behind jobs that hold
// every core) and the disposer (frees in order, off the owner's thread, its
// end waiting for all). These also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/labelled.hpp"
#include "jobs/disposer.hpp"
#include "jobs/newest_value_writer.hpp"
#include "support/held_gate.hpp"

namespace morv {
namespace {

using testing::HeldGate;

// Numbers seen by the job in order, and the threads that saw them.
class Record {
 public:
  void add(int n) {
    std::lock_guard lock(mutex_);
    numbers_.push_back(n);
    threads_.push_back(std::this_thread::get_id());
    changed_.notify_all();
  }
  // Whether `n` was seen within ten seconds.
  bool wait_for(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      return std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end();
    });
  }
  std::vector<int> numbers() const {
    std::lock_guard lock(mutex_);
    return numbers_;
  }
  bool all_on_another_thread() const {
    std::lock_guard lock(mutex_);
    return std::find(threads_.begin(), threads_.end(), std::this_thread::get_id()) ==
           threads_.end();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> numbers_;
  std::vector<std::thread::id> threads_;
};

TEST(NewestValueWriter, AFailedWriteIsToldOnceAndTheNextValueIsWrittenAllTheSame) {
  struct Case {
    const char* name;
    std::function<Status()> fail;
    std::string says;
  };
  const Case cases[] = {
      {"out of memory", []() -> Status { throw std::bad_alloc(); }, out_of_memory_text()},
      {"another exception", []() -> Status { throw std::runtime_error("disque en feu"); },
       "disque en feu"},
      {"a value that is no exception", []() -> Status { throw 7; },
       JobFailure{JobFailure::Kind::Unknown, {}}.text()},
      {"an Error returned", []() -> Status { return Error{"disque plein"}; }, "disque plein"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record began;
    {
      NewestValueWriter<int> writer([&](const int& n) {
        began.add(n);
        return n == 1 ? c.fail() : Status::success();
      });
      writer.hand_over(1);
      ASSERT_TRUE(began.wait_for(1));
      writer.hand_over(2);
      // No flush: nobody has to take the failure for the writer to go on.
      ASSERT_TRUE(began.wait_for(2));
      writer.flush();
      EXPECT_FALSE(writer.writing());
      EXPECT_EQ(writer.take_failure(), c.says);
      EXPECT_EQ(writer.take_failure(), std::nullopt) << "told once";
      writer.hand_over(3);
      writer.flush();
      EXPECT_EQ(writer.take_failure(), std::nullopt);
      writer.hand_over(1);
    }  // the end writes the last value, whatever it does
    EXPECT_EQ(began.numbers(), (std::vector<int>{1, 2, 3, 1}));
  }
}

TEST(NewestValueWriter, ValuesBehindARunningWriteGiveWayToTheNewestAndTheEndWritesTheLast) {
  HeldGate gate;
  Record written;
  {
    NewestValueWriter<int> writer([&](const int& n) {
      if (n == 0) gate.pass();
      written.add(n);
      return Status::success();
    });
    writer.hand_over(0);
    ASSERT_TRUE(gate.wait_until_reached());
    // The write of 0 is held: handing over must not wait for it.
    for (int n = 1; n <= 100; ++n) writer.hand_over(n);
    EXPECT_TRUE(writer.writing());
    gate.open();
    writer.flush();
    EXPECT_EQ(written.numbers(), (std::vector<int>{0, 100}));
    for (int n = 101; n <= 120; ++n) writer.hand_over(n);
  }
  const std::vector<int> numbers = written.numbers();
  EXPECT_EQ(numbers.back(), 120);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "never back to an older value";
}

TEST(NewestValueWriter, WritesWhileAsManyJobsAsCoresAreHeld) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  HeldGate gate;
  Record reached;
  std::vector<std::unique_ptr<OneSlotJob<int>>> held;
  for (unsigned i = 0; i < cores; ++i) {
    held.push_back(std::make_unique<OneSlotJob<int>>(1));
    ASSERT_TRUE(held.back()->start([&, i](ProgressSpan) {
      reached.add(static_cast<int>(i));
      gate.pass();
      return 0;
    }));
  }
  for (unsigned i = 0; i < cores; ++i) EXPECT_TRUE(reached.wait_for(static_cast<int>(i))) << i;
  Record written;
  {
    NewestValueWriter<int> writer([&](const int& n) {
      written.add(n);
      return Status::success();
    });
    writer.hand_over(1);
    EXPECT_TRUE(written.wait_for(1)) << "the write waited for a held job";
  }
  gate.open();
  for (const auto& job : held) (void)job->finish();
}

// Tells its own freeing; a moved-from one tells nothing.
class Freed {
 public:
  Freed(Record& record, int n) : record_(&record), n_(n) {}
  Freed(Freed&& other) noexcept : record_(std::exchange(other.record_, nullptr)), n_(other.n_) {}
  Freed& operator=(Freed&&) = delete;
  ~Freed() {
    if (record_) record_->add(n_);
  }

 private:
  Record* record_;
  int n_;
};

TEST(Disposer, FreesInTheOrderDroppedOffTheOwnersThreadAndItsEndWaitsForAll) {
  HeldGate gate;
  Record freed;
  {
    Disposer disposer;
    disposer.run([&] { gate.pass(); });
    ASSERT_TRUE(gate.wait_until_reached());
    // Held behind the first task: dropping must not wait for it.
    for (int n = 1; n <= 3; ++n) disposer.drop(Freed(freed, n));
    disposer.run([] { throw std::bad_alloc(); });
    for (int n = 4; n <= 6; ++n) disposer.drop(Freed(freed, n));
    EXPECT_TRUE(freed.numbers().empty());
    gate.open();
  }
  EXPECT_EQ(freed.numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(freed.all_on_another_thread());
}

}  // namespace
}  // namespace morv
