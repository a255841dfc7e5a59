/*
 * Finds the extension a save filter names with plain string searches, and tells whether a path
 * exists with lstat.
 */
#include "platform/x11/save_names.h"

#include <sys/stat.h>

std::string filterSuffix(const std::string& filter) {
  const size_t open = filter.rfind('(');
  if (open == std::string::npos) return "";
  const size_t star = filter.find("*.", open);
  // npos when no "*." follows the last '(' or nothing ends the extension, so "(*.png" gives "".
  const size_t end = star == std::string::npos ? star : filter.find_first_of(" ;)", star + 2);
  if (end == std::string::npos) return "";
  const std::string suffix = filter.substr(star + 2, end - star - 2);
  // A wildcard extension is refused: "(*.*)" cuts out "*" and gives "".
  return suffix.find_first_of("*?[") == std::string::npos ? suffix : "";
}

bool nameIsTaken(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}
