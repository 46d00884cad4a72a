// libFuzzer target: any bytes as a program file, loaded and run headless as DRAW runs it in RUN
// mode on the real image canvas (small, so that every input is cheap to draw), with a step budget so that a valid but endless-looking program still ends. A crash, a
// sanitizer report, a hang (libFuzzer's -timeout), stored lines that differ from a plain reading of
// the file, a NaN or infinity in the geometry while the machine moves, a run that goes on stepping
// long after its budget is spent, or a window left unusable after the run is a finding: the target
// aborts with what it saw.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "interpreter/program_open.h"
#include "interpreter/run.h"
#include "program/line_source.h"
#include "render/image_canvas.h"

namespace {

// The budget of every run. Large enough for moves across the 16-bit wrap and for whole pockets,
// small enough that the sanitized target runs dozens of inputs a second.
constexpr uint64_t kMaxSteps = 20000;
// Steps a run may still take once the budget is spent: each move under way ends with its
// flushing step, and a pocket or outline may start a few more moves that take no step but that
// one. Far beyond that, something ignores the budget (an arc stepping on to its end, say).
constexpr uint64_t kStepsAfterBudget = 1000;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "program_fuzz finding: %s\n", what);
  std::abort();
}

bool Finite(float v) {
  return std::isfinite(v);
}

// The geometry every move is computed from. A NaN here is hidden later by Round (NaN gives 0), so
// it is looked for at every step, not only after the run.
void CheckGeometry(const cnc::SimState& s) {
  if (!Finite(s.TargetX) || !Finite(s.TargetY)) Finding("target not finite");
  if (!Finite(s.ArcCenterDX) || !Finite(s.ArcCenterDY)) Finding("arc centre offset not finite");
  if (!Finite(s.ArcAngle) || !Finite(s.ArcEndAngle)) Finding("arc angle not finite");
  if (!(s.ViewScale > 0) || !Finite(s.ViewScale)) Finding("view scale not positive and finite");
  for (const cnc::BlockSlot* b : {&s.PrevBlock, &s.CurBlock, &s.NextBlock}) {
    if (!Finite(b->X) || !Finite(b->Y) || !Finite(b->Angle)) Finding("block slot not finite");
  }
}

// The drawing area of every run: small, yet every line still goes through the real rasterizer
// with its clipping of far coordinates, wide pens and pen modes.
constexpr int kCanvasWidth = 64, kCanvasHeight = 48;

// Draws on the real image; at every line drawn (every step on the drawing, and the preview's
// lines) it looks at the run's geometry and at how far the run has gone past its step budget.
class CheckingCanvas : public cnc::ImageCanvas {
 public:
  using ImageCanvas::ImageCanvas;
  const cnc::SimState* state = nullptr;

  void LineTo(int x, int y) override {
    ImageCanvas::LineTo(x, y);
    if (state == nullptr) return;
    CheckGeometry(*state);
    if (state->StepCount > kMaxSteps + kStepsAfterBudget) Finding("the run ignores its step budget");
  }
};

std::string ScratchProgram() {
  static const std::string path = [] {
    // Memory-backed when the machine has it: every input is written and its log rewritten.
    char shm[] = "/dev/shm/cncsim-fuzz-XXXXXX";
    char tmp[] = "/tmp/cncsim-fuzz-XXXXXX";
    const char* dir = mkdtemp(shm);
    if (dir == nullptr) dir = mkdtemp(tmp);
    return std::string(dir != nullptr ? dir : "/tmp") + "/fuzz.cnc";
  }();
  return path;
}

// What the window would have set: the first byte of the input picks the compensation selector
// (byte % 3: "Links", "keine", "Rechts"), the tool radius text (byte % 101 tenths) and the dialect
// asked for (byte / 11 % 3: native, auto, ISO), so all three get explored with the program.
// tests/interpreter/fuzz_regression_test.cpp applies the same rule.
void SetControls(cnc::BasicControls& controls, cnc::SimState& s, const uint8_t* data, size_t size) {
  if (size == 0) return;
  controls.comboIndex = data[0] % 3;
  controls.drEdit = std::to_string(data[0] % 101);
  constexpr cnc::DialectRequest kAsked[] = {cnc::DialectRequest::Native, cnc::DialectRequest::Auto,
                                            cnc::DialectRequest::Iso};
  s.DialectAsked = kAsked[data[0] / 11 % 3];
}

// A first byte of 128 or more (a line the decoder passes over) asks for DRAW a second time, in
// STEP mode, on what the first run left: the units, the tool an M06 set, the first cut.
bool DrawTwice(const uint8_t* data, size_t size) {
  return size > 0 && data[0] >= 128;
}

// The native loader's result against the plainest reading of the file: lines end at CR (a LF right
// after it belongs to the end), or at LF in a file without any CR, Ctrl-Z ends the text, a comment runs from ";" to the line end, a line
// that is empty then is skipped, and the others lose their blanks, turn "," into "." and a-z into
// A-Z. Each stored line keeps its 1-based line number in the file.
void CheckLoadedLines(const cnc::SimState& s, const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const bool lfEnds = text.find('\r') == std::string::npos && text.find('\n') != std::string::npos;
  const char lineEnd = lfEnds ? '\n' : '\r';
  text = text.substr(0, text.find('\x1a'));
  size_t stored = 0;
  uint32_t fileLine = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    ++fileLine;
    size_t end = text.find(lineEnd, begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (!lfEnds && begin < text.size() && text[begin] == '\n') ++begin;
    line = line.substr(0, line.find(';'));
    if (line.empty()) continue;
    std::string want;
    for (char c : line) {
      if (c == ' ') continue;
      want.push_back(c == ',' ? '.' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    }
    if (stored >= s.ProgramLines.size()) Finding("the loader dropped a line");
    if (s.ProgramLines.Line(stored) != want) Finding("the loader stored a line wrongly");
    if (s.ProgramLines.FileLine(stored) != fileLine) Finding("the loader numbered a line wrongly");
    ++stored;
  }
  if (stored != s.ProgramLines.size()) Finding("the loader stored a line too many");
}

// An ISO program's blocks are operations made from its lines, several from one line or none from
// a comment: each names a line of the file, in the file's order.
void CheckIsoLines(const cnc::SimState& s, const uint8_t* data, size_t size) {
  uint32_t fileLines = 1;  // a bound: every CR and every LF may end a line
  for (size_t i = 0; i < size; ++i) fileLines += data[i] == '\r' || data[i] == '\n';
  uint32_t before = 0;
  for (size_t i = 0; i < s.ProgramLines.size(); ++i) {
    const uint32_t line = s.ProgramLines.FileLine(i);
    if (line == 0 || line > fileLines) Finding("an ISO block names a line the file does not have");
    if (line < before) Finding("the ISO blocks are out of the file's order");
    before = line;
  }
}

void CheckAfterRun(const cnc::SimState& s, const cnc::BasicControls& controls) {
  CheckGeometry(s);
  if (!controls.lineButtonEnabled) Finding("DRAW left disabled");
  if (controls.fileCaption != "File") Finding("the File button left as NextPos");
  if (s.StopRequested) Finding("StopRequested left set");
  if (s.LogFd >= 0) Finding("the log left open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchProgram();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CheckingCanvas canvas(kCanvasWidth, kCanvasHeight);
  cnc::BasicControls controls;
  cnc::SimState s(canvas, controls);
  SetControls(controls, s, data, size);
  canvas.state = &s;
  s.RunMode = true;
  s.MaxSteps = kMaxSteps;
  cnc::OpenProgram(s, path);
  if (s.ProgramLines.LinesDialect() == cnc::Dialect::Iso) {
    CheckIsoLines(s, data, size);
  } else {
    CheckLoadedLines(s, data, size);
  }
  cnc::LineButtonClick(s);
  CheckAfterRun(s, controls);
  if (DrawTwice(data, size)) {
    s.RunMode = false;  // no user: every pause goes on at once
    cnc::LineButtonClick(s);
    CheckAfterRun(s, controls);
  }
  // The finished picture, as cncsim-run saves it: painting ends and the image must be whole.
  const QImage& image = canvas.Image();
  if (image.width() != kCanvasWidth || image.height() != kCanvasHeight) Finding("the image lost its size");
  return 0;
}
