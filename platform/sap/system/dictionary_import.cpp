// Writing activated abapGit objects into a system file: domains (DD01L,
// DD01T, DD07L, DD07T), data elements (DD04L, DD04T) and tables and
// structures (table_conversion.h), after the check that no object outside
// the files depends on a type that changes.
#include "dictionary_import.h"

#include <set>

#include "abapgit_reader.h"
#include "field_types.h"
#include "object_activation.h"
#include "system_schema.h"
#include "table_conversion.h"

namespace r3sim {

namespace {

std::string Numc(int value, size_t width) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

void Delete(Database& db, const char* table, const char* keyColumn, const std::string& name) {
  Statement s = db.Prepare(std::string("DELETE FROM ") + table + " WHERE " + keyColumn + " = ?");
  s.BindText(1, name);
  s.Step();
}

void WriteDomain(Database& db, const DomainSource& d) {
  for (const char* table : {"DD01L", "DD01T", "DD07L", "DD07T"}) Delete(db, table, "DOMNAME", d.name);
  Statement header = db.Prepare(
      "INSERT INTO DD01L (DOMNAME, AS4LOCAL, AS4VERS, DATATYPE, LENG, OUTPUTLEN, DECIMALS, LOWERCASE, SIGNFLAG, "
      "VALEXI) VALUES (?, 'A', '0000', ?, ?, ?, ?, ?, ?, ?)");
  header.BindText(1, d.name);
  header.BindText(2, d.datatype);
  header.BindText(3, Numc(d.leng, 6));
  header.BindText(4, Numc(d.outputlen, 6));
  header.BindText(5, Numc(d.decimals, 6));
  header.BindText(6, d.lowercase ? "X" : "");
  header.BindText(7, d.signflag ? "X" : "");
  header.BindText(8, d.values.empty() ? "" : "X");
  header.Step();
  Statement text = db.Prepare(
      "INSERT INTO DD01T (DOMNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT) VALUES (?, ?, 'A', '0000', ?)");
  for (const LanguageText& t : d.texts) {
    text.Reset();
    text.BindText(1, d.name);
    text.BindText(2, t.language);
    text.BindText(3, t.text);
    text.Step();
  }
  Statement value = db.Prepare(
      "INSERT INTO DD07L (DOMNAME, AS4LOCAL, VALPOS, AS4VERS, DOMVALUE_L, DOMVALUE_H) "
      "VALUES (?, 'A', ?, '0000', ?, ?)");
  Statement valueText = db.Prepare(
      "INSERT INTO DD07T (DOMNAME, DDLANGUAGE, AS4LOCAL, VALPOS, AS4VERS, DDTEXT) VALUES (?, ?, 'A', ?, '0000', ?)");
  for (size_t i = 0; i < d.values.size(); ++i) {
    const DomainValue& v = d.values[i];
    std::string position = Numc(v.position > 0 ? v.position : static_cast<int>(i + 1), 4);
    value.Reset();
    value.BindText(1, d.name);
    value.BindText(2, position);
    value.BindText(3, v.low);
    value.BindText(4, v.high);
    value.Step();
    for (const LanguageText& t : v.texts) {
      valueText.Reset();
      valueText.BindText(1, d.name);
      valueText.BindText(2, t.language);
      valueText.BindText(3, position);
      valueText.BindText(4, t.text);
      valueText.Step();
    }
  }
}

void WriteElement(Database& db, const ActivatedElement& e) {
  for (const char* table : {"DD04L", "DD04T"}) Delete(db, table, "ROLLNAME", e.name);
  Statement header = db.Prepare(
      "INSERT INTO DD04L (ROLLNAME, AS4LOCAL, AS4VERS, DOMNAME, REFKIND, DATATYPE, LENG, DECIMALS) "
      "VALUES (?, 'A', '0000', ?, ?, ?, ?, ?)");
  header.BindText(1, e.name);
  header.BindText(2, e.domname);
  header.BindText(3, e.refkind);
  header.BindText(4, e.datatype);
  header.BindText(5, Numc(e.leng, 6));
  header.BindText(6, Numc(e.decimals, 6));
  header.Step();
  Statement texts = db.Prepare(
      "INSERT INTO DD04T (ROLLNAME, DDLANGUAGE, AS4LOCAL, AS4VERS, DDTEXT, REPTEXT, SCRTEXT_S, SCRTEXT_M, "
      "SCRTEXT_L) VALUES (?, ?, 'A', '0000', ?, ?, ?, ?, ?)");
  for (const ElementTexts& t : e.texts) {
    texts.Reset();
    texts.BindText(1, e.name);
    texts.BindText(2, t.language);
    texts.BindText(3, t.ddtext);
    texts.BindText(4, t.reptext);
    texts.BindText(5, t.scrtextS);
    texts.BindText(6, t.scrtextM);
    texts.BindText(7, t.scrtextL);
    texts.Step();
  }
}

// The type a DD01L or DD04L row holds now, as "CHAR 10,0"; empty when the
// object is new.
std::string StoredType(Database& db, const char* table, const char* keyColumn, const std::string& name) {
  Statement s = db.Prepare(std::string("SELECT DATATYPE, LENG, DECIMALS FROM ") + table + " WHERE " + keyColumn +
                           " = ? AND AS4LOCAL = 'A'");
  s.BindText(1, name);
  if (!s.Step()) return "";
  return TrimRight(s.Text(0)) + " " + std::to_string(std::stoi("0" + s.Text(1))) + "," +
         std::to_string(std::stoi("0" + s.Text(2)));
}

std::string TypeText(const std::string& datatype, int leng, int decimals) {
  return datatype + " " + std::to_string(leng) + "," + std::to_string(decimals);
}

// The first of the names a query gives that is not among held.
std::string FirstOutside(Statement& users, const std::string& name, const std::set<std::string>& held) {
  users.BindText(1, name);
  while (users.Step()) {
    std::string user = TrimRight(users.Text(0));
    if (held.count(user) == 0) return user;
  }
  return "";
}

[[noreturn]] void RefuseChange(const std::string& file, const std::string& what, const std::string& user,
                               const std::string& userKind) {
  throw ImportError(file + ": " + what + " changes, and " + userKind + " " + user +
                    ", which the files do not hold, uses it: import them together");
}

bool SameFields(const std::vector<abap::DictField>& a, const std::vector<FieldDefinition>& b) {
  std::vector<const abap::DictField*> fields;
  for (const FieldDefinition& def : b) {
    if (!IsIncludeMarker(def)) fields.push_back(&def.field);
  }
  if (a.size() != fields.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const abap::DictField& x = a[i];
    const abap::DictField& y = *fields[i];
    if (x.name != y.name || x.datatype != y.datatype || x.leng != y.leng || x.decimals != y.decimals ||
        x.rollname != y.rollname) {
      return false;
    }
  }
  return true;
}

// A changed type must reach every object that uses it; objects outside the
// files would keep the old one, so such a change is refused.
void CheckDependents(Database& db, const ActivatedObjects& objects) {
  std::set<std::string> tables, elements;
  for (const ActivatedTable& t : objects.tables) tables.insert(t.definition.name);
  for (const ActivatedElement& e : objects.elements) elements.insert(e.name);

  Statement elementUsers = db.Prepare("SELECT ROLLNAME FROM DD04L WHERE DOMNAME = ? AND AS4LOCAL = 'A'");
  for (const DomainSource& d : objects.domains) {
    std::string stored = StoredType(db, "DD01L", "DOMNAME", d.name);
    if (stored.empty() || stored == TypeText(d.datatype, d.leng, d.decimals)) continue;
    elementUsers.Reset();
    std::string user = FirstOutside(elementUsers, d.name, elements);
    if (!user.empty()) RefuseChange(d.file, "domain " + d.name, user, "data element");
  }
  Statement fieldUsers = db.Prepare(
      "SELECT DISTINCT TABNAME FROM DD03L WHERE ROLLNAME = ? AND AS4LOCAL = 'A' ORDER BY TABNAME");
  for (const ActivatedElement& e : objects.elements) {
    std::string stored = StoredType(db, "DD04L", "ROLLNAME", e.name);
    if (stored.empty() || stored == TypeText(e.datatype, e.leng, e.decimals)) continue;
    fieldUsers.Reset();
    std::string user = FirstOutside(fieldUsers, e.name, tables);
    if (!user.empty()) RefuseChange(e.file, "data element " + e.name, user, "table");
  }
  Statement includers = db.Prepare(
      "SELECT DISTINCT TABNAME FROM DD03L WHERE FIELDNAME = '.INCLUDE' AND PRECFIELD = ? AND AS4LOCAL = 'A' "
      "ORDER BY TABNAME");
  for (const ActivatedTable& t : objects.tables) {
    std::optional<abap::DictStructure> old = ReadStructure(db, t.definition.name);
    if (!old || SameFields(old->fields, t.definition.fields)) continue;
    includers.Reset();
    std::string user = FirstOutside(includers, t.definition.name, tables);
    if (!user.empty()) RefuseChange(t.file, "structure " + t.definition.name, user, "table");
  }
}

}  // namespace

bool ImportAbapGit(const std::string& systemPath, const std::vector<std::string>& paths,
                   const ImportOptions& options, ImportSummary& summary, std::string& error) {
  summary = {};
  AbapGitObjects objects;
  if (!ReadAbapGitObjects(paths, objects, error)) return false;
  return UseSystemFile(systemPath, Database::Mode::ReadWrite, error, [&](Database& db) {
    Transaction tx(db);
    ActivatedObjects activated = Activate(db, objects, options.group);
    CheckDependents(db, activated);
    for (const DomainSource& d : activated.domains) WriteDomain(db, d);
    for (const ActivatedElement& e : activated.elements) WriteElement(db, e);
    for (const ActivatedTable& t : activated.tables) {
      ReplaceTable(db, t.definition, t.file + ": table " + t.definition.name);
    }
    tx.Commit();
    for (const DomainSource& d : activated.domains) summary.domains.push_back(d.name);
    for (const ActivatedElement& e : activated.elements) summary.dataElements.push_back(e.name);
    for (const ActivatedTable& t : activated.tables) {
      (t.definition.tabclass == "INTTAB" ? summary.structures : summary.tables).push_back(t.definition.name);
    }
    return true;
  });
}

}  // namespace r3sim
