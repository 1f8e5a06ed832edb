// The in-memory system of the runtime and RFC library tests.
#include "fake_system.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace r3test {
namespace {

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool IsNumeric(const SqlValue& v) {
  return v.kind == SqlValue::Kind::Integer || v.kind == SqlValue::Kind::Real || v.kind == SqlValue::Kind::Decimal;
}

double NumberOf(const SqlValue& v) {
  if (v.kind == SqlValue::Kind::Integer) return static_cast<double>(v.integer);
  if (v.kind == SqlValue::Kind::Real) return v.real;
  return std::strtod(v.text.c_str(), nullptr);
}

int CompareSql(const SqlValue& a, const SqlValue& b) {
  if (IsNumeric(a) && IsNumeric(b)) {
    double x = NumberOf(a), y = NumberOf(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  auto text = [](const SqlValue& v) {
    if (v.kind == SqlValue::Kind::Integer) return std::to_string(v.integer);
    return Trim(v.text);
  };
  int c = text(a).compare(text(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool Like(const std::string& t, const std::string& p, size_t ti = 0, size_t pi = 0) {
  if (pi == p.size()) return ti == t.size();
  if (p[pi] == '%') {
    for (size_t k = ti; k <= t.size(); ++k) {
      if (Like(t, p, k, pi + 1)) return true;
    }
    return false;
  }
  if (ti == t.size()) return false;
  if (p[pi] == '_' || p[pi] == t[ti]) return Like(t, p, ti + 1, pi + 1);
  return false;
}

class VectorCursor : public abap::SqlCursor {
 public:
  VectorCursor(std::vector<DictField> cols, std::vector<std::vector<SqlValue>> rows)
      : cols_(std::move(cols)), rows_(std::move(rows)) {}
  const std::vector<DictField>& Columns() const override { return cols_; }
  bool Next(std::vector<SqlValue>& row) override {
    if (next_ >= rows_.size()) return false;
    row = rows_[next_++];
    return true;
  }

 private:
  std::vector<DictField> cols_;
  std::vector<std::vector<SqlValue>> rows_;
  size_t next_ = 0;
};

}  // namespace

DictField Char(const std::string& name, int len, const std::string& datatype) {
  DictField f;
  f.name = name;
  f.inttype = 'C';
  f.intlen = len;
  f.leng = len;
  f.datatype = datatype;
  return f;
}

DictField Numc(const std::string& name, int len) {
  DictField f = Char(name, len, "NUMC");
  f.inttype = 'N';
  return f;
}

DictField Int4(const std::string& name) {
  DictField f;
  f.name = name;
  f.inttype = 'I';
  f.intlen = 4;
  f.leng = 10;
  f.datatype = "INT4";
  return f;
}

DictField Dec(const std::string& name, int bytes, int decimals, const std::string& datatype) {
  DictField f;
  f.name = name;
  f.inttype = 'P';
  f.intlen = bytes;
  f.leng = 2 * bytes - 1;
  f.decimals = decimals;
  f.datatype = datatype;
  return f;
}

SqlValue Txt(const std::string& t) { return SqlValue::OfText(t); }
SqlValue Int(long long i) { return SqlValue::OfInteger(i); }

FakeSystem::FakeSystem() {
  AddTable("DD02V", "VIEW", {Char("TABNAME", 30), Char("DDLANGUAGE", 1, "LANG"), Char("TABCLASS", 8),
                             Char("VIEWCLASS", 1), Char("DDTEXT", 60)});
  AddTable("DD02L", "TRANSP", {Char("TABNAME", 30), Char("AS4LOCAL", 1), Char("TABCLASS", 8), Char("VIEWCLASS", 1)});
  AddTable("DD02T", "TRANSP",
           {Char("TABNAME", 30), Char("DDLANGUAGE", 1, "LANG"), Char("DDTEXT", 60), Char("AS4LOCAL", 1)});
  AddTable("DD03L", "TRANSP", {Char("TABNAME", 30), Char("FIELDNAME", 30), Char("AS4LOCAL", 1),
                               Char("ROLLNAME", 30), Char("DATATYPE", 4)});
  AddTable("DD04T", "TRANSP", {Char("ROLLNAME", 30), Char("DDLANGUAGE", 1, "LANG"), Char("AS4LOCAL", 1),
                               Char("DDTEXT", 60)});
  AddTable("TDDAT", "TRANSP", {Char("TABNAME", 30), Char("CCLASS", 4)});
  AddTable("TFDIR", "TRANSP", {Char("FUNCNAME", 30)});
  AddTable("RFC_FIELDS", "INTTAB", {Char("TABNAME", 30), Char("FIELDNAME", 30), Int4("POSITION"),
                                    Int4("OFFSET"), Int4("INTLENGTH"), Int4("DECIMALS"), Char("EXID", 1)});
  AddTable("DFIES", "INTTAB", {Char("TABNAME", 30), Char("FIELDNAME", 30), Char("FIELDTEXT", 60),
                               Char("INTTYPE", 1), Numc("INTLEN", 6), Numc("LENG", 6), Char("DATATYPE", 4)});
  AddTable("ZCLUSTDATA", "TRANSP", {Char("DISPNAME", 30), Char("DBNAME", 30), Char("RELID", 2),
                                    Char("PIECENAME", 30), Char("PIECECLASS", 1), Char("REFTAB", 30),
                                    Char("REFFIELD", 30), Char("INTTYPE", 1), Numc("INTLEN", 6)});
  AddTable("ZCLUSTKEY", "TRANSP", {Char("DBNAME", 30), Char("RELID", 2), Numc("KEYNUM", 3), Char("KEYNAME", 30),
                                   Char("REFTABNAME", 30), Char("FIELDNAME", 30), Char("INTTYPE", 1),
                                   Numc("INTLEN", 6)});
}

void FakeSystem::AddTable(const std::string& name, const std::string& tabclass, std::vector<DictField> fields) {
  Table t;
  t.structure.name = name;
  t.structure.tabclass = tabclass;
  t.structure.fields = std::move(fields);
  t.structure.clientDependent = !t.structure.fields.empty() && t.structure.fields[0].datatype == "CLNT";
  tables[name] = std::move(t);
}

void FakeSystem::AddRow(const std::string& table, std::vector<SqlValue> row) { tables.at(table).rows.push_back(std::move(row)); }

std::optional<DictStructure> FakeSystem::LookupStructure(const std::string& name) {
  auto it = tables.find(name);
  if (it == tables.end()) return std::nullopt;
  return it->second.structure;
}

bool FakeSystem::CheckLogon(const std::string& client, const std::string& user, const std::string& password,
                            const std::string&, r3sim::LogonRefusal& refusal) {
  if (client != "100") {
    refusal = {"RFC_ERROR_LOGON_FAILURE", "Client " + client + " is not available in this system"};
    return false;
  }
  if (user != "DEVELOPER" || password != kFakePassword) {
    refusal = {"RFC_ERROR_LOGON_FAILURE", "Name or password is incorrect (repeat logon)"};
    return false;
  }
  return true;
}

std::unique_ptr<abap::SqlCursor> FakeSystem::Select(const abap::Session&, const abap::SelectQuery& q) {
  queries.push_back(q);
  const Table& t = tables.at(q.table);
  auto index = [&](const std::string& col) {
    for (size_t i = 0; i < t.structure.fields.size(); ++i) {
      if (t.structure.fields[i].name == col) return i;
    }
    throw abap::SystemFailure{"no column " + col};
  };
  std::function<bool(const abap::SqlCondition&, const std::vector<SqlValue>&)> eval =
      [&](const abap::SqlCondition& c, const std::vector<SqlValue>& row) -> bool {
    using K = abap::SqlCondition::Kind;
    switch (c.kind) {
      case K::And: return std::all_of(c.children.begin(), c.children.end(), [&](auto& k) { return eval(k, row); });
      case K::Or: return std::any_of(c.children.begin(), c.children.end(), [&](auto& k) { return eval(k, row); });
      case K::Not: return !eval(c.children[0], row);
      case K::Like: return Like(Trim(row[index(c.column)].text), c.value.text);
      case K::NotLike: return !Like(Trim(row[index(c.column)].text), c.value.text);
      case K::Compare: {
        int r = CompareSql(row[index(c.column)], c.value);
        if (c.op == "=") return r == 0;
        if (c.op == "<>") return r != 0;
        if (c.op == "<") return r < 0;
        if (c.op == ">") return r > 0;
        if (c.op == "<=") return r <= 0;
        return r >= 0;
      }
    }
    return false;
  };
  std::vector<std::vector<SqlValue>> rows;
  for (const auto& row : t.rows) {
    if (!q.where || eval(*q.where, row)) rows.push_back(row);
  }
  if (!q.orderBy.empty()) {
    std::vector<size_t> keys;
    for (const auto& c : q.orderBy) keys.push_back(index(c));
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
      for (size_t k : keys) {
        int c = CompareSql(a[k], b[k]);
        if (c) return c < 0;
      }
      return false;
    });
  }
  if (q.countStar) {
    DictField f = Int4("COUNT");
    return std::make_unique<VectorCursor>(std::vector<DictField>{f},
                                          std::vector<std::vector<SqlValue>>{{Int(static_cast<long long>(rows.size()))}});
  }
  std::vector<DictField> cols;
  std::vector<size_t> picks;
  if (q.columns.empty()) {
    cols = t.structure.fields;
    for (size_t i = 0; i < cols.size(); ++i) picks.push_back(i);
  } else {
    for (const auto& c : q.columns) {
      picks.push_back(index(c));
      cols.push_back(t.structure.fields[picks.back()]);
    }
  }
  std::vector<std::vector<SqlValue>> out;
  for (const auto& row : rows) {
    std::vector<SqlValue> r;
    for (size_t p : picks) r.push_back(row[p]);
    if (q.distinct && std::any_of(out.begin(), out.end(), [&](const auto& o) {
          for (size_t i = 0; i < r.size(); ++i) {
            if (CompareSql(o[i], r[i])) return false;
          }
          return true;
        })) {
      continue;
    }
    out.push_back(std::move(r));
    if (q.upTo > 0 && static_cast<long long>(out.size()) >= q.upTo) break;
    if (q.single) break;
  }
  return std::make_unique<VectorCursor>(std::move(cols), std::move(out));
}

int FakeSystem::AuthorityCheck(const abap::Session&, const std::string& object,
                               const std::vector<std::pair<std::string, std::string>>& fields) {
  authorityChecks.push_back(fields);
  if (object != "S_TABU_DIS") return 12;
  for (const auto& [id, value] : fields) {
    if (id == "DICBERCLS") {
      return std::find(allowedGroups.begin(), allowedGroups.end(), value) != allowedGroups.end() ? 0 : 4;
    }
  }
  return 4;
}

bool FakeSystem::FunctionExists(const std::string& name) { return functions.count(name) > 0; }

abap::FunctionResult FakeSystem::CallFunction(const abap::Session&, const abap::FunctionCall& call) {
  calls.push_back(call);
  auto it = functions.find(call.name);
  if (it == functions.end()) throw abap::SystemFailure{"function module " + call.name + " does not exist"};
  return it->second(call);
}

std::optional<abap::SystemServices::FieldText> FakeSystem::ReadField(const std::string& table,
                                                                     const std::string& field,
                                                                     const std::string&) {
  auto it = tables.find(table);
  if (it == tables.end()) return std::nullopt;
  for (const DictField& f : it->second.structure.fields) {
    if (f.name == field) {
      FieldText ft;
      ft.field = f;
      auto t = fieldTexts.find(table + "-" + field);
      ft.fieldtext = t == fieldTexts.end() ? std::string() : t->second;
      return ft;
    }
  }
  return std::nullopt;
}

bool FakeSystem::ClusterExists(const abap::Session&, const std::string& dbtab, const std::string& area,
                               const std::string& key) {
  std::string prefix = dbtab + "|" + area + "|" + key + "|";
  auto it = clusters.lower_bound(prefix);
  return it != clusters.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::optional<abap::ClusterPiece> FakeSystem::ImportPiece(const abap::Session&, const std::string& dbtab,
                                                          const std::string& area, const std::string& key,
                                                          const std::string& piece) {
  importKeys.push_back(key);
  auto it = clusters.find(dbtab + "|" + area + "|" + key + "|" + piece);
  if (it == clusters.end()) return std::nullopt;
  return it->second;
}

abap::Session TestSession() { return abap::Session{"100", "TESTER", "E"}; }

}  // namespace r3test
