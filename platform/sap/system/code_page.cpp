// UTF-8 in the system file, Latin-1 towards the runtime.
#include "code_page.h"

namespace r3sim {

namespace {

// Length of the UTF-8 sequence that starts at text[i] and its code point;
// 0 when the bytes there are not a well-formed sequence.
size_t DecodeOne(std::string_view text, size_t i, unsigned& codePoint) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  unsigned cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  codePoint = cp;
  return length;
}

}  // namespace

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned cp = 0;
    size_t n = DecodeOne(utf8, i, cp);
    if (n == 0) {
      out.push_back('#');
      ++i;
      continue;
    }
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '#');
    i += n;
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

std::string Utf8Prefix(std::string_view utf8, size_t characters) {
  size_t i = 0;
  for (size_t count = 0; count < characters && i < utf8.size(); ++count) {
    unsigned cp = 0;
    size_t n = DecodeOne(utf8, i, cp);
    i += n == 0 ? 1 : n;
  }
  return std::string(utf8.substr(0, i));
}

abap::SqlValue ToLogonCodePage(abap::SqlValue value) {
  if (value.kind == abap::SqlValue::Kind::Text && !IsAscii(value.text)) value.text = Utf8ToLatin1(value.text);
  return value;
}

abap::SqlValue FromLogonCodePage(abap::SqlValue value) {
  if (value.kind == abap::SqlValue::Kind::Text && !IsAscii(value.text)) value.text = Latin1ToUtf8(value.text);
  return value;
}

}  // namespace r3sim
