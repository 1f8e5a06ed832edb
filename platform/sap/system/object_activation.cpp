// Resolving and checking abapGit objects as activation does on a real
// non-Unicode system: internal types and lengths follow from the data type
// (a file written on a Unicode system carries other INTLENs, which do not
// count), and what activation would refuse is refused.
#include "object_activation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "code_page.h"
#include "field_types.h"

namespace r3sim {

namespace {

// A data type as activation checks it: the range of its length (a fixed
// length when both are equal) and the most decimals it may have.
struct TypeRule {
  const char* datatype;
  int minLeng;
  int maxLeng;
  int maxDecimals;
};

constexpr TypeRule kTypeRules[] = {
    {"CHAR", 1, 255, 0},  {"CLNT", 3, 3, 0},      {"LANG", 1, 1, 0},    {"CUKY", 5, 5, 0},
    {"UNIT", 2, 3, 0},    {"LCHR", 256, 32000, 0}, {"NUMC", 1, 255, 0},  {"ACCP", 6, 6, 0},
    {"DATS", 8, 8, 0},    {"TIMS", 6, 6, 0},      {"INT1", 3, 3, 0},    {"INT2", 5, 5, 0},
    {"INT4", 10, 10, 0},  {"PREC", 2, 2, 0},      {"DEC", 1, 31, 14},   {"CURR", 1, 31, 14},
    {"QUAN", 1, 31, 14},  {"FLTP", 16, 16, 16},   {"RAW", 1, 255, 0},   {"LRAW", 256, 32000, 0},
};

// A resolved type: data type, length, decimals and the domain behind it.
struct FieldType {
  std::string datatype;
  int leng = 0;
  int decimals = 0;
  std::string domname;
};

std::string Upper(std::string text) { return UpperCase(std::move(text)); }

// Checks a data type and its length as activation does; fills the fixed
// length of types that have one when the file leaves it out.
FieldType CheckedType(const std::string& where, std::string datatype, int leng, int decimals) {
  datatype = Upper(datatype);
  const TypeRule* rule = nullptr;
  for (const TypeRule& r : kTypeRules) {
    if (datatype == r.datatype) rule = &r;
  }
  if (rule == nullptr) throw ImportError(where + ": data type " + datatype + " is not supported");
  bool fixed = rule->minLeng == rule->maxLeng;
  if (fixed && leng == 0) leng = rule->minLeng;
  if (datatype == "FLTP" && decimals == 0) decimals = 16;
  if (leng < rule->minLeng || leng > rule->maxLeng) {
    throw ImportError(where + ": length " + std::to_string(leng) + " does not suit " + datatype + " (" +
                      (fixed ? std::to_string(rule->minLeng)
                             : std::to_string(rule->minLeng) + " to " + std::to_string(rule->maxLeng)) +
                      ")");
  }
  if (decimals > std::min(rule->maxDecimals, leng)) {
    throw ImportError(where + ": " + std::to_string(decimals) + " decimals do not suit " + datatype + " " +
                      std::to_string(leng));
  }
  return {datatype, leng, decimals, ""};
}

// A dictionary name: letters, digits, "_" and the "/" of a namespace,
// starting with a letter or "/".
void CheckName(const std::string& where, const std::string& what, const std::string& name, size_t maxLength) {
  bool ok = !name.empty() && name.size() <= maxLength && (std::isupper(static_cast<unsigned char>(name[0])) ||
                                                          name[0] == '/');
  for (char c : name) {
    ok = ok && (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                c == '_' || c == '/');
  }
  if (!ok) {
    throw ImportError(where + ": '" + name + "' is not a " + what + " name (A-Z, 0-9, _ and /, at most " +
                      std::to_string(maxLength) + " characters)");
  }
}

// A text must reach the runtime as it stands: Latin-1 characters only, and
// no longer than its column.
void CheckText(const std::string& where, const std::string& language, const std::string& what,
               const std::string& text, size_t maxLength) {
  if (language.size() != 1 || !std::isalnum(static_cast<unsigned char>(language[0]))) {
    throw ImportError(where + ": '" + language + "' is not a one-letter language key");
  }
  std::string latin1 = Utf8ToLatin1(text);
  if (Latin1ToUtf8(latin1) != text) {
    throw ImportError(where + ": the " + what + " in language " + language +
                      " has characters that the system's code page (Latin-1) lacks");
  }
  if (latin1.size() > maxLength) {
    throw ImportError(where + ": the " + what + " in language " + language + " is longer than " +
                      std::to_string(maxLength) + " characters");
  }
}

class Activation {
 public:
  Activation(Database& db, const AbapGitObjects& objects, const std::string& group)
      : db_(db), objects_(objects), group_(Upper(group)) {}

  ActivatedObjects Run() {
    IndexSources();
    ActivatedObjects out;
    for (const DomainSource& d : objects_.domains) out.domains.push_back(ActivatedDomain(d));
    for (const DataElementSource& e : objects_.dataElements) out.elements.push_back(Element(e.name));
    for (const TableSource& t : objects_.tables) Table(t.name);
    for (const TableSource& t : objects_.tables) {
      ActivatedTable& table = tables_.at(t.name);
      CheckReferences(table);
      out.tables.push_back(table);
    }
    return out;
  }

 private:
  template <typename Source>
  void Index(const std::vector<Source>& sources, std::map<std::string, const Source*>& index, const char* what,
             size_t maxLength) {
    for (const Source& s : sources) {
      std::string where = s.file + ": " + what;
      CheckName(where, what, s.name, maxLength);
      auto [it, added] = index.emplace(s.name, &s);
      if (!added) throw ImportError(s.file + ": " + what + " " + s.name + " is also in " + it->second->file);
    }
  }

  void IndexSources() {
    Index(objects_.domains, domains_, "domain", 30);
    Index(objects_.dataElements, elementSources_, "data element", 30);
    Index(objects_.tables, tableSources_, "table", 30);
    for (const TableSource& t : objects_.tables) {
      if (IsDictionaryObject(t.name)) {
        throw ImportError(t.file + ": table " + t.name + " belongs to the system's own dictionary");
      }
    }
  }

  DomainSource ActivatedDomain(const DomainSource& source) {
    std::string where = source.file + ": domain " + source.name;
    FieldType type = CheckedType(where, source.datatype, source.leng, source.decimals);
    DomainSource d = source;
    d.datatype = type.datatype;
    d.leng = type.leng;
    d.decimals = type.decimals;
    if (d.outputlen == 0) d.outputlen = d.leng;
    for (const LanguageText& t : d.texts) CheckText(where, t.language, "short text", t.text, 60);
    for (const DomainValue& v : d.values) {
      std::string value = where + ", fixed value " + v.low;
      CheckText(value, "E", "value", v.low, 10);
      CheckText(value, "E", "upper value", v.high, 10);
      for (const LanguageText& t : v.texts) CheckText(value, t.language, "text", t.text, 60);
    }
    return d;
  }

  // A domain from the files, else from the system's DD01L.
  FieldType Domain(const std::string& where, const std::string& name) {
    auto source = domains_.find(name);
    if (source != domains_.end()) {
      const DomainSource& d = *source->second;
      FieldType type = CheckedType(d.file + ": domain " + d.name, d.datatype, d.leng, d.decimals);
      type.domname = name;
      return type;
    }
    Statement s = db_.Prepare("SELECT DATATYPE, LENG, DECIMALS FROM DD01L WHERE DOMNAME = ? AND AS4LOCAL = 'A'");
    s.BindText(1, name);
    if (!s.Step()) throw ImportError(where + ": domain " + name + " is neither in the files nor in the system");
    return {TrimRight(s.Text(0)), std::stoi("0" + s.Text(1)), std::stoi("0" + s.Text(2)), name};
  }

  ActivatedElement Element(const std::string& name) {
    const DataElementSource& e = *elementSources_.at(name);
    std::string where = e.file + ": data element " + e.name;
    ActivatedElement out;
    out.file = e.file;
    out.name = e.name;
    out.texts = e.texts;
    std::string refkind = Upper(e.refkind);
    if (refkind == "R") throw ImportError(where + ": reference types are not supported");
    FieldType type;
    if (!e.domname.empty()) {
      type = Domain(where, Upper(e.domname));
      out.refkind = "D";
    } else if (!e.datatype.empty()) {
      type = CheckedType(where, e.datatype, e.leng, e.decimals);
    } else {
      throw ImportError(where + ": it has neither a domain nor a data type");
    }
    out.domname = type.domname;
    out.datatype = type.datatype;
    out.leng = type.leng;
    out.decimals = type.decimals;
    for (const ElementTexts& t : out.texts) {
      CheckText(where, t.language, "short description", t.ddtext, 60);
      CheckText(where, t.language, "heading", t.reptext, 55);
      CheckText(where, t.language, "short field label", t.scrtextS, 10);
      CheckText(where, t.language, "medium field label", t.scrtextM, 20);
      CheckText(where, t.language, "long field label", t.scrtextL, 40);
    }
    return out;
  }

  // A data element from the files, else from the system's DD04L.
  FieldType ElementType(const std::string& where, const std::string& name) {
    if (elementSources_.count(name) != 0) {
      ActivatedElement e = Element(name);
      return {e.datatype, e.leng, e.decimals, e.domname};
    }
    Statement s = db_.Prepare(
        "SELECT DATATYPE, LENG, DECIMALS, DOMNAME FROM DD04L WHERE ROLLNAME = ? AND AS4LOCAL = 'A'");
    s.BindText(1, name);
    if (!s.Step()) throw ImportError(where + ": data element " + name + " is neither in the files nor in the system");
    return {TrimRight(s.Text(0)), std::stoi("0" + s.Text(1)), std::stoi("0" + s.Text(2)), TrimRight(s.Text(3))};
  }

  // The fields of a table or structure of the system, without include markers.
  std::optional<std::vector<FieldDefinition>> SystemFields(const std::string& name) {
    std::optional<abap::DictStructure> s = ReadStructure(db_, name);
    if (!s || s->tabclass == "VIEW") return std::nullopt;
    Statement extra = db_.Prepare(
        "SELECT REFTABLE, REFFIELD, DOMNAME FROM DD03L WHERE TABNAME = ? AND FIELDNAME = ? AND AS4LOCAL = 'A'");
    std::vector<FieldDefinition> fields;
    for (const abap::DictField& f : s->fields) {
      FieldDefinition def{f, "", "", "", ""};
      extra.Reset();
      extra.BindText(1, name);
      extra.BindText(2, f.name);
      if (extra.Step()) {
        def.reftable = TrimRight(extra.Text(0));
        def.reffield = TrimRight(extra.Text(1));
        def.domname = TrimRight(extra.Text(2));
      }
      fields.push_back(std::move(def));
    }
    return fields;
  }

  // The fields of a structure named by an include or a reference: from the
  // files (activated first), else from the system.
  std::vector<FieldDefinition> StructureFields(const std::string& where, const std::string& name) {
    std::vector<FieldDefinition> fields;
    if (tableSources_.count(name) != 0) {
      for (const FieldDefinition& def : Table(name).definition.fields) {
        if (!IsIncludeMarker(def)) fields.push_back(def);
      }
      return fields;
    }
    std::optional<std::vector<FieldDefinition>> system = SystemFields(name);
    if (!system) throw ImportError(where + ": structure " + name + " is neither in the files nor in the system");
    return *system;
  }

  const ActivatedTable& Table(const std::string& name) {
    auto done = tables_.find(name);
    if (done != tables_.end()) return done->second;
    const TableSource& source = *tableSources_.at(name);
    if (!activating_.insert(name).second) {
      throw ImportError(source.file + ": table " + name + " includes itself");
    }
    ActivatedTable table{source.file, {}, {}};
    table.definition = Define(source, table.included);
    activating_.erase(name);
    return tables_.emplace(name, std::move(table)).first->second;
  }

  TableDefinition Define(const TableSource& source, std::set<std::string>& included) {
    const std::string where = source.file + ": table " + source.name;
    TableDefinition t;
    t.name = source.name;
    t.tabclass = Upper(source.tabclass);
    if (t.tabclass != "TRANSP" && t.tabclass != "INTTAB") {
      throw ImportError(where + ": table class " + t.tabclass +
                        " is not supported (transparent tables and structures only)");
    }
    const bool structure = t.tabclass == "INTTAB";
    if (!structure) CheckName(where, "transparent table", t.name, 16);
    t.contflag = source.contflag.empty() ? "A" : Upper(source.contflag);
    for (const LanguageText& text : source.texts) {
      CheckText(where, text.language, "short text", text.text, 60);
      t.texts.emplace_back(text.language, text.text);
    }
    std::string group = group_.empty() ? Upper(source.authGroup) : group_;
    if (!structure && !group.empty()) {
      if (group.size() > 4) throw ImportError(where + ": authorization group " + group + " is longer than 4");
      t.authGroup = group;
    }
    std::set<std::string> names;
    for (const SourceField& field : source.fields) {
      std::string name = Upper(field.name);
      std::string at = where + ", field " + name;
      bool key = field.key && !structure;
      if (name.rfind(".INCLU", 0) == 0) {
        if (name != ".INCLUDE") throw ImportError(at + ": includes with a suffix are not supported");
        std::string structureName = Upper(field.precfield);
        if (structureName.empty()) throw ImportError(at + ": it names no structure");
        std::vector<FieldDefinition> fields = StructureFields(at, structureName);
        FieldDefinition marker{MakeMarker(key), "", "", "", structureName};
        t.fields.push_back(marker);
        for (FieldDefinition def : fields) {
          def.field.keyflag = key;
          AddField(t, def, names, where + ", field " + def.field.name + " (from " + structureName + ")", structure);
          included.insert(def.field.name);
        }
        continue;
      }
      if (name.empty()) throw ImportError(at + ": a field without a name");
      if (name[0] == '.') throw ImportError(at + ": appends are not supported");
      std::string comptype = Upper(field.comptype);
      if (!comptype.empty() && comptype != "E") {
        throw ImportError(at + ": component type " + comptype + " is not supported");
      }
      std::string rollname = Upper(field.rollname);
      FieldType type;
      if (!rollname.empty()) {
        type = ElementType(at, rollname);
      } else if (!field.datatype.empty()) {
        type = CheckedType(at, field.datatype, field.leng, field.decimals);
      } else {
        throw ImportError(at + ": it has neither a data element nor a data type");
      }
      FieldDefinition def{MakeField(name, type.datatype, type.leng, type.decimals, rollname, key),
                          Upper(field.reftable), Upper(field.reffield), type.domname, ""};
      AddField(t, def, names, at, structure);
    }
    CheckKey(t, where, structure);
    return t;
  }

  static abap::DictField MakeMarker(bool key) {
    abap::DictField f;
    f.name = ".INCLUDE";
    f.datatype = "STRU";
    f.keyflag = key;
    return f;
  }

  void AddField(TableDefinition& t, const FieldDefinition& def, std::set<std::string>& names,
                const std::string& at, bool structure) {
    CheckName(at, "field", def.field.name, structure ? 30 : 16);
    if (!names.insert(def.field.name).second) throw ImportError(at + ": the field is there twice");
    t.fields.push_back(def);
  }

  // A transparent table has a key, and its key fields come first.
  static void CheckKey(const TableDefinition& t, const std::string& where, bool structure) {
    if (structure) return;
    bool keys = true, any = false;
    for (const FieldDefinition& def : t.fields) {
      if (IsIncludeMarker(def)) continue;
      if (def.field.keyflag && !keys) {
        throw ImportError(where + ", field " + def.field.name + ": key fields must come before the others");
      }
      keys = keys && def.field.keyflag;
      any = any || def.field.keyflag;
    }
    if (!any) throw ImportError(where + ": a transparent table needs key fields");
  }

  // Amounts name their currency key (CUKY), quantities their unit (UNIT).
  // Included fields were checked with their structure.
  void CheckReferences(const ActivatedTable& table) {
    const TableDefinition& t = table.definition;
    for (const FieldDefinition& def : t.fields) {
      const std::string& datatype = def.field.datatype;
      if ((datatype != "CURR" && datatype != "QUAN") || table.included.count(def.field.name) != 0) continue;
      const std::string at = table.file + ": table " + t.name + ", field " + def.field.name;
      const char* wanted = datatype == "CURR" ? "CUKY" : "UNIT";
      if (def.reftable.empty() || def.reffield.empty()) {
        throw ImportError(at + ": a " + datatype + " field needs a reference field of type " + wanted);
      }
      const std::vector<FieldDefinition> fields =
          def.reftable == t.name ? t.fields : StructureFields(at, def.reftable);
      auto ref = std::find_if(fields.begin(), fields.end(),
                              [&](const FieldDefinition& f) { return f.field.name == def.reffield; });
      if (ref == fields.end() || ref->field.datatype != wanted) {
        throw ImportError(at + ": its reference field " + def.reftable + "-" + def.reffield + " is no " + wanted +
                          " field");
      }
    }
  }

  Database& db_;
  const AbapGitObjects& objects_;
  const std::string group_;
  std::map<std::string, const DomainSource*> domains_;
  std::map<std::string, const DataElementSource*> elementSources_;
  std::map<std::string, const TableSource*> tableSources_;
  std::map<std::string, ActivatedTable> tables_;
  std::set<std::string> activating_;
};

}  // namespace

ActivatedObjects Activate(Database& db, const AbapGitObjects& objects, const std::string& group) {
  return Activation(db, objects, group).Run();
}

}  // namespace r3sim
