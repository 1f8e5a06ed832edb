#include "report_query.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "driver_error.h"
#include "query_plan.h"
#include "query_runner.h"
#include "text_encoding.h"

namespace host {
namespace {

std::size_t TableIndex(const std::vector<std::unique_ptr<DataFile>>& files, const std::string& name,
                       const std::string& context) {
  for (std::size_t t = 0; t < files.size(); ++t) {
    if (DictionaryName(files[t]->name()) == DictionaryName(name)) return t;
  }
  throw HostError(context + ": " + name + " is not one of the query's tables");
}

std::size_t FieldIndex(const DataFile& file, const std::string& field, const std::string& context) {
  int j = file.FindField(field);
  if (j < 0) throw HostError(context + ": " + file.name() + " has no field " + field);
  return static_cast<std::size_t>(j);
}

std::pair<std::size_t, std::size_t> Resolve(const std::vector<std::unique_ptr<DataFile>>& files, const FieldRef& ref,
                                             const std::string& context) {
  if (!ref.table.empty()) {
    std::size_t t = TableIndex(files, ref.table, context);
    return {t, FieldIndex(*files[t], ref.field, context)};
  }
  std::vector<std::pair<std::size_t, std::size_t>> found;
  for (std::size_t t = 0; t < files.size(); ++t) {
    int j = files[t]->FindField(ref.field);
    if (j >= 0) found.emplace_back(t, static_cast<std::size_t>(j));
  }
  if (found.empty()) throw HostError(context + ": no table of the query has the field " + ref.field);
  if (found.size() > 1) {
    throw HostError(context + ": " + ref.field + " is in " + files[found[0].first]->name() + " and " +
                    files[found[1].first]->name() + "; write TABLE." + ref.field);
  }
  return found[0];
}
// The tables that links join to the first one, by the names they are typed with.
std::vector<bool> LinkedToFirst(const QuerySpec& spec) {
  std::vector<std::string> names;
  for (const std::string& name : spec.tables) names.push_back(DictionaryName(name));
  std::vector<LinkText> links;
  for (const std::string& text : spec.links) links.push_back(ParseLink(text));
  auto index = [&names](const std::string& name) {
    for (std::size_t t = 0; t < names.size(); ++t) {
      if (names[t] == name) return t;
    }
    return names.size();
  };
  std::vector<bool> reached(names.size(), false);
  reached[0] = true;
  for (bool more = true; more;) {
    more = false;
    for (const LinkText& link : links) {
      const std::size_t from = index(link.fromTable), to = index(link.toTable);
      if (from == names.size() || to == names.size() || reached[from] == reached[to]) continue;
      reached[from] = reached[to] = true;
      more = true;
    }
  }
  return reached;
}

}  // namespace

void CheckQueryText(const QuerySpec& spec) {
  if (spec.tables.empty()) throw UsageError("a query needs at least one table");
  for (const std::string& list : spec.fields) ParseFieldList(list);
  for (const std::string& text : spec.conditions) ParseCondition(text);
  for (const std::string& text : spec.links) ParseLink(text);
  if (spec.cross) return;
  const std::vector<bool> reached = LinkedToFirst(spec);
  for (std::size_t t = 1; t < reached.size(); ++t) {
    if (!reached[t]) {
      throw UsageError("no link joins " + DictionaryName(spec.tables[t]) + " to " + DictionaryName(spec.tables[0]) +
                       ": the report would hold every combination of their rows; link them with --link, or ask "
                       "for every combination with --cross");
    }
  }
}

ReportQuery::ReportQuery(const Connection& connection, const QuerySpec& spec)
    : connection_(connection), spec_(spec), plan_(std::make_unique<QueryPlan>()) {
  CheckQueryText(spec);
  for (const std::string& name : spec.tables) {
    auto file = std::make_unique<DataFile>(connection, DictionaryName(name));
    for (const auto& earlier : files_) {
      if (DictionaryName(earlier->name()) == DictionaryName(file->name())) {
        throw HostError("the table " + file->name() + " is named twice; a query reads each table once");
      }
    }
    files_.push_back(std::move(file));
  }

  auto addColumn = [this](std::size_t t, std::size_t j, const std::string& context) {
    FieldView field = files_[t]->Field(j);
    if (!Delivers(field.valueType)) {
      throw HostError(context + ": the driver does not deliver " + files_[t]->name() + "." + field.name +
                      " (a type it has no value form for)");
    }
    // A query of one table names its columns by the field alone, so that
    // they read as the field names in CSV heads and JSON keys.
    std::string heading = files_.size() == 1 ? field.name : files_[t]->name() + "." + field.name;
    columns_.push_back({t, j, heading, Latin1ToUtf8(field.description), field.valueType, field.displayLength});
  };
  auto addAll = [this, &addColumn](std::size_t t) {
    for (std::size_t j = 0; j < files_[t]->fieldCount(); ++j) {
      if (Delivers(files_[t]->Field(j).valueType)) addColumn(t, j, "");
    }
  };
  if (spec.fields.empty()) {
    for (std::size_t t = 0; t < files_.size(); ++t) addAll(t);
  }
  for (const std::string& list : spec.fields) {
    for (const FieldRef& ref : ParseFieldList(list)) {
      if (ref.field == "*") {
        if (ref.table.empty()) {
          for (std::size_t t = 0; t < files_.size(); ++t) addAll(t);
        } else {
          addAll(TableIndex(files_, ref.table, "fields"));
        }
        continue;
      }
      auto [t, j] = Resolve(files_, ref, "fields");
      addColumn(t, j, "fields");
    }
  }
  if (columns_.empty()) throw HostError("the query delivers no field");

  for (const std::string& text : spec.conditions) {
    ConditionText condition = ParseCondition(text);
    auto [t, j] = Resolve(files_, condition.field, "\"" + text + "\"");
    plan_->conditions.push_back({t, j, condition});
  }
  for (const std::string& text : spec.links) {
    LinkText link = ParseLink(text);
    const std::string context = "link \"" + text + "\"";
    ResolvedLink resolved{TableIndex(files_, link.fromTable, context), TableIndex(files_, link.toTable, context), {},
                          link.joinType, text};
    if (resolved.from == resolved.to) throw HostError(context + ": a link joins two different tables");
    for (const auto& [from, to] : link.pairs) {
      resolved.pairs.emplace_back(FieldIndex(*files_[resolved.from], from, context),
                                  FieldIndex(*files_[resolved.to], to, context));
    }
    plan_->links.push_back(resolved);
  }

  if (spec.lookup) {
    plan_->linkInto.assign(files_.size(), nullptr);
    for (const ResolvedLink& link : plan_->links) {
      const std::string context = "--lookup, link \"" + link.text + "\"";
      if (link.joinType != kEqualJoin && link.joinType != kLeftOuterJoin) {
        throw HostError(context + ": lookups follow equal (=) and left outer (*=) links only");
      }
      if (link.pairs.size() != 1) throw HostError(context + ": a lookup goes by one field");
      if (link.to == 0) throw HostError(context + ": the first table is read, not looked up");
      if (plan_->linkInto[link.to] != nullptr) throw HostError(context + ": " + files_[link.to]->name() + " is linked twice");
      plan_->linkInto[link.to] = &link;
    }
    // Each linked table is looked up after the table its link comes from.
    std::vector<bool> placed(files_.size(), false);
    placed[0] = true;
    for (bool progress = true; progress;) {
      progress = false;
      for (std::size_t t = 1; t < files_.size(); ++t) {
        if (!placed[t] && plan_->linkInto[t] != nullptr && placed[plan_->linkInto[t]->from]) {
          placed[t] = true;
          plan_->lookupOrder.push_back(t);
          progress = true;
        }
      }
    }
    for (std::size_t t = 1; t < files_.size(); ++t) {
      if (!placed[t]) throw HostError("--lookup: no chain of links leads from " + files_[0]->name() + " to " + files_[t]->name());
    }
  }
}

ReportQuery::~ReportQuery() {
  // The data files close in query order: the last one releases the query.
  plan_.reset();
  for (auto& file : files_) file.reset();
}

std::size_t ReportQuery::Run(const RowFunction& row, const ProgressFunction& progress) {
  QueryRunner runner(connection_, files_, *plan_, columns_, spec_);
  runner.Mark();
  std::size_t rows = spec_.lookup ? runner.RunLookup(row, progress) : runner.RunJoined(row, progress);
  // Reading is over for every data file; the records stay until the close.
  for (const auto& file : files_) {
    connection_.api().SQLTermDataFileForReading(reinterpret_cast<r3::R3Unused>(file->handle()), 0);
  }
  return rows;
}

}  // namespace host
