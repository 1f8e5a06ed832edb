// Composing the 72-character source lines of a program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote/source_lines.h"

namespace r3 {
namespace {

// Collects the lines as the server would see them, trailing blanks removed
// (every line must be blank-filled to exactly 72 characters).
class LineCollector final : public SourceLineSink {
 public:
  char* AppendLine() noexcept override {
    if (capacity_ == 0) return nullptr;
    --capacity_;
    storage_.emplace_back(kSourceLineLength, '#');
    return storage_.back().data();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : storage_) {
      EXPECT_EQ(line.find('#'), std::string::npos) << "unfilled bytes in " << line;
      lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
    return lines;
  }
  void LimitTo(std::size_t lines) { capacity_ = lines; }

 private:
  std::vector<std::string> storage_;
  std::size_t capacity_ = 1000;
};

struct TextCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(AppendProgramText, Cases) {
  const std::string eighty(80, 'a');
  const TextCase cases[] = {
      {"CR LF lines", "REPORT z.\r\nDATA x.\r\n", {"REPORT z.", "DATA x."}},
      {"empty lines vanish", "a\r\n\r\n\r\nb\n\nc\r", {"a", "b", "c"}},
      {"blank line stays", "a\r\n   \r\nb", {"a", "", "b"}},
      {"long comment line is cut", "*" + eighty + "\r\n", {"*" + std::string(71, 'a')}},
      {"empty text", "", {}},
  };
  for (const TextCase& c : cases) {
    LineCollector sink;
    EXPECT_EQ(AppendProgramText(sink, c.text.c_str(), nullptr), SourceStatus::Ok) << c.name;
    EXPECT_EQ(sink.Lines(), c.lines) << c.name;
  }
}

TEST(AppendLineList, EmptyElementsStayBlankLines) {
  const char* const lines[] = {"FORM getdata.", "", "  x = 1.", "ENDFORM."};
  SourceLineArray list(lines, 4);
  LineCollector sink;
  EXPECT_EQ(AppendLineList(sink, list, nullptr), SourceStatus::Ok);
  EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"FORM getdata.", "", "  x = 1.", "ENDFORM."}));
}

// A line longer than 72 characters is cut when all it loses is blanks and
// comment text, and refused when it would lose program text.
TEST(AppendSourceLine, LongLines) {
  // Pads head with filler up to column 72, then appends tail past it.
  auto line = [](std::string head, char filler, const std::string& tail) {
    head.resize(kSourceLineLength, filler);
    return head + tail;
  };
  struct Case {
    const char* name;
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {"comment line with a quote", line("* it's a comment", 'c', "cc 'x' \"y"), false},
      {"short literal, long comment", line("  x = 'a'. \" it's", 'c', "ccccc"), false},
      {"blanks past the line", line("  x = 'a'.", ' ', "      "), false},
      {"comment mark inside a literal", line("  x = '\"'. y = 1", ' ', "  z = 2."), true},
      {"doubled quote stays in the literal", line("  x = 'it''s \"", 'v', "vv'."), true},
      {"literal past the line", line("  where matnr = '", 'M', "MM'."), true},
      {"backquoted literal holding a comment mark", line("  x = `a \"", 'v', "vv`."), true},
      {"backquoted literal holding a quote", line("  x = `it's`. \"", 'c', "cc'x'"), false},
      {"code past the line", line("  data x", ' ', "type c."), true},
      {"literal ends at column 72", line("  x = '", 'v', "").substr(0, 71) + "' \" c", false},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.text.size(), kSourceLineLength) << c.name;
    char errorText[255] = "";
    LineCollector sink;
    SourceStatus status = AppendSourceLine(sink, c.text.c_str(), c.text.size(), errorText);
    if (c.refused) {
      EXPECT_EQ(status, SourceStatus::LineTooLong) << c.name;
      EXPECT_TRUE(sink.Lines().empty()) << c.name << ": nothing of the line is sent";
      std::string text = errorText;
      EXPECT_EQ(text.rfind("R/3 error:\n", 0), 0u) << c.name << ": " << text;
      EXPECT_NE(text.find(c.text.substr(kSourceLineLength)), std::string::npos)
          << c.name << ": the text does not name what would be cut: " << text;
    } else {
      EXPECT_EQ(status, SourceStatus::Ok) << c.name;
      std::string kept = c.text.substr(0, kSourceLineLength);
      EXPECT_EQ(sink.Lines(),
                std::vector<std::string>{kept.substr(0, kept.find_last_not_of(' ') + 1)})
          << c.name;
    }
  }

  std::string fits = "  where matnr = '" + std::string(54, 'M') + "'";
  ASSERT_EQ(fits.size(), kSourceLineLength);
  LineCollector sink;
  EXPECT_EQ(AppendSourceLine(sink, fits.c_str(), fits.size(), nullptr), SourceStatus::Ok);
}

TEST(AppendSourceLine, NoStorage) {
  LineCollector sink;
  sink.LimitTo(1);
  EXPECT_EQ(AppendProgramText(sink, "a\r\nb\r\n", nullptr), SourceStatus::NoStorage);
}

}  // namespace
}  // namespace r3
