// The command-line tool as a user's script sees it: the built cncsim-run started on small programs
// in scratch folders, its exit status, summary line, messages, log, picture and step stream. The
// log and the step stream are compared with DRAW run in this process on the same file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "state/sim_state.h"
#include "support/run_harness.h"
#include "support/test_paths.h"

extern char** environ;

namespace cnc::test {
namespace {

namespace fs = std::filesystem;

struct ToolResult {
  int status = -1;  // exit status; -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// Runs cncsim-run with the arguments, its output caught in files of a scratch folder.
ToolResult RunTool(const std::vector<std::string>& args) {
  const std::string dir = ScratchDir();
  const std::string outPath = dir + "/stdout", errPath = dir + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {CNCSIM_RUN_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // The "Sekante =" record follows the locale's decimal separator: the C locale, as DRAW in this
  // process has it, whatever the machine's.
  std::vector<std::string> env = {"LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string_view(*e).rfind("LC_ALL=", 0) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  ToolResult r;
  int spawned = posix_spawn(&pid, CNCSIM_RUN_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << CNCSIM_RUN_BINARY;
    return r;
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

// A program file in a fresh scratch folder. Its lines end in CR LF: the loader ends lines at CR
// only, a bare LF is a character of the line.
std::string WriteProgram(const std::string& text, const std::string& name = "prog.cnc") {
  return WriteFile(ScratchDir() + "/" + name, text);
}

std::string LogPathOf(const std::string& program) {
  return fs::path(program).replace_extension(".LOG").string();
}

struct Summary {
  bool ok = false;
  uint64_t steps = 0, blocks = 0, ms = 0;
};

Summary ParseSummary(const std::string& out) {
  static const std::regex kLine("steps=([0-9]+) blocks=([0-9]+) ms=([0-9]+)\n");
  std::smatch m;
  Summary s;
  if (!std::regex_match(out, m, kLine)) return s;
  s.ok = true;
  s.steps = std::stoull(m[1]);
  s.blocks = std::stoull(m[2]);
  s.ms = std::stoull(m[3]);
  return s;
}

// Every mask DRAW hands to the output hook, in order.
class MaskRecorder : public StepSink {
 public:
  std::string bytes;
  void OutputStep(StepMask mask) override { bytes.push_back(static_cast<char>(mask)); }
};

// A straight cut and a travel move; six lines.
const std::string kStraight = "G71\r\nG00X10Y10Z2\r\nG01X10Y10Z-1\r\nG01X20Y15Z-1\r\nG00X20Y15Z2\r\nM30\r\n";

TEST(CncsimRun, RunToTheEndPrintsTheSummaryAndWritesTheLog) {
  std::string program = WriteProgram(kStraight);
  ToolResult r = RunTool({program});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Summary sum = ParseSummary(r.out);
  ASSERT_TRUE(sum.ok) << "summary line: " << r.out;
  EXPECT_GT(sum.steps, 1000u);
  // One turn per line, and the first turn, which executes the empty start record.
  EXPECT_EQ(sum.blocks, 7u);
  std::vector<std::string> log = SplitLines(ReadFile(LogPathOf(program)));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Log of:" + program);
  EXPECT_EQ(log.back(), "End of Program");
}

// The tool's options against the same controls set on DRAW in this process: the log, the step
// count and the step stream must come out identical, byte for byte; and once more without the
// step stream, where the fast path's closed form is taken, the log, the step count and the PNG.
struct SameAsDrawCase {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string drEdit;
  int comboIndex;
  int width, height;
};

class CncsimRunSameAsDraw : public ::testing::TestWithParam<SameAsDrawCase> {};

TEST_P(CncsimRunSameAsDraw, LogAndStepStream) {
  const SameAsDrawCase& c = GetParam();
  RunHarness draw(c.width, c.height);
  draw.controls.drEdit = c.drEdit;
  draw.controls.comboIndex = c.comboIndex;
  MaskRecorder masks;
  draw.s.StepOutput = &masks;
  draw.LoadText(c.program);
  draw.Run();
  std::string drawLog = draw.LogBytes();
  ASSERT_FALSE(drawLog.empty());

  // The same file again, now through the tool: it rewrites the same log.
  const std::string stepsPath = ScratchDir() + "/steps.bin";
  const std::string watchedPng = ScratchDir() + "/watched.png";
  std::vector<std::string> args = c.args;
  args.insert(args.end(), {"--png", watchedPng, "--steps", stepsPath, draw.s.ProgramFileName});
  ToolResult r = RunTool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(draw.s.LogFileName), drawLog);
  Summary sum = ParseSummary(r.out);
  ASSERT_TRUE(sum.ok) << r.out;
  EXPECT_EQ(sum.steps, draw.s.StepCount);
  EXPECT_EQ(sum.blocks, draw.s.BlockCount);
  std::string steps = ReadFile(stepsPath);
  EXPECT_EQ(steps.size(), masks.bytes.size());
  EXPECT_TRUE(steps == masks.bytes) << "the step stream differs from the output hook's masks";

  // Without --steps no sink watches, and a straight move takes its quiet runs in closed form
  // (motion/quiet_steps.cpp): the log, the step count and the picture must not notice.
  const std::string unwatchedPng = ScratchDir() + "/unwatched.png";
  std::vector<std::string> unwatchedArgs = c.args;
  unwatchedArgs.insert(unwatchedArgs.end(), {"--png", unwatchedPng, draw.s.ProgramFileName});
  ToolResult u = RunTool(unwatchedArgs);
  EXPECT_EQ(u.status, 0) << u.err;
  EXPECT_EQ(ReadFile(draw.s.LogFileName), drawLog);
  Summary unwatchedSum = ParseSummary(u.out);
  ASSERT_TRUE(unwatchedSum.ok) << u.out;
  EXPECT_EQ(unwatchedSum.steps, draw.s.StepCount);
  EXPECT_EQ(unwatchedSum.blocks, draw.s.BlockCount);
  const std::string watchedImage = ReadFile(watchedPng);
  ASSERT_FALSE(watchedImage.empty());
  EXPECT_TRUE(ReadFile(unwatchedPng) == watchedImage) << "the picture differs without a step stream";
}

// A rectangle's three sides under the selector's side, given by a "G4?" line.
const std::string kPlaceholder =
    "G71\r\nG00X5Y5Z2\r\nG4?\r\nG01X5Y5Z-1\r\nG01X30Y5Z-1\r\nG01X30Y20Z-1\r\nG01X5Y20Z-1\r\nG40\r\nM30\r\n";

INSTANTIATE_TEST_SUITE_P(
    Options, CncsimRunSameAsDraw,
    ::testing::Values(
        SameAsDrawCase{"Defaults", kStraight, {}, "100", 1, 880, 496},
        SameAsDrawCase{"SizeRadiusRight",
                       kPlaceholder,
                       {"--size", "300x200", "--radius", "25", "--comp", "rechts"},
                       "25",
                       2,
                       300,
                       200},
        SameAsDrawCase{
            "LeftWithEqualsForm", kPlaceholder, {"--comp=Links", "--radius=40"}, "40", 0, 880, 496},
        // The demo that `make run` opens: every kind of move, both pockets, a "Sekante =" record.
        SameAsDrawCase{"Demo", ReadFile(SourceDir() + "/examples/demo.cnc"), {}, "100", 1, 880, 496}),
    [](const ::testing::TestParamInfo<SameAsDrawCase>& info) { return std::string(info.param.name); });

TEST(CncsimRun, StepFileHoldsOneBytePerMaskOfTheHook) {
  // From the reset position (0, 0, 10) the G01 goes 3 steps in X and 10 down in Z: Z is the
  // major axis and, with the accumulators starting at 5, X steps in iterations 2, 5 and 9:
  //   32 33 32 32 33 32 32 32 33 32, then the closing 0 that flushes the queue.
  // The fit puts the left edge at step X 2 ("OffSetX:2"), so the four steps made at X 0 and 1
  // are not drawn and never reach the hook. After the run the approach line goes from (0, 0, 0)
  // to the first cut (3, 0, 0): masks 1 1 1 0, the first at X 1 again invisible. The preview
  // draws G01 blocks without stepping.
  std::string program = WriteProgram("G71\r\nG01X0.03Y0Z0\r\nM30\r\n");
  const std::string stepsPath = ScratchDir() + "/steps.bin";
  ToolResult r = RunTool({"--steps", stepsPath, program});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> log = SplitLines(ReadFile(LogPathOf(program)));
  ASSERT_GE(log.size(), 2u);
  ASSERT_EQ(log[1], "OffSetX:2");
  EXPECT_EQ(ParseSummary(r.out).steps, 15u) << "11 steps of the move, 4 of the approach line";
  const std::string expected = {33, 32, 32, 32, 33, 32, 0, 1, 1, 0};
  EXPECT_TRUE(ReadFile(stepsPath) == expected);
}

TEST(CncsimRun, PngHasTheRequestedSizeAndShowsCutAndTravel) {
  std::string program = WriteProgram(kStraight);
  const std::string png = ScratchDir() + "/out.png";
  ToolResult r = RunTool({"--size", "320x200", "--radius", "5", "--png", png, program});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage image(QString::fromStdString(png), "PNG");
  ASSERT_FALSE(image.isNull()) << "not a PNG: " << png;
  EXPECT_EQ(image.width(), 320);
  EXPECT_EQ(image.height(), 200);
  bool red = false, blue = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y);
      red = red || (qRed(p) == 255 && qGreen(p) == 0 && qBlue(p) == 0);
      blue = blue || (qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 255);
    }
  EXPECT_TRUE(red) << "no cut drawn";
  EXPECT_TRUE(blue) << "no travel drawn";
}

TEST(CncsimRun, MaxStepsStopsTheRunWithStatusThree) {
  std::string program = WriteProgram(kStraight);
  ToolResult r = RunTool({"--max-steps", "50", program});
  EXPECT_EQ(r.status, 3) << r.err;
  Summary sum = ParseSummary(r.out);
  ASSERT_TRUE(sum.ok) << r.out;
  // The budget stops the run like STOP, at the move's next check: the straight move under way
  // still sends its closing zero step.
  EXPECT_GE(sum.steps, 50u);
  EXPECT_LE(sum.steps, 51u);
  EXPECT_NE(r.err.find(program), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--max-steps"), std::string::npos) << r.err;
  // A stopped run closes its log, without the end record.
  std::vector<std::string> log = SplitLines(ReadFile(LogPathOf(program)));
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back(), "End of Program");
}

TEST(CncsimRun, AProgramFaultGivesStatusFourWithTheLine) {
  // The chord of 100 mm is longer than twice the radius of 1 mm: the arc has no centre. The
  // comment line counts: the arc is line 4 of the file.
  std::string program = WriteProgram("; too tight\r\nG71\r\nG00X0Y0Z2\r\nG02X100Y0Z2R1\r\nM30\r\n");
  ToolResult r = RunTool({program});
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_TRUE(ParseSummary(r.out).ok) << r.out;
  EXPECT_NE(r.err.find(program), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 4 (G02X100Y0Z2R1)"), std::string::npos) << r.err;
}

TEST(CncsimRun, AMissingProgramGivesStatusTwoNamingTheFile) {
  const std::string missing = ScratchDir() + "/nothere.cnc";
  ToolResult r = RunTool({missing});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "") << "no run, no summary";
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(LogPathOf(missing))) << "no run, no log";
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;  // "{P}" stands for a readable program
  const char* says;               // part of the message
};

class CncsimRunUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CncsimRunUsage, IsRefusedWithStatusTwoBeforeAnyRun) {
  std::string program = WriteProgram(kStraight);
  std::vector<std::string> args;
  for (const std::string& a : GetParam().args)
    args.push_back(a == "{P}" ? program : a);
  ToolResult r = RunTool(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("usage: cncsim-run"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(LogPathOf(program))) << "nothing may run";
}

INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, CncsimRunUsage,
    ::testing::Values(UsageCase{"UnknownOption", {"--fast", "{P}"}, "unknown option --fast"},
                      UsageCase{"SingleDashOption", {"-x", "{P}"}, "unknown option -x"},
                      UsageCase{"MissingValue", {"{P}", "--radius"}, "--radius needs a value"},
                      UsageCase{"ZeroSize", {"--size", "0x0", "{P}"}, "--size"},
                      UsageCase{"HugeSize", {"--size", "99999x99999", "{P}"}, "--size"},
                      UsageCase{"SizeWithoutHeight", {"--size", "640", "{P}"}, "--size"},
                      UsageCase{"NegativeSize", {"--size", "-5x10", "{P}"}, "--size"},
                      UsageCase{"WordForMaxSteps", {"--max-steps", "many", "{P}"}, "--max-steps"},
                      UsageCase{"NegativeMaxSteps", {"--max-steps", "-1", "{P}"}, "--max-steps"},
                      UsageCase{
                          "MaxStepsOverflow", {"--max-steps", "99999999999999999999", "{P}"}, "--max-steps"},
                      UsageCase{"UnknownSide", {"--comp", "mitte", "{P}"}, "--comp"},
                      UsageCase{"EmptyPngName", {"--png", "", "{P}"}, "--png needs a file name"},
                      UsageCase{"NoProgram", {"--radius", "30"}, "no PROGRAM"},
                      UsageCase{"TwoPrograms", {"{P}", "{P}"}, "only one PROGRAM"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

TEST(CncsimRun, HelpPrintsTheUsageAndSucceeds) {
  ToolResult r = RunTool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("usage: cncsim-run [--radius TEXT]", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(CncsimRun, OutputFilesThatCannotBeWrittenGiveStatusTwoBeforeTheRun) {
  std::string program = WriteProgram(kStraight);
  const std::string nowhere = ScratchDir() + "/no/such/folder/";
  for (const char* option : {"--png", "--steps"}) {
    ToolResult r = RunTool({option, nowhere + "out", program});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_NE(r.err.find(nowhere + "out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(LogPathOf(program))) << option << ": nothing may run";
  }
}

TEST(CncsimRun, AWriteThatFailsAfterTheRunGivesStatusTwo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::string program = WriteProgram(kStraight);
  for (const char* option : {"--png", "--steps"}) {
    ToolResult r = RunTool({option, "/dev/full", program});
    EXPECT_EQ(r.status, 2) << option;
    EXPECT_TRUE(ParseSummary(r.out).ok) << option << ": the run itself took place";
    EXPECT_NE(r.err.find("/dev/full: No space left on device"), std::string::npos) << r.err;
  }
}

TEST(CncsimRun, ALogThatCannotBeWrittenIsReportedButTheRunSucceeds) {
  std::string program = WriteProgram(kStraight);
  // A folder in the log's place: the log cannot be created, whoever runs the test.
  fs::create_directory(LogPathOf(program));
  ToolResult r = RunTool({program});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ParseSummary(r.out).ok) << r.out;
  EXPECT_NE(r.err.find(LogPathOf(program)), std::string::npos) << r.err;
}

}  // namespace
}  // namespace cnc::test
