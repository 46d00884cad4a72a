// cncsim-run on programs of both dialects as a user's script sees it: every ISO fixture run with
// --moves and compared with its hand-worked moves, the exit status and the report of lines passed
// over, notes and errors; --moves of a native program; files with LF line ends; --dialect and -v;
// a run that draws nothing is never silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/run_tool.h"
#include "support/run_harness.h"
#include "support/test_paths.h"

namespace cnc::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Fields(const std::string& line, size_t most = std::string::npos) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() + 1 < most) {
    const size_t comma = line.find(',', at);
    if (comma == std::string::npos) break;
    fields.push_back(line.substr(at, comma - at));
    at = comma + 1;
  }
  fields.push_back(line.substr(at));
  return fields;
}

struct Move {
  std::string line, kind;
  double x = 0, y = 0, z = 0;
};

// The rows of a moves CSV after its header, which must be "line,kind,x,y,z".
std::vector<Move> ReadMoves(const std::string& path) {
  const std::vector<std::string> lines = SplitLines(ReadFile(path));
  std::vector<Move> moves;
  EXPECT_FALSE(lines.empty()) << path;
  if (lines.empty()) return moves;
  EXPECT_EQ(lines[0], "line,kind,x,y,z") << path;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    EXPECT_EQ(f.size(), 5u) << path << ": " << lines[i];
    if (f.size() != 5) continue;
    moves.push_back({f[0], f[1], std::stod(f[2]), std::stod(f[3]), std::stod(f[4])});
  }
  return moves;
}

// Moves the same within 0.01 mm (one step of the machine) plus the rounding of three decimals.
void ExpectSameMoves(const std::vector<Move>& actual, const std::vector<Move>& expected, const std::string& name) {
  EXPECT_EQ(actual.size(), expected.size()) << name;
  for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    const Move& a = actual[i];
    const Move& e = expected[i];
    const std::string where = name + " move " + std::to_string(i + 1) + " (line " + e.line + ")";
    EXPECT_EQ(a.line, e.line) << where;
    EXPECT_EQ(a.kind, e.kind) << where;
    EXPECT_NEAR(a.x, e.x, 0.0100001) << where;
    EXPECT_NEAR(a.y, e.y, 0.0100001) << where;
    EXPECT_NEAR(a.z, e.z, 0.0100001) << where;
  }
}

struct Event {
  uint32_t line = 0;
  std::string kind, detail;
};

std::vector<Event> ReadEvents(const std::string& path) {
  std::vector<Event> events;
  if (!fs::exists(path)) return events;
  const std::vector<std::string> lines = SplitLines(ReadFile(path));
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i], 3);
    if (f.size() < 2) continue;
    events.push_back({static_cast<uint32_t>(std::stoul(f[0])), f[1], f.size() > 2 ? f[2] : ""});
  }
  return events;
}

std::vector<std::string> IsoFixtures() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ProgramsDir() + "/iso")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".moves.csv") || name.ends_with(".events")) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Stem(const std::string& name) {
  return name.substr(0, name.rfind('.'));
}

// The tool radius 0: the compensation's programmed path is its tool path, as the fixture's moves
// are written.
TEST(IsoFixturesThroughTheTool, EveryMoveStatusAndReportAsWorkedOutByHand) {
  const std::vector<std::string> names = IsoFixtures();
  ASSERT_GE(names.size(), 30u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string dir = ScratchDir();
    const std::string program = WriteFile(dir + "/" + name, ReadFile(ProgramsDir() + "/iso/" + name));
    const std::string moves = dir + "/moves.csv", report = dir + "/report.json";
    const ToolResult r = RunTool({"--radius", "0", "--moves", moves, "--report", report, program});
    const std::string base = ProgramsDir() + "/iso/" + Stem(name);
    ExpectSameMoves(ReadMoves(moves), ReadMoves(base + ".moves.csv"), name);

    const std::vector<Event> events = ReadEvents(base + ".events");
    std::vector<const Event*> passed, notes;
    const Event* error = nullptr;
    for (const Event& e : events) {
      if (e.kind == "unsupported") passed.push_back(&e);
      if (e.kind == "note") notes.push_back(&e);
      if (e.kind == "error") error = &e;
    }
    // An error of the program is a fault (4); lines passed over give 6 when the run reached the end.
    const int status = error != nullptr ? 4 : !passed.empty() ? 6 : 0;
    EXPECT_EQ(r.status, status) << r.err;
    const nlohmann::json j = nlohmann::json::parse(ReadFile(report));
    EXPECT_EQ(j["dialect"], "iso");
    EXPECT_EQ(j["status"], status == 4 ? "fault" : status == 6 ? "passed_over" : "end");
    EXPECT_EQ(j["passed_over_count"], passed.size());
    ASSERT_EQ(j["passed_over"].size(), passed.size());
    for (size_t i = 0; i < passed.size(); ++i) {
      const std::vector<std::string> f = Fields(passed[i]->detail, 2);
      EXPECT_EQ(j["passed_over"][i]["line"], passed[i]->line);
      EXPECT_EQ(j["passed_over"][i]["construct"], f[0]);
      EXPECT_EQ(j["passed_over"][i]["text"], f.size() > 1 ? f[1] : "");
    }
    if (!passed.empty()) {
      // The first line passed over and how many, on stderr.
      EXPECT_NE(r.err.find(std::to_string(passed.size()) + (passed.size() == 1 ? " line was" : " lines were") +
                           " passed over, not run; the first, line " + std::to_string(passed[0]->line) + ": "),
                std::string::npos)
          << r.err;
    }
    ASSERT_EQ(j["notes"].size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(j["notes"][i]["line"], notes[i]->line);
      EXPECT_EQ(j["notes"][i]["text"], notes[i]->detail);
    }
    if (error != nullptr) {
      EXPECT_EQ(j["fault"]["line"], error->line);
      const std::string text = j["fault"]["text"];
      // "line N (the file line as written): the reason"
      EXPECT_EQ(text.rfind("line " + std::to_string(error->line) + " (", 0), 0u) << text;
      EXPECT_TRUE(text.ends_with("): " + error->detail)) << text;
      EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    } else {
      EXPECT_TRUE(j["fault"].is_null()) << j["fault"].dump();
    }
  }
}

// The native dialect's moves: a rapid, a feed move, an arc, the pieces of a pocket (cycle), in
// millimetres in the program's frame (the work offset taken off); an inch program converted.
TEST(MovesFile, TellsEveryMoveOfANativeProgramInMillimetres) {
  const std::string program =
      WriteFile(ScratchDir() + "/native.cnc",
                "G71\r\nG00X10Y5Z2\r\nG01X10Y5Z-1\r\nG02X20Y15Z-1I10J0\r\nG86X4Y4I0D2Z1\r\nG00X0Y0Z5\r\nM30\r\n");
  const std::string moves = fs::path(program).parent_path().string() + "/m.csv";
  const ToolResult r = RunTool({"--radius", "5", "--offset", "3,-2", "--moves", moves, program});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Move> got = ReadMoves(moves);
  ASSERT_GE(got.size(), 5u);
  ExpectSameMoves(std::vector<Move>(got.begin(), got.begin() + 3),
                  {{"2", "rapid", 10, 5, 2}, {"3", "feed", 10, 5, -1}, {"4", "arc", 20, 15, -1}}, "native");
  // The pocket's pieces, all of line 5, all within its 4 x 4 mm about (20, 15).
  size_t pieces = 0;
  for (size_t i = 3; i + 1 < got.size(); ++i) {
    EXPECT_EQ(got[i].line, "5");
    EXPECT_EQ(got[i].kind, "cycle");
    EXPECT_LE(std::fabs(got[i].x - 20), 2.0001);
    EXPECT_LE(std::fabs(got[i].y - 15), 2.0001);
    ++pieces;
  }
  EXPECT_GT(pieces, 3u);
  ExpectSameMoves({got.back()}, {{"6", "rapid", 0, 0, 5}}, "native");

  // Inch: 39 steps per inch; X1 is 39 steps, 25.4 mm; Z in whole inches.
  const std::string inch = WriteFile(ScratchDir() + "/inch.cnc", "G70\r\nG00X1Y2Z1\r\nG01X3Y2Z-1\r\nM30\r\n");
  const std::string inchMoves = fs::path(inch).parent_path().string() + "/m.csv";
  ASSERT_EQ(RunTool({"--moves", inchMoves, inch}).status, 0);
  ExpectSameMoves(ReadMoves(inchMoves), {{"2", "rapid", 25.4, 50.8, 25.4}, {"3", "feed", 76.2, 50.8, -25.4}}, "inch");
}

// A file without any CR ends its lines at LF; a file with a CR keeps the CR rule, in which a bare
// LF is a byte of its line (so such a file may read as one line, and is then told why it draws
// nothing).
TEST(LineEnds, LfFilesRunLineByLineAndAFileThatDrawsNothingSaysWhy) {
  const std::string lf = WriteFile(ScratchDir() + "/lf.cnc", "G71\nG00X10Y10Z2\nG01X10Y10Z-1\nG01X20Y10Z-1\nM30\n");
  const std::string crlf =
      WriteFile(ScratchDir() + "/crlf.cnc", "G71\r\nG00X10Y10Z2\r\nG01X10Y10Z-1\r\nG01X20Y10Z-1\r\nM30\r\n");
  const ToolResult a = RunTool({lf});
  const ToolResult b = RunTool({crlf});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.err, "");
  EXPECT_EQ(a.out.substr(0, a.out.find(" ms=")), b.out.substr(0, b.out.find(" ms=")));
  // The logs differ only in the title (the program's name).
  std::vector<std::string> la = SplitLines(ReadFile(fs::path(lf).replace_extension(".LOG").string()));
  std::vector<std::string> lb = SplitLines(ReadFile(fs::path(crlf).replace_extension(".LOG").string()));
  ASSERT_FALSE(la.empty());
  ASSERT_FALSE(lb.empty());
  EXPECT_EQ(std::vector<std::string>(la.begin() + 1, la.end()), std::vector<std::string>(lb.begin() + 1, lb.end()));

  struct Case {
    const char* name;
    const char* text;
    const char* dialect;  // asked for, and told in the report
    int status;
    const char* says;
  };
  const Case cases[] = {
      // One CR: the CR rule, the LF lines are one line, and no line is a move of the dialect.
      {"mixed.cnc", "X10\nG00X10Y10Z2\nG01X10Y10Z-1\r\n", "native", 0,
       "nothing was drawn: no line of the program is a move of the native dialect"},
      {"comments.cnc", "; only a comment\r\n\r\n", "native", 0,
       "nothing was drawn: the program holds no line to run (only comments and blank lines)"},
      {"early_end.ngc", "G21 G90\nM30\nG0 X10\n", "iso", 0,
       "nothing was drawn: the program ends at line 2 before its first move"},
      {"all_passed.ngc", "G21\n#1 = 5\nG1 X#1 F100\n", "iso", 6,
       "nothing was drawn: the program has no line that moves the tool; 2 lines were passed over (the first, "
       "line 2: #parameter)"},
  };
  for (const Case& c : cases) {
    const std::string program = WriteFile(ScratchDir() + "/" + c.name, c.text);
    const std::string report = fs::path(program).parent_path().string() + "/r.json";
    const ToolResult r = RunTool({"--dialect", c.dialect, "--report", report, program});
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    const nlohmann::json j = nlohmann::json::parse(ReadFile(report));
    EXPECT_EQ(j["dialect"], c.dialect) << c.name;
    EXPECT_EQ(j["moves"], 0u) << c.name;
    ASSERT_TRUE(j["nothing_drawn"].is_string()) << c.name;
    EXPECT_NE(j["nothing_drawn"].get<std::string>().find(c.says), std::string::npos) << c.name;
  }
}

// --dialect chooses; auto decides by the file and says why; -v tells the choice on stderr.
TEST(DialectOption, ChoosesAndTellsWhy) {
  const std::string iso = WriteFile(ScratchDir() + "/part.cnc", "(a comment)\nG21 G0 X10 Y10 Z2\nG1 Z-1 F100\nM30\n");
  const std::string report = fs::path(iso).parent_path().string() + "/r.json";
  struct Case {
    std::vector<std::string> args;
    const char* dialect;
    const char* reason;
  };
  const Case cases[] = {
      {{}, "iso", "ISO: parentheses comment at line 1"},
      {{"--dialect", "auto"}, "iso", "ISO: parentheses comment at line 1"},
      {{"--dialect=iso"}, "iso", "ISO: chosen by the user"},
      {{"--dialect", "native"}, "native", "native: chosen by the user"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-v", "--report", report, iso});
    const ToolResult r = RunTool(args);
    const nlohmann::json j = nlohmann::json::parse(ReadFile(report));
    EXPECT_EQ(j["dialect"], c.dialect);
    EXPECT_EQ(j["dialect_reason"], c.reason);
    EXPECT_NE(r.err.find(iso + ": dialect " + c.dialect + " (" + c.reason + ")"), std::string::npos) << r.err;
  }
  // Without -v the choice is not told.
  EXPECT_EQ(RunTool({iso}).err, "");
  for (const char* bad : {"ISO", "rs274", ""}) {
    const ToolResult r = RunTool({"--dialect", bad, iso});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.out, "");
  }
}

// The ISO examples: each is chosen as ISO, runs to its end without a note, a line passed over or a
// warning, and draws. The run logs a user's runs leave beside them are no examples.
TEST(IsoExamples, RunToTheirEndInTheIsoDialect) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(SourceDir() + "/examples/iso")) {
    if (entry.path().extension() == ".LOG") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string program = WriteFile(ScratchDir() + "/" + name, ReadFile(entry.path().string()));
    const std::string report = fs::path(program).parent_path().string() + "/r.json";
    const ToolResult r = RunTool({"--offset", "auto", "--report", report, program});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json j = nlohmann::json::parse(ReadFile(report));
    EXPECT_EQ(j["dialect"], "iso");
    EXPECT_GT(j["moves"].get<uint64_t>(), 10u);
    EXPECT_EQ(j["notes"], nlohmann::json::array());
    EXPECT_EQ(j["warnings"], nlohmann::json::array());
    ++count;
  }
  EXPECT_GE(count, 4u);
}

}  // namespace
}  // namespace cnc::test
