// The window's run: DRAW from a RunSetup, the Controls a running DRAW calls, the frame and repaint
// throttles, the pace wait, the running line and the reload after a run.
#include "app/run_session.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <clocale>
#include <limits>

#include "app/program_listing.h"
#include "interpreter/program_open.h"
#include "interpreter/run.h"
#include "interpreter/work_offset.h"
#include "motion/stock_feed.h"
#include "numeric/real.h"
#include "program/line_source.h"
#include "state/run_log.h"
#include "view/view_transform.h"

namespace cnc {

namespace {

constexpr qint64 kFrameMillis = 16;     // about 60 repaints a second at most
constexpr int kCallsPerClockLook = 16;  // ProcessMessages calls between two looks at the clock
constexpr uint64_t kNothingPainted = std::numeric_limits<uint64_t>::max();
constexpr int kFollowMillis = 250;       // the running line is shown four times a second during RUN
constexpr int64_t kPaceSliceMillis = 8;  // the window answers input between slices of a wait

// The stored (normalised) line with this file line number, found by halving: file line numbers
// grow with the index.
std::string StoredLineText(const ProgramText& lines, uint32_t fileLine) {
  size_t lo = 0, hi = lines.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (lines.FileLine(mid) < fileLine) lo = mid + 1;
    else hi = mid;
  }
  if (lo < lines.size() && lines.FileLine(lo) == fileLine) return std::string(lines.Line(lo));
  return {};
}

}  // namespace

TRunSession::TRunSession(RunWindow& window) : window_(window), canvas_(880, 496), s_(canvas_, *this) {
  // Before the first run the pointer display counts pixels: scale 1, one step per unit.
  s_.ViewScale = 1.0f;
  s_.StepsPerUnit = 1;
  s_.LineIndex = 0;
  s_.StopRequested = false;
  s_.RunMode = false;
  s_.NextStepRequested = false;
  // The position display uses the user's decimal separator; the toolkit has set the C locale
  // from the environment by now.
  s_.DecimalSeparator = std::localeconv()->decimal_point[0];
  s_.Moves = &moves_;

  followTimer_.setInterval(kFollowMillis);
  connect(&followTimer_, &QTimer::timeout, this, [this] {
    if (followRun_) ShowRunningLine();
  });
}

TRunSession::~TRunSession() = default;

// ---- Outside a run ----

void TRunSession::Load(const std::string& path, DialectRequest dialect) {
  // The dialect asked for, or the auto rule's choice from the file, and its reason come back in
  // s_.Load; an ISO program's lines passed over and notes too.
  s_.DialectAsked = dialect;
  OpenProgram(s_, path);
  dialect_ = {};
  if (s_.LoadError.empty()) dialect_ = {s_.Load.dialect, s_.Load.dialectReason, s_.Load.dialectLine};
  // The program in memory (after a failed load: the one before) is run in its own dialect.
  s_.ProgramDialect = s_.ProgramLines.LinesDialect();
  positionPending_ = false;  // a position of the program before is not shown any more
  moves_.Clear();            // nor are its moves
  radii_.Clear();
}

void TRunSession::ClearPicture(int width, int height) {
  canvas_.Resize(std::max(1, width), std::max(1, height));
  pictureDrawn_ = false;
}

WorkOffset TRunSession::AutoOffset(const RunSetup& setup) {
  return FindAutoOffset(s_, setup).offset;
}

// ---- The run ----

RunEnd TRunSession::Run(const RunSetup& setup) {
  ApplyRunSetup(setup, s_);
  flags_.running = true;
  flags_.stopClicked = false;
  pictureDrawn_ = true;
  repaintedSteps_ = kNothingPainted;
  sinceRepaint_.invalidate();
  sinceInput_.invalidate();
  programStop_ = false;
  moves_.Restart();
  radii_.Clear();
  runningLine_ = 0;
  shownLine_ = -1;
  followTimer_.start();
  pacer_.Start();
  emit Started();

  cnc::LineButtonClick(s_);

  followTimer_.stop();
  flags_.running = false;
  flags_.waiting = false;
  ShowPendingPosition();
  RepaintDrawing(Repaint::kAlways);
  const RunEnd end = ClassifyRunEnd(s_, flags_.stopClicked);
  emit Ended(end);
  if (flags_.closing) {
    QMetaObject::invokeMethod(this, &TRunSession::CloseDue, Qt::QueuedConnection);
  } else if (reloadPending_) {
    QTimer::singleShot(0, this, &TRunSession::ReloadDue);
  }
  return end;
}

// ---- What the user does ----

void TRunSession::Stop() {
  s_.StopRequested = true;
  if (flags_.running) flags_.stopClicked = true;
}

void TRunSession::NextPos() {
  s_.NextStepRequested = true;
}

void TRunSession::SetRunMode(bool run) {
  s_.RunMode = run;
}

void TRunSession::SetPace(double factor) {
  pacer_.SetFactor(factor);
  pacer_.Rebase();
}

// The run is inside the DRAW click: it is ended first (its pause returns, its loops see the STOP),
// and the window closes once the run has returned.
bool TRunSession::CloseRequested() {
  if (!flags_.running) return true;
  flags_.closing = true;
  FlushLog(s_);
  s_.StopRequested = true;
  flags_.stopClicked = true;
  return false;
}

bool TRunSession::ReloadNow() {
  reloadPending_ = flags_.running;
  return !flags_.running;
}

// ---- The readout ----

void TRunSession::PointerMoved(int x, int y) {
  pointerCall_ = true;  // what the run's pointer display writes is the pointer's position
  cnc::PaintBox1MouseMove(s_, x, y);
  pointerCall_ = false;
}

void TRunSession::SetStaticText1(const std::string& text) {
  ShowReadout(text, pointerCall_ ? TReadout::Source::kPointer : TReadout::Source::kMachine);
}

void TRunSession::PositionChanged() {
  // Written when it is shown: of the readings of a frame only the last is.
  readingPending_ = true;
  pendingSource_ = pointerCall_ ? TReadout::Source::kPointer : TReadout::Source::kMachine;
  pendingLine_ = 0;
  positionPending_ = true;
  if (!Drawing()) ShowPendingPosition();
}

void TRunSession::ShowReadout(const std::string& text, TReadout::Source source, uint32_t fileLine) {
  readingPending_ = false;
  pendingPosition_ = text;
  pendingSource_ = source;
  pendingLine_ = fileLine;
  positionPending_ = true;
  if (!Drawing()) ShowPendingPosition();
}

void TRunSession::ShowPendingPosition() {
  if (!positionPending_) return;
  positionPending_ = false;
  if (readingPending_) pendingPosition_ = PositionReadingText(s_.ShownReading);
  readingPending_ = false;
  window_.ShowPosition(QString::fromStdString(pendingPosition_), pendingSource_, UnitName(), pendingLine_);
}

std::string TRunSession::PositionText(uint16_t x, uint16_t y, int16_t z) const {
  const Ext divisor = s_.StepsPerUnit != 0 ? static_cast<Ext>(s_.StepsPerUnit) : 1.0L;
  // A machine whose Z counts steps shows Z in millimetres, as the run's own display does.
  PositionReading r;
  r.xs = Store(static_cast<Ext>(x) / divisor);
  r.ys = Store(static_cast<Ext>(y) / divisor);
  r.z = z;
  r.zMm = static_cast<Ext>(z) / kStepsPerMillimetre;
  r.zInMm = s_.ZInSteps;
  r.separator = s_.DecimalSeparator;
  return PositionReadingText(r);
}

QString TRunSession::UnitName() const {
  if (s_.StepsPerUnit == kStepsPerMillimetre) return "mm";
  if (s_.StepsPerUnit == kStepsPerInch) return "inch";
  return {};
}

// A fast run may end between two looks of the timer, a STOP between a block's start and its
// move: the pane shows the line the run ended on. At the program end that is the end block
// (M02, M30); after a STOP the line of the last move made, whose end the readout shows.
uint32_t TRunSession::EndLine(RunEnd end) const {
  int32_t line = runningLine_;
  if (end != RunEnd::kProgramEnd && !moves_.empty())
    line = static_cast<int32_t>(moves_.Move(moves_.size() - 1).fileLine);
  return line > 0 ? static_cast<uint32_t>(line) : 0;
}

// ---- Controls ----

// Once a frame: the input that came meanwhile (STOP among it) is handled, the position display
// and the drawing are brought up to date. Between frames the call costs a look at the clock.
void TRunSession::ProcessMessages() {
  PaceRun();
  // The run asks at least once per unit of travel (a hundred steps), so looking at the clock on
  // every 16th call still sees each frame's end well within the frame.
  if (!flags_.waiting && sinceInput_.isValid()) {
    if (++callsSinceClock_ < kCallsPerClockLook) return;
    callsSinceClock_ = 0;
    if (sinceInput_.elapsed() < kFrameMillis) return;
  }
  callsSinceClock_ = 0;
  sinceInput_.start();
  ServeInput(Repaint::kThrottled, QEventLoop::AllEvents);
  // The pause leaves when it sees one of these right after this call: the run moves on. The
  // program's stop holds in RUN too, until the mode is switched.
  const bool goOn = programStop_ ? s_.RunMode != stopRunMode_ : s_.RunMode;
  if (flags_.waiting && (goOn || s_.NextStepRequested || s_.StopRequested)) {
    programStop_ = false;
    flags_.waiting = false;
    window_.ShowRunText(kRunningText);
  }
}

bool TRunSession::WaitForInput() {
  if (flags_.closing) return false;
  // While the run waits the user may read the log and the position: both are up to date.
  FlushLog(s_);
  if (!flags_.waiting) {
    programStop_ = ProgramStop();
    stopRunMode_ = s_.RunMode;
  }
  flags_.waiting = true;
  pausedSincePace_ = true;  // the time the user takes is not the machine's
  ShowRunningLine();
  window_.ShowRunText(PauseText());
  SyncStock(s_);  // the views show the stock as the pause leaves it
  emit Paused();
  // Show the whole move before waiting: the repaint is handled by the wait, which then returns
  // at once; the pause asks again and the next wait sleeps until the user acts.
  ServeInput(Repaint::kBeforeWait, QEventLoop::WaitForMoreEvents);
  return !flags_.closing;
}

// During a run it is the program's tool change that writes the field: shown as the program's.
void TRunSession::SetDrEditText(const std::string& text) {
  if (!flags_.running) {
    window_.SetDrEditText(text);
    return;
  }
  const double perUnit = s_.StepsPerUnit > 0 ? s_.StepsPerUnit : 1;
  window_.ProgramSetsRadius(text, static_cast<uint32_t>(std::max(runningLine_, 0)), s_.ToolRadius / perUnit,
                            UnitName());
}

void TRunSession::BlockStarted(int32_t fileLine) {
  // A store per block: the pane reads it at its own pace. The end text past the last line has
  // no line of its own, so the last real line stays.
  if (fileLine > 0) runningLine_ = fileLine;
  radii_.Note(moves_.size(), s_.ToolRadius);  // the band a click on the cut finds
}

// ---- Serving the window during a run ----

void TRunSession::ServeInput(Repaint when, QEventLoop::ProcessEventsFlags events) {
  // The views may read the stock while the window's events are handled: it is cut up to here.
  SyncStock(s_);
  ShowPendingPosition();
  RepaintDrawing(when);
  QCoreApplication::processEvents(events);
}

// Only the part drawn since the last repaint goes to the screen.
void TRunSession::RepaintDrawing(Repaint when) {
  if (when == Repaint::kThrottled && sinceRepaint_.isValid() && sinceRepaint_.elapsed() < kFrameMillis)
    return;
  if (when != Repaint::kAlways && s_.StepCount == repaintedSteps_) return;
  repaintedSteps_ = s_.StepCount;
  sinceRepaint_.start();
  const QRect drawn = canvas_.TakeDirtyRect();
  if (when == Repaint::kAlways) {
    window_.ShowDrawn(QRect());
  } else if (!drawn.isEmpty()) {
    window_.ShowDrawn(drawn);
  }
}

void TRunSession::ShowRunningLine() {
  // In a pause the move just made names the block (a move deferred under compensation belongs to
  // the block before the one the run has started).
  const int32_t line = flags_.waiting && !programStop_ ? static_cast<int32_t>(moves_.Block()) : runningLine_;
  if (line == shownLine_ || line <= 0) return;
  shownLine_ = line;
  window_.ShowRunLine(static_cast<uint32_t>(line));
}

bool TRunSession::ProgramStop() const {
  // The stop's block is marked done before the run waits.
  const BlockCode code = static_cast<BlockCode>(s_.CurBlock.Code & ~kDoneFlag);
  return s_.ProgramDialect == Dialect::Iso && IsLetter(code, 'M') && CodeNumber(code) <= 1;
}

QString TRunSession::PauseText() const {
  if (programStop_) {
    const uint32_t line = static_cast<uint32_t>(std::max(runningLine_, 0));
    const bool optional = CodeNumber(s_.CurBlock.Code) == 1;
    return QString("Line %1: the program stops here (%2) — NextPos or %3 goes on, STOP ends the run.")
        .arg(line)
        .arg(optional ? "M1, optional stop" : "M0")
        .arg(s_.RunMode ? "STEP/RUN" : "RUN");
  }
  const char* const waiting = "waiting: NextPos for the next move, RUN to run on, STOP to end the run.";
  const uint32_t line = moves_.Block();
  if (line == 0) return QString("End of the program — ") + waiting;
  const std::string text = StoredLineText(s_.ProgramLines, line);
  return QString("Line %1: %2 — %3")
      .arg(line)
      .arg(QString::fromLatin1(text.data(), qsizetype(text.size())))
      .arg(waiting);
}

void TRunSession::PaceRun() {
  if (!flags_.running) return;
  pacer_.Account(s_);
  if (pausedSincePace_) {
    pausedSincePace_ = false;
    pacer_.Rebase();  // the time the user took is not the machine's
    return;
  }
  int64_t ahead = pacer_.MillisAhead();
  if (ahead < -TPacer::kMaxLagMillis) pacer_.Rebase();
  while (ahead > 0 && !s_.StopRequested && !flags_.closing) {
    ServeInput(Repaint::kThrottled, QEventLoop::AllEvents);  // the drawing and the readout follow the machine
    QThread::msleep(static_cast<unsigned long>(std::min(ahead, kPaceSliceMillis)));
    ahead = pacer_.MillisAhead();
  }
}

}  // namespace cnc
