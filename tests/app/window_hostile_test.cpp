// The window among hostile files: a FIFO chosen as the program, a link planted as the log, and a
// long program whose preview STOP and closing the window must end without waiting for it.
#include <sys/stat.h>

#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "support/test_paths.h"
#include "window_fixture.h"

namespace cnc::test {
namespace {

namespace fs = std::filesystem;

using WindowHostile = WindowTest;

// Many G01 lines to and fro in the work: a preview of many lines, a main pass of short moves.
std::string ManyLines(int n) {
  std::string text = "G71\nG00X0Y0Z2\nG01X0Y0Z-1\n";
  for (int i = 0; i < n; ++i)
    text += i % 2 == 0 ? "G01X300Y200Z-1\n" : "G01X0Y0Z-1\n";
  return text + "M30\n";
}

TEST_F(WindowHostile, AFifoAsTheProgramIsRefusedAtOnceWithAMessage) {
  const std::string dir = ScratchDir();
  const std::string fifo = dir + "/pipe.cnc";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  form->OpenProgram(QString::fromStdString(fifo));  // returns at once: nothing waits for a writer
  EXPECT_FALSE(watchdogFired);
  EXPECT_TRUE(form->StatusLine->Problem());
  EXPECT_TRUE(form->StatusLine->Text().contains("a named pipe (FIFO), and only a regular file is loaded"))
      << form->StatusLine->Text().toStdString();
  // Nothing was loaded: DRAW waits for a load that works, and the FIFO is left as it was.
  EXPECT_FALSE(form->LineButton->isEnabled());
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(WindowHostile, ALogPlantedAsALinkIsNotFollowedAndTheUserIsTold) {
  const std::string program = Open("G00X0Y0Z5\nG01X10Z-1\nM02\n", "demo.cnc");
  const std::string victim = ScratchDir() + "/.bashrc";
  WriteFile(victim, "alias ls='ls -F'\n");
  fs::create_symlink(victim, fs::path(program).replace_extension(".LOG"));
  SetRunMode();
  ClickDraw();
  EXPECT_EQ(ReadFile(victim), "alias ls='ls -F'\n");
  EXPECT_TRUE(form->StatusLine->Text().startsWith("Program end reached:"));
  EXPECT_TRUE(form->StatusLine->Text().contains("is a symbolic link, and a log is never written through a link"))
      << form->StatusLine->Text().toStdString();
}

TEST_F(WindowHostile, StopEndsTheFitAndPreviewOfALongProgram) {
  Open(ManyLines(300000));
  SetRunMode();
  // Delivered at the first moment the run lets the window handle input: before the main pass.
  QTimer::singleShot(0, form.get(), [this] { Click(form->Stop1); });
  ClickDraw();
  EXPECT_FALSE(watchdogFired);
  EXPECT_EQ(form->State().BlockCount, 0u) << "the main pass ran after STOP";
  EXPECT_TRUE(form->StatusLine->Text().startsWith("Stopped by STOP after 0 steps"))
      << form->StatusLine->Text().toStdString();
  EXPECT_TRUE(form->LineButton->isEnabled());
}

}  // namespace
}  // namespace cnc::test
