#include "ui/code_page.h"

#include <algorithm>
#include <cstddef>

namespace {

// UTF-8 bytes of the character whose first byte is `lead`; a stray continuation byte counts as
// one character so that nothing is ever split or skipped.
size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Bytes the character takes in the double-byte code page the names are measured in.
int codePageBytes(unsigned char lead) { return lead < 0x80 ? 1 : 2; }

}  // namespace

int codePageLength(std::string_view text) {
  int total = 0;
  for (size_t i = 0; i < text.size(); i += utf8Length(static_cast<unsigned char>(text[i])))
    total += codePageBytes(static_cast<unsigned char>(text[i]));
  return total;
}

std::string shortenText(const std::string& text, int maxBytes, const std::string& suffix) {
  if (codePageLength(text) < maxBytes) return text;
  // Whole characters while they start within the first maxBytes bytes: a double-byte character
  // starting at the last byte is kept whole, one byte over.
  size_t end = 0;
  for (int counted = 0; end < text.size() && counted < maxBytes;) {
    const unsigned char lead = static_cast<unsigned char>(text[end]);
    counted += codePageBytes(lead);
    end = std::min(text.size(), end + utf8Length(lead));
  }
  return text.substr(0, end) + suffix;
}
