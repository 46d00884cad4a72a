// The quiet-step fast path against the full path, on every fixture program and the demo: a run
// on the raster canvas (which stands idle after a line, so runs of quiet steps are taken: in
// closed form without a step sink, one by one with one) must give the same picture, log, step
// count and step stream as the same run on a canvas that forgets its idle mark after every line,
// where every step goes through ApplyStep and draws its line. The ISO programs too, whose Z counts
// steps: their plunges and retracts take quiet runs in Z.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interpreter/program_open.h"
#include "interpreter/run.h"
#include "interpreter/run_setup.h"
#include "program/line_source.h"
#include "raster/pixel_canvas.h"
#include "state/run_fault.h"
#include "support/run_harness.h"
#include "support/test_paths.h"

namespace cnc {
namespace {

namespace fs = std::filesystem;

// The raster canvas that is never idle: no line may be left out, no disc taken as painted.
class ForgetfulCanvas : public PixelCanvas {
 public:
  using PixelCanvas::PixelCanvas;
  void LineTo(int x, int y) override {
    PixelCanvas::LineTo(x, y);
    ClearIdle();
  }
};

class MaskRecorder : public StepSink {
 public:
  void OutputStep(StepMask mask) override { masks.push_back(mask); }
  std::vector<StepMask> masks;
};

// The position display's texts in the order shown, each change once.
class DisplayRecorder : public BasicControls {
 public:
  void SetStaticText1(const std::string& text) override {
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    BasicControls::SetStaticText1(text);
  }
  std::vector<std::string> shown;
};

struct Outcome {
  std::vector<uint32_t> pixels;
  std::vector<std::string> shown;  // the position display's texts
  std::vector<std::string> log;  // without the title, which names the scratch copy
  uint64_t steps = 0;
  std::vector<StepMask> masks;
  std::string fault;
};

// watchFrom > 0: the recorder is attached only inside that call of ProcessMessages (the position
// display's, mostly in the middle of a move), so the masks the closed form queued before are
// output after it.
Outcome RunProgram(PixelCanvas& canvas, const std::string& program, const RunSetup& setup, bool watch,
                   int watchFrom = 0) {
  DisplayRecorder controls;
  SimState s(canvas, controls);
  MaskRecorder recorder;
  if (watch && watchFrom == 0) s.StepOutput = &recorder;
  if (watch && watchFrom > 0) {
    controls.onProcessMessages = [&] {
      if (controls.processCount == watchFrom) s.StepOutput = &recorder;
    };
  }
  ApplyRunSetup(setup, s, &controls);
  const std::string copy = (fs::path(test::ScratchDir()) / fs::path(program).filename()).string();
  test::WriteFile(copy, test::ReadFile(program));
  s.DialectAsked = fs::path(program).extension() == ".cnc" ? DialectRequest::Native : DialectRequest::Iso;
  OpenProgram(s, copy);
  LineButtonClick(s);
  Outcome out;
  const PixelRows rows = canvas.Rows();
  out.pixels.assign(rows.bits, rows.bits + rows.stride * rows.height);
  out.log = test::SplitLines(test::ReadFile(s.LogFileName));
  if (!out.log.empty()) out.log.erase(out.log.begin());
  out.steps = s.StepCount;
  out.shown = std::move(controls.shown);
  out.masks = std::move(recorder.masks);
  out.fault = FaultMessage(s);
  return out;
}

std::vector<std::string> Programs() {
  std::vector<std::string> programs = {test::SourceDir() + "/examples/demo.cnc"};
  const auto isProgram = [](const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".cnc" || ext == ".ngc" || ext == ".nc" || ext == ".tap" || ext == ".gcode";
  };
  std::vector<fs::path> folders = {fs::path(test::SourceDir()) / "examples" / "iso"};
  for (const auto& folder : fs::directory_iterator(test::ProgramsDir()))
    if (folder.is_directory()) folders.push_back(folder.path());
  for (const fs::path& folder : folders) {
    for (const auto& entry : fs::directory_iterator(folder))
      if (isProgram(entry.path())) programs.push_back(entry.path().string());
  }
  return programs;
}

TEST(FastPathPrograms, EveryProgramDrawsAndStepsAsOnACanvasThatIsNeverIdle) {
  RunSetup plain;
  plain.maxSteps = 20000000;
  RunSetup links = plain;  // compensation left, a smaller tool on a smaller drawing
  links.compIndex = 0;
  links.radiusText = "25";
  links.width = 640;
  links.height = 480;
  const std::vector<std::string> programs = Programs();
  ASSERT_GT(programs.size(), 30u);
  for (const std::string& program : programs) {
    for (const RunSetup* setup : {&plain, &links}) {
      const std::string name = fs::path(program).parent_path().filename().string() + "/" +
                               fs::path(program).filename().string() + " radius " + setup->radiusText;
      PixelCanvas closedCanvas(setup->width, setup->height), watchedCanvas(setup->width, setup->height);
      ForgetfulCanvas fullCanvas(setup->width, setup->height);
      const Outcome closed = RunProgram(closedCanvas, program, *setup, false);
      const Outcome watched = RunProgram(watchedCanvas, program, *setup, true);
      const Outcome full = RunProgram(fullCanvas, program, *setup, true);
      EXPECT_EQ(full.steps, closed.steps) << name;
      EXPECT_EQ(full.steps, watched.steps) << name;
      EXPECT_EQ(full.masks, watched.masks) << name;
      EXPECT_TRUE(full.log == closed.log && full.log == watched.log) << name << ": the logs differ";
      EXPECT_TRUE(full.shown == closed.shown && full.shown == watched.shown) << name << ": the positions shown differ";
      EXPECT_TRUE(full.pixels == closed.pixels) << name << ": the closed form's picture differs";
      EXPECT_TRUE(full.pixels == watched.pixels) << name << ": the watched fast path's picture differs";
      EXPECT_EQ(full.fault, closed.fault) << name;
    }
  }
}

// The closed form queues the last masks of its run as ApplyStep would have: a sink attached in the
// middle of a move, after runs taken in closed form, sees the same masks as on the canvas that is
// never idle.
TEST(FastPathPrograms, MasksQueuedInClosedFormReachASinkAttachedLater) {
  RunSetup plain;
  plain.maxSteps = 20000000;
  const std::vector<std::string> programs = Programs();
  int attached = 0;
  for (const std::string& program : programs) {
    for (int from : {2, 9, 60, 400}) {
      const std::string name = fs::path(program).filename().string() + " from call " + std::to_string(from);
      PixelCanvas closedCanvas(plain.width, plain.height);
      ForgetfulCanvas fullCanvas(plain.width, plain.height);
      const Outcome closed = RunProgram(closedCanvas, program, plain, true, from);
      const Outcome full = RunProgram(fullCanvas, program, plain, true, from);
      EXPECT_EQ(full.masks, closed.masks) << name;
      attached += !full.masks.empty();
    }
  }
  EXPECT_GT(attached, 40);
}

}  // namespace
}  // namespace cnc
