// The stock as cncsim-run writes it: the height map of small programs held cell by cell against
// maps worked out by hand (a plunge, a slot, a rectangular pocket, a ball-end slot), the report's
// description of it read with a JSON library, the stock's warnings, and a run that cuts a stock
// leaving the log, the step stream and the picture exactly as a run without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/run_tool.h"
#include "support/png_read.h"
#include "support/test_paths.h"

namespace cnc::test {
namespace {

namespace fs = std::filesystem;

// Program lines end in CR LF, as the loader reads them.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

struct StockRun {
  ToolResult result;
  nlohmann::json report;
  std::optional<GreyImage> map;
  std::string dir;
};

// Runs the program with a height map and a report in a scratch folder, plus the extra arguments.
StockRun RunWithStock(const std::string& program, const std::vector<std::string>& extra = {}) {
  StockRun run;
  run.dir = ScratchDir();
  const std::string path = WriteFile(run.dir + "/prog.cnc", program);
  std::vector<std::string> args = {"--heightmap", run.dir + "/map.png", "--report", run.dir + "/report.json"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(path);
  run.result = RunTool(args);
  run.report = nlohmann::json::parse(ReadFile(run.dir + "/report.json"), nullptr, false);
  run.map = DecodePngGrey16(ReadFile(run.dir + "/map.png"));
  return run;
}

// A cell of the map in program steps (0.01 mm), the height there in millimetres.
struct Cell {
  int64_t x, y;
  double z;
};

// Every cell of the map as the report says to read it: the file's first row is the top, a grey
// value g is z0 + g * dz millimetres, cell (i, j) from the bottom left lies at x0 + i * cell.
std::vector<Cell> CellsOf(const StockRun& run) {
  const nlohmann::json& h = run.report.at("heightmap");
  const double cell = h.at("cell_mm"), x0 = h.at("x0_mm"), y0 = h.at("y0_mm"), z0 = h.at("z0_mm"),
               dz = h.at("dz_mm");
  std::vector<Cell> cells;
  const GreyImage& map = *run.map;
  cells.reserve(map.values.size());
  for (int row = 0; row < map.height; ++row) {
    const int j = map.height - 1 - row;
    for (int i = 0; i < map.width; ++i) {
      const double x = (x0 + i * cell) * 100, y = (y0 + j * cell) * 100;
      cells.push_back({std::llround(x), std::llround(y), z0 + map.At(i, row) * dz});
    }
  }
  return cells;
}

// The footprint of a flat end mill of radius r steps whose centre swept the box [x0, x1] x [y0, y1]
// (a point, a segment along an axis, a filled rectangle): a cell is in it when its centre lies
// closer than r to the box, or exactly r away in the direction up from the box's nearest point, or
// straight left of it.
bool InSweep(int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t r) {
  const int64_t dx = x - std::clamp(x, x0, x1), dy = y - std::clamp(y, y0, y1);
  const int64_t d2 = dx * dx + dy * dy;
  if (d2 != r * r) return d2 < r * r;
  return dy > 0 || (dy == 0 && dx < 0);
}

// Checks every cell against the expected height (millimetres) within `tolerance`; names the first
// few that differ.
void ExpectMap(const StockRun& run, const std::function<double(int64_t, int64_t)>& expected, double tolerance) {
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  ASSERT_TRUE(run.report.is_object());
  ASSERT_TRUE(run.map.has_value());
  const nlohmann::json& h = run.report.at("heightmap");
  EXPECT_EQ(h.at("width"), run.map->width);
  EXPECT_EQ(h.at("height"), run.map->height);
  int wrong = 0;
  std::ostringstream first;
  for (const Cell& c : CellsOf(run)) {
    const double want = expected(c.x, c.y);
    if (std::fabs(c.z - want) <= tolerance) continue;
    if (++wrong <= 5) first << " (" << c.x << ", " << c.y << "): " << c.z << " instead of " << want << ";";
  }
  EXPECT_EQ(wrong, 0) << "cells that differ, the first:" << first.str();
}

// The grid's own rounding: a height read back lies within a thousandth of a level of the cut.
double Exact(const StockRun& run) { return run.report.at("heightmap").at("dz_mm").get<double>() / 1000; }

const std::string kPlunge = Lines({"G71", "M06 T6", "F300", "G00 X10 Y10 Z1", "G01 X10 Y10 Z-2", "G00 X10 Y10 Z5", "M30"});
const std::string kSlot =
    Lines({"G71", "M06 T6", "F300", "G00 X10 Y10 Z1", "G01 X10 Y10 Z-1", "G01 X30 Y10 Z-1", "G00 X30 Y10 Z5", "M30"});

TEST(StockRun, APlungeIsADiscOfTheToolRadiusAtItsDepth) {
  // A 6 mm end mill (radius 300 steps) down to Z -2 at (10, 10) mm.
  const StockRun run = RunWithStock(kPlunge);
  ExpectMap(run, [](int64_t x, int64_t y) { return InSweep(x, y, 1000, 1000, 1000, 1000, 300) ? -2.0 : 0.0; },
            Exact(run));
  // The map covers the cut with room to spare at the finest cell, its bottom a little below the
  // deepest cut.
  const nlohmann::json& h = run.report.at("heightmap");
  EXPECT_DOUBLE_EQ(h.at("cell_mm").get<double>(), 0.01);
  EXPECT_LE(h.at("x0_mm").get<double>(), 7.0);
  EXPECT_LE(h.at("y0_mm").get<double>(), 7.0);
  EXPECT_GE(h.at("x0_mm").get<double>() + (run.map->width - 1) * 0.01, 13.0);
  EXPECT_GE(h.at("y0_mm").get<double>() + (run.map->height - 1) * 0.01, 13.0);
  EXPECT_LT(h.at("z0_mm").get<double>(), -2.0);
  EXPECT_GE(h.at("z0_mm").get<double>(), -4.0);
  EXPECT_EQ(h.at("file"), run.dir + "/map.png");
  EXPECT_TRUE(run.report.at("warnings").empty());
}

TEST(StockRun, TheWorkOffsetIsTakenOffTheMapsPlace) {
  // Shifted on the machine by the offset, the disc stays at (10, 10) in program coordinates.
  const StockRun run = RunWithStock(kPlunge, {"--offset", "5,7"});
  ExpectMap(run, [](int64_t x, int64_t y) { return InSweep(x, y, 1000, 1000, 1000, 1000, 300) ? -2.0 : 0.0; },
            Exact(run));
}

TEST(StockRun, ASlotIsTheCapsuleOfItsEnds) {
  // From (10, 10) to (30, 10) mm at Z -1.
  const StockRun run = RunWithStock(kSlot);
  ExpectMap(run, [](int64_t x, int64_t y) { return InSweep(x, y, 1000, 1000, 3000, 1000, 300) ? -1.0 : 0.0; },
            Exact(run));
}

TEST(StockRun, ARectangularPocketHasAFlatFloorAndWallsAtItsOuterRectangle) {
  // 48 x 30 mm about (40, 30), three infeeds to Z -3: the tool centre's outer rectangle lies one
  // radius inside the walls, so the cut is the rectangle 16 .. 64 x 15 .. 45 with corners rounded
  // to the tool radius; the rings inside it leave no island.
  const std::string program = Lines({"G71", "M06 T6", "F300", "G00 X40 Y30 Z1", "G86 X48 Y30 I0 D3 Z3", "M30"});
  const StockRun run = RunWithStock(program);
  ExpectMap(run, [](int64_t x, int64_t y) { return InSweep(x, y, 1900, 1800, 6100, 4200, 300) ? -3.0 : 0.0; },
            Exact(run));
}

TEST(StockRun, ABallEndSlotHasACircularSection) {
  // The slot with a ball end: at d mm from the path the surface stands at -1 + 3 - sqrt(9 - d²),
  // cut where that lies below Z 0 (the ends turn round the ball alike).
  const StockRun run = RunWithStock(kSlot, {"--tool", "ball"});
  const auto section = [](int64_t x, int64_t y) {
    const double dx = static_cast<double>(x - std::clamp<int64_t>(x, 1000, 3000)) / 100;
    const double dy = static_cast<double>(y - 1000) / 100;
    const double d2 = dx * dx + dy * dy;
    return d2 >= 9 ? 0.0 : std::min(0.0, -1 + 3 - std::sqrt(9 - d2));
  };
  // The heights are held in levels of dz: each cell within one level of the sphere.
  ExpectMap(run, section, run.report.at("heightmap").at("dz_mm").get<double>() * 1.001);
  // Hand-worked points of the section: the middle at the tip, 2.2 mm off it (sqrt(9 - 4.84) = 2.04)
  // at -1 + 3 - 2.04 = -0.04, and none past sqrt(8) = 2.83 mm.
  EXPECT_NEAR(section(2000, 1000), -1.0, 1e-12);
  EXPECT_NEAR(section(2000, 1220), -0.0396, 1e-4);
  EXPECT_EQ(section(2000, 1290), 0.0);
}

TEST(StockRun, TheReportDescribesTheStockOnlyWhenOneIsAsked) {
  const std::string dir = ScratchDir();
  const std::string program = WriteFile(dir + "/prog.cnc", kSlot);
  struct Case {
    std::vector<std::string> args;
    const char* expect;  // "none": no heightmap key; "object"; "no file": the object without a file
  };
  const Case cases[] = {
      {{}, "none"},
      {{"--stock-png", dir + "/depth.png"}, "no file"},
      {{"--heightmap", dir + "/map.png", "--tool", "ball"}, "object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--report", dir + "/report.json", program});
    const ToolResult r = RunTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(ReadFile(dir + "/report.json"));
    if (std::string(c.expect) == "none") {
      EXPECT_FALSE(j.contains("heightmap"));
      continue;
    }
    const nlohmann::json& h = j.at("heightmap");
    ASSERT_TRUE(h.is_object());
    for (const char* key : {"width", "height", "cell_mm", "x0_mm", "y0_mm", "z0_mm", "dz_mm"})
      EXPECT_TRUE(h.at(key).is_number()) << key;
    if (std::string(c.expect) == "no file") {
      EXPECT_TRUE(h.at("file").is_null());
      const std::optional<PngImage> depth = DecodePng(ReadFile(dir + "/depth.png"));
      ASSERT_TRUE(depth.has_value());
      EXPECT_EQ(depth->width, 880);  // the drawing area's size
      EXPECT_EQ(depth->height, 496);
    } else {
      EXPECT_EQ(h.at("file"), dir + "/map.png");
    }
  }
}

// The stock's warnings: each case a program, the options, and the lines the warnings name.
struct WarningCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> options;
  std::vector<int> rapidLines;   // "rapid move through the stock"
  std::vector<int> bottomLines;  // "deeper than the stock's bottom"
};

class StockWarnings : public ::testing::TestWithParam<WarningCase> {};

TEST_P(StockWarnings, AreListedInTheReportAndOnStderrWithTheirLines) {
  const WarningCase& c = GetParam();
  const StockRun run = RunWithStock(Lines(c.lines), c.options);
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::vector<int> rapid, bottom;
  for (const nlohmann::json& w : run.report.at("warnings")) {
    const std::string text = w.at("text");
    const int line = w.at("line");
    if (text.find("rapid move through the stock") != std::string::npos) rapid.push_back(line);
    if (text.find("deeper than the stock's bottom") != std::string::npos) bottom.push_back(line);
    // Each names its line and is told on stderr too.
    EXPECT_EQ(text.rfind("line " + std::to_string(line) + " (", 0), 0u) << text;
    EXPECT_NE(run.result.err.find(text), std::string::npos) << run.result.err;
  }
  EXPECT_EQ(rapid, c.rapidLines);
  EXPECT_EQ(bottom, c.bottomLines);
  EXPECT_EQ(run.report.at("warnings").size(), c.rapidLines.size() + c.bottomLines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, StockWarnings,
    ::testing::Values(
        // Back along the slot just cut at its own depth: nothing left there. Then sideways at
        // that depth into material.
        WarningCase{"RapidThroughMaterial",
                    {"G71", "M06 T6", "F300", "G00 X10 Y10 Z1", "G01 X10 Y10 Z-1", "G01 X30 Y10 Z-1", "G00 X10 Y10 Z-1",
                     "G00 X10 Y30 Z-1", "G00 X10 Y30 Z5", "M30"},
                    {},
                    {8},
                    {}},
        // A rapid plunge into the work, and one down an existing hole (no warning).
        WarningCase{"RapidPlunge",
                    {"G71", "M06 T6", "F300", "G00 X10 Y10 Z1", "G00 X10 Y10 Z-2", "G00 X10 Y10 Z1", "G00 X10 Y10 Z-2",
                     "G00 X10 Y10 Z5", "M30"},
                    {},
                    {5},
                    {}},
        // Rapid moves above the work, or touching its top, cut nothing.
        WarningCase{"RapidAboveTheWork",
                    {"G71", "M06 T6", "F300", "G00 X10 Y10 Z0", "G00 X40 Y10 Z0", "G00 X40 Y10 Z2", "G01 X40 Y10 Z-1",
                     "G00 X40 Y10 Z5", "M30"},
                    {},
                    {},
                    {}},
        // A bottom set above the plunge's depth.
        WarningCase{"BelowTheBottom", {"G71", "M06 T6", "F300", "G00 X10 Y10 Z1", "G01 X10 Y10 Z-2", "G00 X10 Y10 Z5", "M30"},
                    {"--stock-bottom", "-1"},
                    {},
                    {5}}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

TEST(StockWarnings, TakeTheirPlaceAmongTheRunsOtherWarnings) {
  // The stock is cut while the run goes on and its warnings are found later: each still stands
  // where its move came, here before and after the warning of a feed move without a feed rate.
  const StockRun run = RunWithStock(Lines({"G71", "M06 T6", "G00 X10 Y10 Z1", "G00 X10 Y10 Z-2", "G01 X30 Y10 Z-2",
                                           "G00 X30 Y30 Z-2", "G00 X30 Y30 Z5", "M30"}));
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::vector<std::pair<int, std::string>> got;
  for (const nlohmann::json& w : run.report.at("warnings")) {
    const std::string text = w.at("text");
    got.emplace_back(w.at("line").get<int>(), text.find("rapid move through the stock") != std::string::npos ? "rapid"
                                              : text.find("without a feed rate") != std::string::npos     ? "feed"
                                                                                                          : text);
  }
  const std::vector<std::pair<int, std::string>> want = {{4, "rapid"}, {5, "feed"}, {6, "rapid"}};
  EXPECT_EQ(got, want);
}

TEST(StockWarnings, NoneWithoutAStock) {
  // The run that asks for no stock output carries none and tells nothing of it.
  const std::string dir = ScratchDir();
  const std::string program =
      WriteFile(dir + "/prog.cnc", Lines({"G71", "M06 T6", "F300", "G00 X10 Y10 Z1", "G00 X10 Y10 Z-2", "M30"}));
  const ToolResult r = RunTool({"--report", dir + "/report.json", program});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(nlohmann::json::parse(ReadFile(dir + "/report.json")).at("warnings").empty());
}

TEST(StockWarnings, TheBottomHoldsADeeperCut) {
  // The plunge to Z -2 under a bottom at Z -1 leaves the disc at the bottom.
  const StockRun run = RunWithStock(kPlunge, {"--stock-bottom", "-1"});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_DOUBLE_EQ(run.report.at("heightmap").at("z0_mm").get<double>(), -1.0);
  ExpectMap(run, [](int64_t x, int64_t y) { return InSweep(x, y, 1000, 1000, 1000, 1000, 300) ? -1.0 : 0.0; },
            Exact(run));
}

// The outputs of a run of the program at `path`, byte for byte.
struct Outputs {
  std::string steps, picture, log;
};

Outputs RunOutputs(const std::string& path, const std::vector<std::string>& stock) {
  const std::string dir = fs::path(path).parent_path().string();
  std::vector<std::string> args = {"--steps", dir + "/steps.bin", "--png", dir + "/cut.png"};
  args.insert(args.end(), stock.begin(), stock.end());
  args.push_back(path);
  const ToolResult r = RunTool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return {ReadFile(dir + "/steps.bin"), ReadFile(dir + "/cut.png"), ReadFile(dir + "/prog.LOG")};
}

TEST(StockRun, CuttingTheStockLeavesLogStepsAndPictureAsTheyWere) {
  // The demo (compensated contour, arcs, both pockets) and a program of rapid moves through the
  // work, with the stock of either end and without it, the same program file each time.
  const std::string programs[] = {
      ReadFile(SourceDir() + "/examples/demo.cnc"),
      Lines({"G71", "M06 T4", "F300", "G00 X5 Y5 Z-1", "G01 X25 Y12 Z-2", "G02 X35 Y12 Z-2 R5", "G00 X5 Y30 Z-3",
             "G85 R6 D2 Z2", "G00 X5 Y30 Z5", "M30"}),
  };
  for (const std::string& program : programs) {
    ASSERT_FALSE(program.empty());
    const std::string dir = ScratchDir();
    const std::string path = WriteFile(dir + "/prog.cnc", program);
    const Outputs plain = RunOutputs(path, {});
    ASSERT_FALSE(plain.steps.empty());
    ASSERT_FALSE(plain.log.empty());
    for (const char* tool : {"flat", "ball"}) {
      SCOPED_TRACE(tool);
      const Outputs stocked = RunOutputs(
          path, {"--heightmap", dir + "/map.png", "--stock-png", dir + "/depth.png", "--tool", tool});
      EXPECT_TRUE(stocked.steps == plain.steps);
      EXPECT_TRUE(stocked.picture == plain.picture);
      EXPECT_TRUE(stocked.log == plain.log);
      EXPECT_TRUE(DecodePngGrey16(ReadFile(dir + "/map.png")).has_value());
    }
  }
}

}  // namespace
}  // namespace cnc::test
