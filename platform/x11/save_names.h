// The save dialog's decisions about names, apart from the dialog: which extension a bare name
// gets, and which names are taken, so that the user is asked before they are replaced.
#pragma once

#include <string>

// The extension a filter such as "PNG文件(*.png)" stands for: the first "*.ext" in its last
// parentheses. "" for a filter that names no single extension ("所有文件(*)", "(*.*)").
std::string filterSuffix(const std::string& filter);

// Whether anything has this name: a file, a folder, or a symbolic link, also one that points
// nowhere (saving there creates the file it names, so it is no free name either).
bool nameIsTaken(const std::string& path);
