// The dictionary of a system file as abapGit XML definitions, so that an
// independent ABAP checker knows the tables and structures the programs use.
// Every active table, view and structure becomes NAME.tabl.xml (views too:
// their fields are in DD03L, their join is not needed for type checks).
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "dictionary.h"
#include "field_types.h"
#include "sqlite_db.h"
#include "system_admin.h"
#include "system_schema.h"

namespace r3sim {

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Numc(int value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits;
}

// abapGit's file name of an object: lower case, "/" written as "#".
std::string FileName(const std::string& name) {
  std::string out;
  for (char c : name) out += c == '/' ? '#' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out + ".tabl.xml";
}

std::string Definition(const abap::DictStructure& s, const std::string& text, const std::string& contflag) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<abapGit version=\"v1.0.0\" serializer=\"LCL_OBJECT_TABL\" serializer_version=\"v1.0.0\">\n"
      " <asx:abap xmlns:asx=\"http://www.sap.com/abapxml\" version=\"1.0\">\n"
      "  <asx:values>\n"
      "   <DD02V>\n";
  x += "    <TABNAME>" + Escape(s.name) + "</TABNAME>\n";
  x += "    <DDLANGUAGE>E</DDLANGUAGE>\n";
  x += "    <TABCLASS>" + Escape(s.tabclass) + "</TABCLASS>\n";
  if (!text.empty()) x += "    <DDTEXT>" + Escape(text) + "</DDTEXT>\n";
  if (!contflag.empty() && s.tabclass != "INTTAB") x += "    <CONTFLAG>" + Escape(contflag) + "</CONTFLAG>\n";
  x += "   </DD02V>\n   <DD03P_TABLE>\n";
  for (const abap::DictField& f : s.fields) {
    x += "    <DD03P>\n";
    x += "     <FIELDNAME>" + Escape(f.name) + "</FIELDNAME>\n";
    if (f.keyflag) x += "     <KEYFLAG>X</KEYFLAG>\n";
    x += "     <INTTYPE>" + Escape(std::string(1, f.inttype)) + "</INTTYPE>\n";
    x += "     <INTLEN>" + Numc(f.intlen) + "</INTLEN>\n";
    if (f.keyflag) x += "     <NOTNULL>X</NOTNULL>\n";
    x += "     <DATATYPE>" + Escape(f.datatype) + "</DATATYPE>\n";
    x += "     <LENG>" + Numc(f.leng) + "</LENG>\n";
    x += "     <DECIMALS>" + Numc(f.decimals) + "</DECIMALS>\n";
    x += "    </DD03P>\n";
  }
  x += "   </DD03P_TABLE>\n  </asx:values>\n </asx:abap>\n</abapGit>\n";
  return x;
}

}  // namespace

bool WriteAbapGitDictionary(const std::string& path, const std::string& folder, std::string& error) {
  return UseSystemFile(path, Database::Mode::ReadOnly, error, [&](Database& db) {
    std::filesystem::create_directories(folder);
    Statement names = db.Prepare(
        "SELECT L.TABNAME, L.CONTFLAG, COALESCE((SELECT DDTEXT FROM DD02T T WHERE T.TABNAME = L.TABNAME "
        "AND T.AS4LOCAL = 'A' AND T.DDLANGUAGE = 'E'), '') FROM DD02L L WHERE L.AS4LOCAL = 'A' ORDER BY L.TABNAME");
    while (names.Step()) {
      std::string name = TrimRight(names.Text(0));
      std::optional<abap::DictStructure> s = ReadStructure(db, name);
      if (!s) continue;
      std::ofstream out(std::filesystem::path(folder) / FileName(name), std::ios::binary | std::ios::trunc);
      out << Definition(*s, TrimRight(names.Text(2)), TrimRight(names.Text(1)));
      if (!out) {
        error = "cannot write the definition of " + name + " into " + folder;
        return false;
      }
    }
    return true;
  });
}

}  // namespace r3sim
