// Fixture paths and scratch files for the tests.
#include "support/test_paths.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace cnc::test {

std::string ProgramsDir() { return CNCSIM_TEST_PROGRAMS; }
std::string SourceDir() { return CNCSIM_SOURCE_DIR; }

// All scratch folders of one test process live under one root that is removed when the process
// ends, so test runs leave nothing behind.
static const std::filesystem::path& ScratchRoot() {
  static const std::filesystem::path root = [] {
    std::filesystem::path r =
        std::filesystem::temp_directory_path() / ("cncsim-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(r);
    std::filesystem::create_directories(r);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchRoot(), ec);
    });
    return r;
  }();
  return root;
}

std::string ScratchDir() {
  static std::atomic<int> counter{0};
  std::filesystem::path dir = ScratchRoot() / std::to_string(counter++);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace cnc::test
