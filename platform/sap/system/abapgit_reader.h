// Dictionary objects as abapGit serializes them: tables and structures
// (NAME.tabl.xml), data elements (NAME.dtel.xml) and domains
// (NAME.doma.xml), read from files and folders as they stand, before any
// type is resolved or checked against a system.
#pragma once

#include <string>
#include <vector>

namespace r3sim {

// A text of an object in one language (DD02T, DD01T, DD07T).
struct LanguageText {
  std::string language;
  std::string text;
};

// One DD03P entry: a field, or a ".INCLUDE" row naming a structure.
struct SourceField {
  std::string name;
  bool key = false;
  std::string rollname;
  std::string comptype;  // E data element, S include, blank predefined type
  std::string datatype;
  int leng = 0;
  int decimals = 0;
  std::string reftable;
  std::string reffield;
  std::string precfield;  // the included structure
};

struct TableSource {
  std::string file;
  std::string name;
  std::string tabclass;  // TRANSP or INTTAB; anything else is refused later
  std::string contflag;  // delivery class
  std::vector<LanguageText> texts;
  std::string authGroup;  // TDDAT-CCLASS of the delivery settings; empty: none
  std::vector<SourceField> fields;
};

// The texts of a data element in one language (DD04T).
struct ElementTexts {
  std::string language;
  std::string ddtext;     // short description
  std::string reptext;    // heading
  std::string scrtextS;   // short field label
  std::string scrtextM;   // medium
  std::string scrtextL;   // long
};

struct DataElementSource {
  std::string file;
  std::string name;
  std::string domname;
  std::string refkind;  // D domain, blank predefined type, R reference (refused later)
  std::string datatype;
  int leng = 0;
  int decimals = 0;
  std::vector<ElementTexts> texts;
};

// One fixed value or range of a domain (DD07L), with its texts (DD07T).
struct DomainValue {
  int position = 0;
  std::string low;
  std::string high;
  std::vector<LanguageText> texts;
};

struct DomainSource {
  std::string file;
  std::string name;
  std::string datatype;
  int leng = 0;
  int decimals = 0;
  int outputlen = 0;
  bool lowercase = false;
  bool signflag = false;
  std::vector<LanguageText> texts;
  std::vector<DomainValue> values;
};

struct AbapGitObjects {
  std::vector<TableSource> tables;
  std::vector<DataElementSource> dataElements;
  std::vector<DomainSource> domains;
};

// Reads every path: a file, or a folder searched recursively for
// *.tabl.xml, *.dtel.xml and *.doma.xml (other files of an abapGit folder
// are passed over; a file named directly must be one of these). Files are
// read in path order. On failure returns false with error naming the file
// (and the line, for XML that does not parse) and what is wrong.
bool ReadAbapGitObjects(const std::vector<std::string>& paths, AbapGitObjects& objects, std::string& error);

}  // namespace r3sim
