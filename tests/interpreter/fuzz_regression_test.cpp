// Inputs the fuzzer (fuzz/program_fuzz.cpp) found to break a run, kept byte for byte under
// tests/programs/fuzz/ and run here the way the fuzz target runs them: headless, RUN mode, with
// its step budget and its rule for the window's controls. Every run must end with finite geometry,
// within its budget, with the buttons usable again, and the way its table row says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "interpreter/program_open.h"
#include "interpreter/run.h"
#include "state/run_fault.h"
#include "support/test_paths.h"

namespace cnc {
namespace {

// The fuzz target's budget, and what a run may still step once it is spent (the flushing step of
// the move under way, and of the few moves a pocket or an outline still starts).
constexpr uint64_t kMaxSteps = 20000;
constexpr uint64_t kStepsAfterBudget = 1000;

enum class Ending { ProgramEnd, StepBudget, Fault };

struct FuzzCase {
  const char* file;  // tests/programs/fuzz/<file>
  Ending ending;
  Fault fault;  // the fault that ended the run, Fault::None unless ending is Fault
};

// One row per fixture; what each broke is said where it is fixed.
const FuzzCase kCases[] = {
    // A circle of radius 50000 steps stepped to its end in the preview, 314 000 steps past a budget
    // of 20 000: an arc stopped only at its end, whatever the budget.
    {"arc_past_step_budget.cnc", Ending::StepBudget, Fault::None},
    // G91 with a Y word of 22 digits: the preview's line to Y = -9.2e18 steps had a pixel height
    // saturated at -2^31, and the row (height - qy) overflowed 32 bits.
    {"preview_row_far_below.cnc", Ending::StepBudget, Fault::None},
};

void PrintTo(const FuzzCase& c, std::ostream* os) {
  *os << c.file;
}

std::string FuzzDir() {
  return (std::filesystem::path(test::ProgramsDir()) / "fuzz").string();
}

// The canvas the fuzz target checks on: at every line drawn, the geometry the move was computed
// from must be finite (Round would turn a NaN into a silent 0).
class GeometryCheckingCanvas : public NullCanvas {
 public:
  using NullCanvas::NullCanvas;
  const SimState* state = nullptr;
  std::string firstProblem;

  void LineTo(int x, int y) override {
    NullCanvas::LineTo(x, y);
    if (state != nullptr && firstProblem.empty()) firstProblem = Problem(*state);
  }

  static std::string Problem(const SimState& s) {
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(s.TargetX) || !finite(s.TargetY)) return "target not finite";
    if (!finite(s.ArcCenterDX) || !finite(s.ArcCenterDY)) return "arc centre offset not finite";
    if (!finite(s.ArcAngle) || !finite(s.ArcEndAngle)) return "arc angle not finite";
    if (!(s.ViewScale > 0) || !finite(s.ViewScale)) return "view scale not positive and finite";
    for (const BlockSlot* b : {&s.PrevBlock, &s.CurBlock, &s.NextBlock})
      if (!finite(b->X) || !finite(b->Y) || !finite(b->Angle)) return "block slot not finite";
    return {};
  }
};

struct FuzzRun {
  GeometryCheckingCanvas canvas{880, 496};
  BasicControls controls;
  SimState s{canvas, controls};

  // The fuzz target's rule: the input's first byte picks the compensation selector (byte % 3),
  // the tool radius text (byte % 101 tenths) and the dialect asked for (byte / 11 % 3: native,
  // auto, ISO); from 128 on, DRAW runs a second time in STEP mode. What the second run must show
  // is checked after it.
  explicit FuzzRun(const std::string& bytes) {
    const auto first = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    if (!bytes.empty()) {
      controls.comboIndex = first % 3;
      controls.drEdit = std::to_string(first % 101);
      constexpr DialectRequest kAsked[] = {DialectRequest::Native, DialectRequest::Auto, DialectRequest::Iso};
      s.DialectAsked = kAsked[first / 11 % 3];
    }
    canvas.state = &s;
    s.RunMode = true;
    s.MaxSteps = kMaxSteps;
    OpenProgram(s, test::WriteFile(test::ScratchDir() + "/fuzz.cnc", bytes));
    LineButtonClick(s);
    if (first >= 128) {
      s.RunMode = false;
      LineButtonClick(s);
    }
  }
};

class FuzzRegressionTest : public ::testing::TestWithParam<FuzzCase> {};

TEST_P(FuzzRegressionTest, RunEndsSoundly) {
  const FuzzCase& c = GetParam();
  const std::string bytes = test::ReadFile(FuzzDir() + "/" + c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  FuzzRun run(bytes);
  const SimState& s = run.s;

  EXPECT_EQ(run.canvas.firstProblem, "");
  EXPECT_EQ(GeometryCheckingCanvas::Problem(s), "");
  EXPECT_LE(s.StepCount, kMaxSteps + kStepsAfterBudget);
  EXPECT_TRUE(run.controls.lineButtonEnabled);
  EXPECT_EQ(run.controls.fileCaption, "File");
  EXPECT_FALSE(s.StopRequested);

  EXPECT_EQ(s.StepBudgetSpent, c.ending == Ending::StepBudget) << "steps " << s.StepCount;
  EXPECT_EQ(s.RunFault.kind, c.fault) << FaultMessage(s);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FuzzRegressionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FuzzCase>& info) {
                           std::string name = std::filesystem::path(info.param.file).stem().string();
                           std::replace_if(
                               name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                           return name;
                         });

// Every fixture in the folder has its row, so none is kept without being run.
TEST(FuzzRegressionFolder, EveryFixtureHasARow) {
  for (const auto& entry : std::filesystem::directory_iterator(FuzzDir())) {
    if (entry.path().extension() != ".cnc") continue;
    const std::string name = entry.path().filename().string();
    const bool listed =
        std::any_of(std::begin(kCases), std::end(kCases), [&](const FuzzCase& c) { return name == c.file; });
    EXPECT_TRUE(listed) << name << " has no row in kCases";
  }
}

}  // namespace
}  // namespace cnc
