// Folders for the files a test writes, made the same way on Linux and Windows: a new, empty
// folder under the system's temporary folder (/tmp, or the user's Temp folder on Windows). Paths
// are UTF-8, in the platform's own form, without a trailing separator.
#pragma once

#include <string>
#include <vector>

// A new folder named stem-<number>; empty when none could be made.
std::string makeScratchFolder(const std::string& stem);
// Removes the folder and everything in it; nothing happens to a path that is not there.
void removeScratchFolder(const std::string& path);
// The names of what the folder holds, sorted; empty for a folder that cannot be read.
std::vector<std::string> folderEntries(const std::string& path);
// True when something (a file, a folder) is at the path.
bool pathExists(const std::string& path);
