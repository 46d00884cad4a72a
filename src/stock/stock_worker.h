// A stock cut on a thread of its own: the run hands its calls (runs, steps, tool changes, the ends
// of moves) to StockWorker, which gathers them into large batches and passes each batch to one
// worker thread through a short queue; the worker makes the calls on the Stock in the order they
// were made, so the map comes out exactly as if the run had cut it itself. The run's thread goes
// on with the next moves meanwhile: the cutting costs its time only while the queue is full.
//
// Everything that reads the stock (the map, what changed, the error of Prepare) does so after Sync,
// when the worker has made every call handed to it and waits for more; the run's thread makes the
// next call, the worker is idle until then. The thread is started with the first batch and ended
// by the destructor, which waits for it.
//
// A run that would wait for the worker (a Sync, or a hand-over that finds the queue full) while
// several batches are queued helps it instead. When the worker is done with the batch it is
// cutting, both make the calls queued, each on its own part of the map's rows
// (Stock::ShareRowsOf), split where each part holds about half of their cutting; then the stock
// takes back what the parts leave. The map and the events are those of one thread; the run ends
// sooner wherever the stock's cutting is the slower of the two.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "state/stock_sink.h"
#include "stock/stock.h"

namespace cnc {

class StockWorker final : public StockSink {
 public:
  // A batch is handed over when its work reaches kBatchWork: a step, a tool change or a move's end
  // counts one, a straight run one more for every kRunStepsPerWork steps of its length (a long
  // run lowers many cells, and the worker should have it early). The queue holds up to
  // kQueuedCalls calls (28 bytes each), however much cutting they ask for: a program's phases
  // alternate between many cheap calls the run makes quickly (the steps of an arc) and long runs
  // it takes its time to step, and the worker catches up in the latter with the former. A run that
  // finds the queue full waits until the worker has cut half of it (woken once for many batches:
  // on a busy machine every wake may wait for a processor).
  static constexpr int64_t kBatchWork = 4096;
  static constexpr int64_t kRunStepsPerWork = 8;
  static constexpr size_t kQueuedCalls = size_t{1} << 17;
  static constexpr size_t kSpareBatches = 16;  // emptied batches kept for reuse
  // The run's thread helps when at least this many batches are queued, on a map of at least
  // kShareRows rows.
  static constexpr size_t kShareBatches = 2;
  static constexpr int32_t kShareRows = 16;

  explicit StockWorker(Stock& stock) : stock_(stock), divisible_(typeid(stock) == typeid(Stock)) {}
  ~StockWorker() override;
  StockWorker(const StockWorker&) = delete;
  StockWorker& operator=(const StockWorker&) = delete;

  // Waits for the calls before, then makes the stock on the caller's thread: its error is known
  // at once. A fresh map needs no writing (Stock::Prepare).
  std::string Prepare(const StockArea& area, const StockSettings& settings) override;
  void SetToolRadius(int32_t radiusSteps) override;
  void CutRun(ToolPoint from, ToolPoint to) override {
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const int64_t length = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    Add(Call::kRun, from, to, 1 + length / kRunStepsPerWork);
  }
  // Steps that follow each other (each from where the one before ended, Z by one unit of the
  // group) go over as one call and a byte a step: an arc or a Z move makes millions of them.
  void CutStep(ToolPoint from, ToolPoint to) override {
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y, dz = int64_t{to.z} - from.z;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1 || dz < -kMostZUnit || dz > kMostZUnit) {
      Add(Call::kStep, from, to);
      return;
    }
    JoinSteps(from, static_cast<int32_t>(dz < 0 ? -dz : dz));
    const int32_t zSign = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    filling_.steps.push_back(StepCode(static_cast<int>(dx), static_cast<int>(dy), zSign));
    ++filling_.calls.back().to.x;
    groupEnd_ = to;
    if (++fillingWork_ >= kBatchWork) Hand();
  }
  // The same for many steps at once: their bytes go over as they are.
  void CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) override {
    if (n == 0) return;
    JoinSteps(from, zUnit);
    filling_.steps.insert(filling_.steps.end(), codes, codes + n);
    filling_.calls.back().to.x += static_cast<int32_t>(n);
    groupEnd_ = to;
    fillingWork_ += static_cast<int64_t>(n);
    if (fillingWork_ >= kBatchWork) Hand();
  }
  void MoveEnded(const StockMoveEnd& move) override;
  // Hands the batch being gathered to the worker and waits until it has made every call; then the
  // stock may be read. A std::bad_alloc the worker met is thrown here (the calls after it were
  // not made).
  void Sync(std::vector<StockMoveEvents>& met) override;

  // Whether the calls are cut on a thread of their own (false when no thread could be started:
  // then each batch is cut on the caller's thread as it is handed over).
  bool Threaded() const { return threaded_; }
  // How many times the run's thread has cut a part of the calls queued (read after a Sync).
  size_t Shares() const { return shares_; }

 private:
  struct Call {
    enum Kind : uint8_t { kRun, kStep, kTool, kMoveEnd, kSteps };
    Kind kind;
    // kTool: the radius in from.x. kSteps: the first step's start in from; to.x steps, their codes
    // from to.y in the batch's steps, to.z the Z unit.
    ToolPoint from, to;
  };
  struct Batch {
    std::vector<Call> calls;
    std::vector<StockMoveEnd> ends;  // one for each kMoveEnd call, in order
    std::vector<uint8_t> steps;      // kSteps: a step a byte, X + 1 | (Y + 1) << 2 | (Z sign + 1) << 4
  };
  static constexpr int64_t kMostZUnit = int64_t{1} << 30;

  void Add(Call::Kind kind, ToolPoint from, ToolPoint to, int64_t work = 1) {
    grouping_ = false;
    filling_.calls.push_back(Call{kind, from, to});
    fillingWork_ += work;
    if (fillingWork_ >= kBatchWork) Hand();
  }
  void Hand();  // the batch being gathered to the worker (waits while the queue is full)
  void Work();  // the worker thread
  // Makes a batch's calls on the stock; the ends of moves that met something to `met`.
  void Apply(const Batch& batch, std::vector<StockMoveEvents>& met);
  // The same on `stock`, the events at each move's end (TakeEvents) to moveEvents when given.
  static void Cut(Stock& stock, const Batch& batch, std::vector<uint8_t>* moveEvents);
  // The worker, woken with the run's thread waiting to help: cuts the lower part of the queued
  // calls' rows, the run's thread the upper one, then gives the stock what both leave.
  void Share(std::unique_lock<std::mutex>& lock, std::vector<StockMoveEvents>& met);
  // Where the shared calls are split: the first row of the upper part, which leaves about half of
  // their cutting below it.
  int32_t SplitRow() const;
  // The run's thread, in Sync or finding the queue full: cuts its part of the calls shared when
  // the worker, done with its batch, shares them; returns without when `enough` holds first.
  template <typename Enough>
  void Help(std::unique_lock<std::mutex>& lock, Enough enough);
  // Whether the calls queued are worth sharing (the lock held).
  bool Shareable() const {
    return divisible_ && threaded_ && queue_.size() >= kShareBatches && failed_ == nullptr;
  }
  // A batch cut (or passed over): its calls counted out of the queue, its memory kept for the next
  // (the lock held).
  void Recycle(Batch& batch);

  Stock& stock_;
  // A stock of a kind of its own (one that cuts differently) is never shared: its parts would be
  // plain stocks.
  const bool divisible_;
  // Steps from `from`, Z moving `unit` steps (0: none of them moves Z) go on with the group under
  // way when they start where it ended with the same Z unit, else start a group of their own.
  void JoinSteps(ToolPoint from, int32_t unit) {
    if (!grouping_ || from.x != groupEnd_.x || from.y != groupEnd_.y || from.z != groupEnd_.z ||
        (unit != 0 && groupUnit_ != 0 && unit != groupUnit_))
      StartSteps(from);
    if (unit != 0 && groupUnit_ == 0) {
      groupUnit_ = unit;
      filling_.calls.back().to.z = unit;
    }
  }
  void StartSteps(ToolPoint from) {
    filling_.calls.push_back(Call{Call::kSteps, from, ToolPoint{0, static_cast<int32_t>(filling_.steps.size()), 0}});
    grouping_ = true;
    groupUnit_ = 0;
  }

  Batch filling_;  // the run's thread only
  int64_t fillingWork_ = 0;
  bool grouping_ = false;  // the last call of filling_ is a kSteps group ending at groupEnd_
  ToolPoint groupEnd_;
  int32_t groupUnit_ = 0;  // its Z unit, 0 while none of its steps changed Z

  std::mutex mutex_;
  std::condition_variable work_;  // the worker waits for a batch or the end
  std::condition_variable room_;  // the run waits for room in the queue, or for the worker to finish
  std::deque<Batch> queue_;
  std::vector<Batch> spare_;                // emptied batches, their memory kept for the next
  size_t queuedCalls_ = 0;                  // in the queue and in the batch being cut
  std::vector<StockMoveEvents> met_;        // found by the worker, not yet taken by Sync
  std::exception_ptr failed_;               // what stopped the worker's cutting
  bool failureTold_ = false;                // thrown by Hand already: Sync only clears it
  bool busy_ = false;                       // the worker is cutting a batch it took
  bool ending_ = false;                     // the destructor: the worker leaves
  bool started_ = false;
  bool threaded_ = true;
  // Sharing: the run's thread waits to help; the calls shared (taken from the queue) and the two
  // parts of the stock, each with its events at the ends of moves; the run's thread is done with
  // its part.
  bool helpWanted_ = false;
  bool sharing_ = false;
  bool upperDone_ = false;
  std::exception_ptr upperFailed_;
  std::deque<Batch> shared_;
  struct Parts {
    Stock lower, upper;
    std::vector<uint8_t> lowerEvents, upperEvents;
  };
  std::unique_ptr<Parts> parts_;  // made at the first sharing
  size_t shares_ = 0;
  std::thread thread_;
};

}  // namespace cnc
