// The stock's worker thread and the batches handed to it.
#include "stock/stock_worker.h"

#include <system_error>
#include <utility>

namespace cnc {

StockWorker::~StockWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_one();
  thread_.join();
}

std::string StockWorker::Prepare(const StockArea& area, const StockSettings& settings) {
  // What a pass before left unasked belongs to it, not to the fresh stock.
  std::vector<StockMoveEvents> before;
  Sync(before);
  std::string error = stock_.Prepare(area, settings, false);
  if (error.empty()) {
    Add(Call::kFill, ToolPoint{}, ToolPoint{});
    Hand();  // at once: the worker writes the cells while the run begins
  }
  return error;
}

void StockWorker::SetToolRadius(int32_t radiusSteps) {
  Add(Call::kTool, ToolPoint{radiusSteps, 0, 0}, ToolPoint{});
}

void StockWorker::MoveEnded(const StockMoveEnd& move) {
  filling_.ends.push_back(move);
  Add(Call::kMoveEnd, ToolPoint{}, ToolPoint{});
}

void StockWorker::Hand() {
  if (filling_.calls.empty()) return;
  fillingWork_ = 0;
  grouping_ = false;
  if (!started_) {
    started_ = true;
    spare_.reserve(kSpareBatches);
    try {
      thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      threaded_ = false;  // no thread to be had: the batches are cut here
    }
  }
  if (!threaded_) {
    std::vector<StockMoveEvents> met;
    Batch batch = std::exchange(filling_, Batch{});
    Apply(batch, met);
    met_.insert(met_.end(), met.begin(), met.end());
    return;
  }
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    if (queuedCalls_ >= kQueuedCalls) room_.wait(lock, [this] { return queuedCalls_ <= kQueuedCalls / 2; });
    queuedCalls_ += filling_.calls.size();
    queue_.push_back(std::exchange(filling_, Batch{}));
    if (!spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
    // Told once, here; the worker passes over the calls still queued until Sync has seen it end.
    if (failed_ != nullptr && !failureTold_) {
      failure = failed_;
      failureTold_ = true;
    }
  }
  work_.notify_one();
  if (filling_.calls.capacity() < static_cast<size_t>(kBatchWork)) filling_.calls.reserve(kBatchWork);
  if (failure) std::rethrow_exception(failure);
}

void StockWorker::Sync(std::vector<StockMoveEvents>& met) {
  Hand();
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return queue_.empty() && !busy_; });
    met.insert(met.end(), met_.begin(), met_.end());
    met_.clear();
    failure = std::exchange(failed_, nullptr);
    if (std::exchange(failureTold_, false)) failure = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

void StockWorker::Work() {
  std::vector<StockMoveEvents> met;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    // The owner goes away: what is left in the queue is of no use to anyone.
    if (ending_) return;
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // After a failure the calls are not made (they would cut a map that lacks the ones before)
    // until Sync has found the queue empty and taken it.
    const bool cut = failed_ == nullptr;
    lock.unlock();
    std::exception_ptr failure;
    if (cut) {
      try {
        Apply(batch, met);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    const size_t calls = batch.calls.size();
    batch.calls.clear();
    batch.ends.clear();
    batch.steps.clear();
    lock.lock();
    queuedCalls_ -= calls;
    try {
      met_.insert(met_.end(), met.begin(), met.end());
      if (spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
    } catch (...) {
      if (failure == nullptr) failure = std::current_exception();
    }
    met.clear();
    if (failure != nullptr && failed_ == nullptr) failed_ = failure;
    busy_ = false;
    // The run waits for half the queue, or (Sync) for all of it to be cut.
    if (queuedCalls_ <= kQueuedCalls / 2) room_.notify_all();
  }
}

void StockWorker::Apply(const Batch& batch, std::vector<StockMoveEvents>& met) {
  size_t end = 0;
  for (const Call& c : batch.calls) {
    switch (c.kind) {
      case Call::kRun:
        stock_.CutRun(c.from, c.to);
        break;
      case Call::kStep:
        stock_.CutStep(c.from, c.to);
        break;
      case Call::kTool:
        stock_.SetToolRadius(c.from.x);
        break;
      case Call::kMoveEnd:
        stock_.MoveEnded(batch.ends[end++]);
        break;
      case Call::kFill:
        stock_.FillMap();
        break;
      case Call::kSteps: {
        const int32_t unit = c.to.z;
        const uint8_t* codes = batch.steps.data() + c.to.y;
        const auto n = static_cast<size_t>(c.to.x);
        ToolPoint end = c.from;
        for (size_t k = 0; k < n; ++k) end = StepTo(end, codes[k], unit);
        stock_.CutSteps(c.from, end, codes, n, unit);
        break;
      }
    }
  }
  stock_.Sync(met);
}

}  // namespace cnc
