// What the save dialog starts with, in the form GetSaveFileNameW reads it, apart from the dialog
// so that it can be checked without a user.
#pragma once

#include <string>
#include <vector>

// Each "label (*.a *.b)" becomes the pair "label (*.a *.b)", "*.a;*.b", each ended by a NUL, and
// the list by a second NUL. The patterns are what the label's last parentheses hold; a label
// without them stands for every file ("*"). No filters give the empty string (no filter list).
std::wstring dialogFilters(const std::vector<std::string>& filters);

// Where the dialog starts: the proposed name in its folder, in the file box, so that it opens
// there (an initial folder alone loses to the folder the user last saved in, which Windows
// remembers for the program); for a folder and name too long for the dialog to take together,
// the name alone and the folder as the initial folder. Slashes become backslashes.
struct DialogStart {
  std::wstring file;
  std::wstring folder;  // empty when the file box names it
};
DialogStart dialogStart(const std::string& folder, const std::string& fileName);
