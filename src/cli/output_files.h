// The output files of cncsim-run (--png, --steps): opened and checked before the run, so that no
// output overwrites the program, its log or another output, and nothing is emptied by a run that
// is then refused; written after the run through the descriptors kept open.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cnc::cli {

// One output named on the command line.
struct OutputFile {
  std::string what;  // "image", "step file": for the messages
  std::string path;
  int fd = -1;           // open from Prepare until Close
  bool regular = false;  // a regular file (created or emptied); else a FIFO with a reader or a device
  dev_t dev = 0;         // identity of the open file, for the removal after a failed write
  ino_t ino = 0;

  OutputFile(std::string whatText, std::string pathText) : what(std::move(whatText)), path(std::move(pathText)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();
};

// Opens every output without creating or emptying any, refuses an output that is the program,
// the program's log or another output (the same device and inode, or the same path for a file
// not there yet), a folder, or a FIFO no program reads; then, once every check has passed,
// creates the missing files and empties the regular ones. A FIFO with a reader and a device are
// written as they are. Returns the first refusal in plain words, or "" when all are ready.
std::string PrepareOutputs(const std::string& program, const std::vector<OutputFile*>& outputs);

// Closes the output; returns 0 or the errno of the close.
int CloseOutput(OutputFile& out);

// After a write that failed: a regular file is removed (it would hold half an output), when its
// name still names the file written. Returns what happened, for the message.
std::string RemoveFailedOutput(OutputFile& out);

}  // namespace cnc::cli
