#include "scratch_folder.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// std::filesystem reads a plain std::string in the locale's code page on Windows; our paths are
// UTF-8 everywhere.
fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string toUtf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::string makeScratchFolder(const std::string& stem) {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return {};
  // A random start keeps concurrent test runs from queueing behind each other's numbers.
  std::mt19937 numbers{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / fromUtf8(stem + "-" + std::to_string(numbers() % 1000000));
    if (fs::create_directory(candidate, error)) return toUtf8(candidate);
  }
  return {};
}

void removeScratchFolder(const std::string& path) {
  if (path.empty()) return;
  std::error_code ignored;
  fs::remove_all(fromUtf8(path), ignored);
}

std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(fromUtf8(path), error), end; !error && it != end; it.increment(error))
    names.push_back(toUtf8(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

bool pathExists(const std::string& path) {
  std::error_code ignored;
  return fs::exists(fromUtf8(path), ignored);
}
