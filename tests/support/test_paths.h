// Where the tests find their fixture programs, and scratch folders for logs.
#pragma once

#include <string>

namespace cnc::test {

std::string ProgramsDir();  // tests/programs
std::string SourceDir();    // the repository root
// A fresh empty folder under the system's temporary folder, unique to this call.
std::string ScratchDir();
// Writes bytes to a file (binary) and returns its path.
std::string WriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file (binary); empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace cnc::test
