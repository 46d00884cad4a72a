// The stock's worker thread and the batches handed to it.
#include "stock/stock_worker.h"

#include <algorithm>
#include <array>
#include <cstdlib>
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
  return stock_.Prepare(area, settings);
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
    if (queuedCalls_ >= kQueuedCalls) {
      // The worker is behind: the run's thread helps it rather than wait (Help), or waits for room.
      auto room = [this] { return queuedCalls_ <= kQueuedCalls / 2; };
      if (Shareable()) Help(lock, room);
      room_.wait(lock, room);
    }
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
    auto done = [this] { return queue_.empty() && !busy_; };
    if (Shareable()) Help(lock, done);
    room_.wait(lock, done);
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
    if (helpWanted_ && Shareable() && stock_.Map().Height() >= kShareRows) {
      Share(lock, met);
      continue;
    }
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
    lock.lock();
    Recycle(batch);
    try {
      met_.insert(met_.end(), met.begin(), met.end());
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

void StockWorker::Recycle(Batch& batch) {
  queuedCalls_ -= batch.calls.size();
  batch.calls.clear();
  batch.ends.clear();
  batch.steps.clear();
  // Room for kSpareBatches was reserved with the thread: this allocates nothing.
  if (spare_.size() < kSpareBatches) spare_.push_back(std::move(batch));
}

void StockWorker::Share(std::unique_lock<std::mutex>& lock, std::vector<StockMoveEvents>& met) {
  shared_.swap(queue_);
  busy_ = true;
  std::exception_ptr failure;
  try {
    if (parts_ == nullptr) parts_ = std::make_unique<Parts>();
    const int32_t split = SplitRow();
    parts_->lower.ShareRowsOf(stock_, 0, split);
    parts_->upper.ShareRowsOf(stock_, split, stock_.Map().Height());
    parts_->lowerEvents.clear();
    parts_->upperEvents.clear();
    upperDone_ = false;
    upperFailed_ = nullptr;
    sharing_ = true;
    ++shares_;
  } catch (...) {
    failure = std::current_exception();  // the parts could not be made: the calls are not made
  }
  if (sharing_) {
    lock.unlock();
    room_.notify_all();
    try {
      for (const Batch& batch : shared_) Cut(parts_->lower, batch, &parts_->lowerEvents);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    work_.wait(lock, [this] { return upperDone_; });
    sharing_ = false;
    if (failure == nullptr) failure = upperFailed_;
    stock_.Rejoin(parts_->lower, parts_->upper);
    try {
      if (failure == nullptr) {
        size_t k = 0;
        for (const Batch& batch : shared_)
          for (const StockMoveEnd& end : batch.ends) {
            stock_.TellMove(end, parts_->lowerEvents[k] | parts_->upperEvents[k]);
            ++k;
          }
        stock_.Sync(met);
        met_.insert(met_.end(), met.begin(), met.end());
      }
    } catch (...) {
      if (failure == nullptr) failure = std::current_exception();
    }
    met.clear();
  }
  for (Batch& batch : shared_) Recycle(batch);
  shared_.clear();
  if (failure != nullptr && failed_ == nullptr) failed_ = failure;
  busy_ = false;
  room_.notify_all();
}

int32_t StockWorker::SplitRow() const {
  // Each call's work (a step or a run's step a unit) spread evenly over the rows its cut can
  // reach, in kSplitBins bands of rows; the split falls where the bands below hold half of it.
  constexpr int kSplitBins = 256;
  const StockGrid& g = stock_.Map().Grid();
  const double binSteps = static_cast<double>(g.height) * g.pitch / kSplitBins;
  const double radius = static_cast<double>(stock_.ToolRadius());
  std::array<double, kSplitBins + 1> change{};  // the work a bin holds, as changes from the bin before
  auto spread = [&](int64_t yLo, int64_t yHi, double work) {
    auto bin = [&](double y) { return static_cast<int>(std::clamp((y - g.y0) / binSteps, 0.0, kSplitBins - 1.0)); };
    const int b0 = bin(static_cast<double>(yLo) - radius), b1 = bin(static_cast<double>(yHi) + radius);
    change[b0] += work / (b1 - b0 + 1);
    change[b1 + 1] -= work / (b1 - b0 + 1);
  };
  double total = 0;
  for (const Batch& batch : shared_)
    for (const Call& c : batch.calls) {
      if (c.kind == Call::kRun) {
        const int64_t dx = int64_t{c.to.x} - c.from.x, dy = int64_t{c.to.y} - c.from.y;
        const auto work = static_cast<double>(std::max(std::abs(dx), std::abs(dy)) + 1);
        spread(std::min(c.from.y, c.to.y), std::max(c.from.y, c.to.y), work);
        total += work;
      } else if (c.kind == Call::kStep || c.kind == Call::kSteps) {
        // A group's steps are counted where it starts (it holds at most a batch's work of them).
        const double work = c.kind == Call::kStep ? 1.0 : static_cast<double>(c.to.x);
        spread(c.from.y, c.from.y, work);
        total += work;
      }
    }
  double perBin = 0, below = 0;
  int bin = 0;
  for (; bin < kSplitBins - 1; ++bin) {
    perBin += change[bin];
    below += perBin;
    if (below >= total / 2) break;
  }
  const auto row = static_cast<int64_t>(static_cast<double>(bin + 1) * g.height / kSplitBins);
  return static_cast<int32_t>(std::clamp<int64_t>(row, 1, int64_t{g.height} - 1));
}

template <typename Enough>
void StockWorker::Help(std::unique_lock<std::mutex>& lock, Enough enough) {
  helpWanted_ = true;
  room_.wait(lock, [&] { return sharing_ || enough(); });
  helpWanted_ = false;
  if (!sharing_) return;
  lock.unlock();
  std::exception_ptr failure;
  try {
    for (const Batch& batch : shared_) Cut(parts_->upper, batch, &parts_->upperEvents);
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  upperFailed_ = failure;
  upperDone_ = true;
  work_.notify_one();
}

void StockWorker::Apply(const Batch& batch, std::vector<StockMoveEvents>& met) {
  Cut(stock_, batch, nullptr);
  stock_.Sync(met);
}

void StockWorker::Cut(Stock& stock, const Batch& batch, std::vector<uint8_t>* moveEvents) {
  size_t end = 0;
  for (const Call& c : batch.calls) {
    switch (c.kind) {
      case Call::kRun:
        stock.CutRun(c.from, c.to);
        break;
      case Call::kStep:
        stock.CutStep(c.from, c.to);
        break;
      case Call::kTool:
        stock.SetToolRadius(c.from.x);
        break;
      case Call::kMoveEnd: {
        const StockMoveEnd& move = batch.ends[end++];
        if (moveEvents != nullptr) {
          moveEvents->push_back(stock.TakeEvents());
        } else {
          stock.MoveEnded(move);
        }
        break;
      }
      case Call::kSteps: {
        const int32_t unit = c.to.z;
        const uint8_t* codes = batch.steps.data() + c.to.y;
        const auto n = static_cast<size_t>(c.to.x);
        ToolPoint last = c.from;
        for (size_t k = 0; k < n; ++k) last = StepTo(last, codes[k], unit);
        stock.CutSteps(c.from, last, codes, n, unit);
        break;
      }
    }
  }
}

}  // namespace cnc
