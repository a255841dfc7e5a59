// Texts measured as the program measures them for its boxes: in the double-byte code page of
// its Chinese faces, one byte per ASCII character and two per any other. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

// The text's length in the double-byte code page: 1 byte per ASCII character, 2 per other.
int codePageLength(std::string_view text);
// The text cut to about maxBytes bytes of the double-byte code page (1 per ASCII character, 2 per
// other character; a character is never split) followed by the suffix; a text shorter than
// maxBytes comes back unchanged.
std::string shortenText(const std::string& text, int maxBytes, const std::string& suffix);
