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
      {"long line without a value is cut", eighty + "\r\n", {std::string(72, 'a')}},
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

TEST(AppendSourceLine, LongLineWithQuotedValueIsRefused) {
  std::string line = "  where matnr = '" + std::string(70, 'M') + "'";
  char errorText[255] = "";
  LineCollector sink;
  EXPECT_EQ(AppendSourceLine(sink, line.c_str(), line.size(), errorText),
            SourceStatus::ValueTooLong);
  EXPECT_TRUE(sink.Lines().empty()) << "nothing of the line is sent";
  std::string text = errorText;
  EXPECT_EQ(text.rfind("R/3 error:\n", 0), 0u) << text;
  EXPECT_NE(text.find("'MMMM"), std::string::npos) << text;

  std::string fits = "  where matnr = '" + std::string(54, 'M') + "'";
  ASSERT_EQ(fits.size(), kSourceLineLength);
  EXPECT_EQ(AppendSourceLine(sink, fits.c_str(), fits.size(), errorText), SourceStatus::Ok);
}

TEST(AppendSourceLine, NoStorage) {
  LineCollector sink;
  sink.LimitTo(1);
  EXPECT_EQ(AppendProgramText(sink, "a\r\nb\r\n", nullptr), SourceStatus::NoStorage);
}

}  // namespace
}  // namespace r3
