// RunGetdata: compile, run the form getdata with an empty datatab, and turn
// every way the run can end into a GetdataOutcome.
#include "abap/getdata_runner.h"

#include <new>

#include "abap/errors.h"
#include "abap/interpreter.h"
#include "abap/parser.h"

namespace abap {

GetdataOutcome RunGetdata(const std::vector<std::string>& source, const Session& session,
                          SystemServices* services, const RunLimits& limits) {
  GetdataOutcome out;
  struct RunScope {
    SystemServices* services;
    explicit RunScope(SystemServices* s) : services(s) {
      if (services) services->BeginRun();
    }
    ~RunScope() {
      if (services) services->EndRun();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
  } scope(services);
  try {
    Program program;
    CompileProgram(source, services, program);
    auto it = program.forms.find("GETDATA");
    if (it == program.forms.end() || it->second->tables.size() != 1) {
      out.status = GetdataOutcome::Status::RuntimeError;
      out.message = "line 1: PERFORM_NOT_FOUND: the program has no form getdata with one TABLES parameter";
      return out;
    }
    const Var& formal = *it->second->tables[0].var;
    TypePtr line = formal.type && formal.type->line ? formal.type->line : nullptr;
    if (!line) {
      Component c;
      c.name = "TEXT";
      c.type = MakeElementary(Kind::C, 1024);
      auto t = std::make_shared<Type>();
      t->kind = Kind::Struct;
      t->components.push_back(c);
      t->length = 1024;
      line = t;
    }
    auto table = std::make_shared<Value>(MakeTable(line));
    auto header = std::make_shared<Value>(line);
    Interpreter interpreter(program, session, services, limits);
    interpreter.RunForm("GETDATA", Ref{table, table.get()}, Ref{header, header.get()});
    Value row(line);
    out.datatab.reserve(table->rows.size());
    for (size_t i = 0; i < table->rows.size(); ++i) {
      table->rows.Read(i, row);
      std::string text = IsFlatCharLike(row.Ty()) ? CharView(row) : std::string();
      text.resize(1024, ' ');
      out.datatab.push_back(std::move(text));
    }
  } catch (const CompileError& e) {
    out.status = GetdataOutcome::Status::CompileError;
    out.message = e.Text();
  } catch (const RuntimeError& e) {
    out.status = GetdataOutcome::Status::RuntimeError;
    out.message = e.Text();
  } catch (const RaisedException& e) {
    out.status = GetdataOutcome::Status::Exception;
    out.exception = e.name;
    out.message = "line " + std::to_string(e.line) + ": exception " + e.name + " raised";
  } catch (const SystemFailure& f) {
    out.status = GetdataOutcome::Status::RuntimeError;
    out.message = "SYSTEM_FAILURE: " + f.message;
  } catch (const std::bad_alloc&) {
    out.status = GetdataOutcome::Status::RuntimeError;
    out.message = "TSV_TNEW_PAGE_ALLOC_FAILED: the program ran out of memory";
  } catch (const std::exception& e) {
    out.status = GetdataOutcome::Status::RuntimeError;
    out.message = std::string("SYSTEM_FAILURE: ") + e.what();
  }
  if (out.status != GetdataOutcome::Status::Ok) out.datatab.clear();
  return out;
}

}  // namespace abap
