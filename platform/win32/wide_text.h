// Texts are UTF-8 throughout the program and UTF-16 at every Windows call: these convert at that
// border. Invalid input is replaced (U+FFFD), never dropped silently or allowed to overrun.
#pragma once

#include <string>
#include <string_view>

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
