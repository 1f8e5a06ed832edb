// Reading abapGit's XML serializations of tables, data elements and domains
// with libxml2. The values lie in <abapGit><asx:abap><asx:values>: DD02V,
// DD03P_TABLE, DD02_TEXTS and TABL_EXTRAS for a table, DD04V and DD04_TEXTS
// for a data element, DD01V, DD07V_TAB, DD01_TEXTS and DD07_TEXTS for a
// domain. Elements left out hold their initial value, as abapGit writes them.
#include "abapgit_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

namespace r3sim {

namespace {

namespace fs = std::filesystem;

struct ReadError {
  std::string message;
};

enum class Kind { Table, DataElement, Domain, Other };

Kind KindOf(const fs::path& path) {
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto endsWith = [&](const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (endsWith(".tabl.xml")) return Kind::Table;
  if (endsWith(".dtel.xml")) return Kind::DataElement;
  if (endsWith(".doma.xml")) return Kind::Domain;
  return Kind::Other;
}

bool Named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

const xmlNode* Child(const xmlNode* parent, const char* name) {
  if (parent == nullptr) return nullptr;
  for (const xmlNode* c = parent->children; c != nullptr; c = c->next) {
    if (Named(c, name)) return c;
  }
  return nullptr;
}

std::vector<const xmlNode*> Children(const xmlNode* parent, const char* name) {
  std::vector<const xmlNode*> out;
  if (parent == nullptr) return out;
  for (const xmlNode* c = parent->children; c != nullptr; c = c->next) {
    if (Named(c, name)) out.push_back(c);
  }
  return out;
}

// The element's text without the blanks and line breaks around it; empty
// when the element is missing.
std::string Value(const xmlNode* parent, const char* name) {
  const xmlNode* node = Child(parent, name);
  if (node == nullptr) return "";
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  const char* space = " \t\r\n";
  size_t b = text.find_first_not_of(space);
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(space) - b + 1);
}

// A NUMC element such as <LENG>000010</LENG>; missing or empty is 0.
int Number(const xmlNode* parent, const char* name, const std::string& file) {
  std::string text = Value(parent, name);
  if (text.empty()) return 0;
  if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    throw ReadError{file + ": " + name + " '" + text + "' is not a number"};
  }
  return std::stoi(text);
}

// A name or code: upper case, as the dictionary keeps every name.
std::string Name(const xmlNode* parent, const char* name) {
  std::string text = Value(parent, name);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

bool Flag(const xmlNode* parent, const char* name) { return Name(parent, name) == "X"; }

// The language of an object's main texts: DDLANGUAGE, else the master
// language, else English.
std::string MainLanguage(const xmlNode* header, const char* master) {
  std::string language = Value(header, "DDLANGUAGE");
  if (language.empty()) language = Value(header, master);
  return language.empty() ? "E" : language;
}

void AddText(std::vector<LanguageText>& texts, const std::string& language, const std::string& text) {
  if (text.empty()) return;
  for (LanguageText& t : texts) {
    if (t.language == language) {
      t.text = text;
      return;
    }
  }
  texts.push_back({language, text});
}

using Document = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

Document Parse(const std::string& file) {
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
  if (!context) throw ReadError{file + ": out of memory"};
  // No network, no entities fetched from elsewhere, no messages of the
  // library's own on standard error.
  Document doc(xmlCtxtReadFile(context.get(), file.c_str(), nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
               xmlFreeDoc);
  if (!doc) {
    const xmlError* e = xmlCtxtGetLastError(context.get());
    std::string message = e && e->message ? e->message : "cannot be read";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    throw ReadError{file + ":" + std::to_string(e ? e->line : 0) + ": malformed XML: " + message};
  }
  return doc;
}

// The <asx:values> element of a serialization.
const xmlNode* Values(const xmlDoc& doc, const std::string& file) {
  const xmlNode* root = xmlDocGetRootElement(&doc);
  const xmlNode* abap = root && Named(root, "abapGit") ? Child(root, "abap") : root;
  const xmlNode* values = abap && Named(abap, "abap") ? Child(abap, "values") : nullptr;
  if (values == nullptr) throw ReadError{file + ": not an abapGit serialization (no asx:abap/asx:values)"};
  return values;
}

const xmlNode* Header(const xmlNode* values, const char* name, const std::string& file) {
  const xmlNode* header = Child(values, name);
  if (header == nullptr) throw ReadError{file + ": no " + name + " in asx:values"};
  return header;
}

TableSource ReadTable(const xmlNode* values, const std::string& file) {
  const xmlNode* dd02v = Header(values, "DD02V", file);
  TableSource t;
  t.file = file;
  t.name = Name(dd02v, "TABNAME");
  t.tabclass = Name(dd02v, "TABCLASS");
  t.contflag = Name(dd02v, "CONTFLAG");
  AddText(t.texts, MainLanguage(dd02v, "MASTERLANG"), Value(dd02v, "DDTEXT"));
  for (const xmlNode* item : Children(Child(values, "DD02_TEXTS"), "item")) {
    AddText(t.texts, Value(item, "DDLANGUAGE"), Value(item, "DDTEXT"));
  }
  t.authGroup = Name(Child(Child(values, "TABL_EXTRAS"), "TDDAT"), "CCLASS");
  for (const xmlNode* dd03p : Children(Child(values, "DD03P_TABLE"), "DD03P")) {
    SourceField f;
    f.name = Name(dd03p, "FIELDNAME");
    f.key = Flag(dd03p, "KEYFLAG");
    f.rollname = Name(dd03p, "ROLLNAME");
    f.comptype = Name(dd03p, "COMPTYPE");
    f.datatype = Name(dd03p, "DATATYPE");
    f.leng = Number(dd03p, "LENG", file);
    f.decimals = Number(dd03p, "DECIMALS", file);
    f.reftable = Name(dd03p, "REFTABLE");
    f.reffield = Name(dd03p, "REFFIELD");
    f.precfield = Name(dd03p, "PRECFIELD");
    t.fields.push_back(std::move(f));
  }
  return t;
}

ElementTexts ReadElementTexts(const xmlNode* node, std::string language) {
  return {std::move(language),    Value(node, "DDTEXT"),    Value(node, "REPTEXT"),
          Value(node, "SCRTEXT_S"), Value(node, "SCRTEXT_M"), Value(node, "SCRTEXT_L")};
}

DataElementSource ReadDataElement(const xmlNode* values, const std::string& file) {
  const xmlNode* dd04v = Header(values, "DD04V", file);
  DataElementSource e;
  e.file = file;
  e.name = Name(dd04v, "ROLLNAME");
  e.domname = Name(dd04v, "DOMNAME");
  e.refkind = Name(dd04v, "REFKIND");
  e.datatype = Name(dd04v, "DATATYPE");
  e.leng = Number(dd04v, "LENG", file);
  e.decimals = Number(dd04v, "DECIMALS", file);
  std::map<std::string, ElementTexts> byLanguage;
  ElementTexts main = ReadElementTexts(dd04v, MainLanguage(dd04v, "DTELMASTER"));
  byLanguage[main.language] = main;
  for (const xmlNode* item : Children(Child(values, "DD04_TEXTS"), "item")) {
    ElementTexts texts = ReadElementTexts(item, Value(item, "DDLANGUAGE"));
    byLanguage[texts.language] = texts;
  }
  for (auto& [language, texts] : byLanguage) {
    bool any = !texts.ddtext.empty() || !texts.reptext.empty() || !texts.scrtextS.empty() ||
               !texts.scrtextM.empty() || !texts.scrtextL.empty();
    if (any) e.texts.push_back(texts);
  }
  return e;
}

DomainSource ReadDomain(const xmlNode* values, const std::string& file) {
  const xmlNode* dd01v = Header(values, "DD01V", file);
  DomainSource d;
  d.file = file;
  d.name = Name(dd01v, "DOMNAME");
  d.datatype = Name(dd01v, "DATATYPE");
  d.leng = Number(dd01v, "LENG", file);
  d.decimals = Number(dd01v, "DECIMALS", file);
  d.outputlen = Number(dd01v, "OUTPUTLEN", file);
  d.lowercase = Flag(dd01v, "LOWERCASE");
  d.signflag = Flag(dd01v, "SIGNFLAG");
  const std::string language = MainLanguage(dd01v, "DOMMASTER");
  AddText(d.texts, language, Value(dd01v, "DDTEXT"));
  for (const xmlNode* item : Children(Child(values, "DD01_TEXTS"), "item")) {
    AddText(d.texts, Value(item, "DDLANGUAGE"), Value(item, "DDTEXT"));
  }
  for (const xmlNode* dd07v : Children(Child(values, "DD07V_TAB"), "DD07V")) {
    DomainValue v;
    v.position = Number(dd07v, "VALPOS", file);
    v.low = Value(dd07v, "DOMVALUE_L");
    v.high = Value(dd07v, "DOMVALUE_H");
    std::string valueLanguage = Value(dd07v, "DDLANGUAGE");
    AddText(v.texts, valueLanguage.empty() ? language : valueLanguage, Value(dd07v, "DDTEXT"));
    d.values.push_back(std::move(v));
  }
  for (const xmlNode* item : Children(Child(values, "DD07_TEXTS"), "item")) {
    int position = Number(item, "VALPOS", file);
    for (DomainValue& v : d.values) {
      if (v.position == position) AddText(v.texts, Value(item, "DDLANGUAGE"), Value(item, "DDTEXT"));
    }
  }
  return d;
}

void ReadFile(const fs::path& path, Kind kind, AbapGitObjects& objects) {
  const std::string file = path.string();
  Document doc = Parse(file);
  const xmlNode* values = Values(*doc, file);
  switch (kind) {
    case Kind::Table: objects.tables.push_back(ReadTable(values, file)); break;
    case Kind::DataElement: objects.dataElements.push_back(ReadDataElement(values, file)); break;
    case Kind::Domain: objects.domains.push_back(ReadDomain(values, file)); break;
    case Kind::Other: break;
  }
}

}  // namespace

bool ReadAbapGitObjects(const std::vector<std::string>& paths, AbapGitObjects& objects, std::string& error) {
  try {
    for (const std::string& each : paths) {
      fs::path path(each);
      std::error_code ec;
      if (fs::is_directory(path, ec)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
          if (entry.is_regular_file() && KindOf(entry.path()) != Kind::Other) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) ReadFile(file, KindOf(file), objects);
      } else if (fs::is_regular_file(path, ec)) {
        if (KindOf(path) == Kind::Other) {
          throw ReadError{each + ": not a .tabl.xml, .dtel.xml or .doma.xml file"};
        }
        ReadFile(path, KindOf(path), objects);
      } else {
        throw ReadError{each + ": no such file or folder"};
      }
    }
    return true;
  } catch (const ReadError& e) {
    error = e.message;
  } catch (const std::exception& e) {
    error = e.what();
  }
  return false;
}

}  // namespace r3sim
