// The code-page conversion between the user's UTF-8 and the system's
// Latin-1: every character Latin-1 has goes across as its byte; a broken
// sequence or a character Latin-1 lacks is refused, never replaced.
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "driver_error.h"

namespace {

std::string ToLatin1(const std::string& text, bool secret = false) {
  try {
    return host::Utf8ToLatin1(text, "the value", secret);
  } catch (const host::HostError& error) {
    return std::string("refused: ") + error.what();
  }
}

TEST(CodePageTest, UserTextsGoToLatin1ExactlyOrAreRefused) {
  const struct {
    const char* utf8;
    const char* expected;  // Latin-1 bytes, or the whole refusal
  } cases[] = {
      {"MAKTX", "MAKTX"},
      {"Ma\xC3\x9F M6", "Ma\xDF M6"},                     // ß
      {"*\xC3\xBC*", "*\xFC*"},                           // ü in a pattern
      {"\xC3\xBF", "\xFF"},                               // ÿ, the last character of Latin-1
      {"\xC2\x80", "\x80"},                               // U+0080 is Latin-1's too
      {"\xCE\xA9*", "refused: the value: \"\xCE\xA9\" (U+03A9) is not a character of the logon code page (Latin-1)"},
      {"\xE2\x82\xAC", "refused: the value: \"\xE2\x82\xAC\" (U+20AC) is not a character of the logon code page (Latin-1)"},
      {"\xF0\x9F\x98\x80", "refused: the value: \"\xF0\x9F\x98\x80\" (U+1F600) is not a character of the logon code page (Latin-1)"},
      // An ANSI byte where UTF-8 was expected: refused, and the star after it is not swallowed.
      {"\xFC*", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xFC)"},
      {"a\xC3", "refused: the value: not UTF-8 text (a broken sequence at byte 2, 0xC3)"},
      {"\xC3(", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xC3)"},
      {"\xE2\x82*", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xE2)"},
      {"\x80", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0x80)"},
      {"\xC0\xAF", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xC0)"},      // overlong /
      {"\xE0\x80\xAF", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xE0)"},  // overlong /
      {"\xED\xA0\x80", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xED)"},  // a surrogate
      {"\xF4\x90\x80\x80", "refused: the value: not UTF-8 text (a broken sequence at byte 1, 0xF4)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToLatin1(c.utf8), c.expected) << c.utf8;
}

TEST(CodePageTest, APasswordIsRefusedWithoutItsCharacters) {
  EXPECT_EQ(ToLatin1("p\xC3\xA4ss", true), "p\xE4ss");
  EXPECT_EQ(ToLatin1("p\xCE\xA9ss", true), "refused: the value holds a character that the logon code page (Latin-1) lacks");
  EXPECT_EQ(ToLatin1("p\xFCss", true), "refused: the value is not UTF-8 text");
}

TEST(CodePageTest, SystemTextsAndWindowsTextsBecomeUtf8) {
  EXPECT_EQ(host::Latin1ToUtf8("Ma\xDF \xFC\xFF"), "Ma\xC3\x9F \xC3\xBC\xC3\xBF");
  EXPECT_EQ(host::Latin1ToUtf8("\x80"), "\xC2\x80") << "Latin-1, not a Windows code page";
  EXPECT_EQ(host::Utf16ToUtf8(u"Ma\u00DF \u03A9", "the command line"), "Ma\xC3\x9F \xCE\xA9");
  EXPECT_EQ(host::Utf16ToUtf8(u"\U0001F600", "the command line"), "\xF0\x9F\x98\x80");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_THROW(host::Utf16ToUtf8(lone, "the command line"), host::HostError);
}

}  // namespace
