// Running forms: the run's set-up (system fields, the data of the program
// and its forms), the memory budget, and the frames of PERFORM calls.
#include "abap/interpreter.h"

#include <ctime>
#include <set>

#include "abap/errors.h"
#include "abap/stack_room.h"

namespace abap {
namespace {

int SyIndexOf(const Value& sy, const char* name) { return FindComponent(sy.Ty(), name); }

}  // namespace

Interpreter::Interpreter(const Program& program, const Session& session, SystemServices* services,
                         const RunLimits& limits)
    : program_(program), session_(session), services_(services), limits_(limits), stackFloor_(StackFloor()) {
  // The program's global and static data is counted before it is made: a
  // program declaring more than the budget ends at its first line.
  try {
    ReserveData(program.globals);
    for (const auto& [name, form] : program.forms) ReserveData(form->staticVars);
  } catch (RuntimeError& e) {
    e.line = 1;
    throw;
  }
  globals_.reserve(program.globals.size());
  for (const Var* v : program.globals) globals_.push_back(MakeSlot(*v));
  for (const auto& [name, form] : program.forms) {
    std::vector<Slot>& st = statics_[form.get()];
    for (const Var* v : form->staticVars) st.push_back(MakeSlot(*v));
  }
  sy_ = globals_[static_cast<size_t>(program.sy->slot)].value.p;
  if (int i = SyIndexOf(*sy_, "SUBRC"); i >= 0) subrc_ = static_cast<size_t>(i);
  auto setText = [&](const char* f, const std::string& t) {
    int i = SyIndexOf(*sy_, f);
    if (i >= 0) SetCharView(sy_->fields[static_cast<size_t>(i)], t);
  };
  setText("LANGU", session.language);
  setText("MANDT", session.client);
  setText("UNAME", session.user);
  setText("REPID", "GENERATED");
  setText("SYSID", "R3S");
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* g = std::gmtime(&now)) tm = *g;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  setText("DATUM", buf);
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  setText("UZEIT", buf);
}

Slot Interpreter::MakeSlot(const Var& v) {
  Slot s;
  if (v.fieldSymbol || !v.type) return s;
  auto val = v.start ? std::make_shared<Value>(*v.start) : std::make_shared<Value>(v.type);
  s.value = Ref{val, val.get()};
  if (v.hasHeader && v.type->kind == Kind::Table && v.type->line) {
    auto h = std::make_shared<Value>(v.type->line);
    s.header = Ref{h, h.get()};
  }
  return s;
}

int Interpreter::SyField(const char* field) {
  // Callers name sy fields with literals: the component index is looked up
  // once per literal.
  for (const auto& [name, index] : syFields_) {
    if (name == field) return index;
  }
  int i = SyIndexOf(*sy_, field);
  syFields_.emplace_back(field, i);
  return i;
}

void Interpreter::SetSy(const char* field, long long v) {
  int i = SyField(field);
  if (i >= 0) sy_->fields[static_cast<size_t>(i)].integer = v;
}

long long Interpreter::GetSyIndex() {
  int i = SyField("INDEX");
  return sy_->fields[static_cast<size_t>(i)].integer;
}

void Interpreter::FailTimeOut() {
  ThrowRuntime("TIME_OUT", "the program ran more than " + std::to_string(limits_.maxStatements) +
                               " statements and was stopped");
}

void Interpreter::CheckTableSize(const Value& table) {
  if (table.rows.empty()) return;
  if (static_cast<long long>(table.rows.Footprint()) > limits_.maxTableBytes) {
    ThrowRuntime("TSV_TNEW_PAGE_ALLOC_FAILED", "an internal table grew beyond " +
                                                   std::to_string(limits_.maxTableBytes) + " bytes");
  }
}

void Interpreter::NoteGrowth(size_t bytes) {
  // Small writes cannot add up to much before the statement limit ends the
  // run; only large ones are counted, so checks stay rare.
  if (bytes < 4096) return;
  grownSinceCheck_ += static_cast<long long>(bytes);
  if (grownSinceCheck_ > limits_.maxMemoryBytes / 8) CheckMemory(0);
}

void Interpreter::ReserveData(const std::vector<const Var*>& vars) {
  long long need = 0;
  for (const Var* v : vars) {
    if (v->type) need += v->type->length;
  }
  if (need < 4096) return;
  grownSinceCheck_ += need;
  if (need > limits_.maxMemoryBytes || grownSinceCheck_ > limits_.maxMemoryBytes / 8) CheckMemory(need);
}

void Interpreter::CheckMemory(long long extra) {
  grownSinceCheck_ = 0;
  // A table handed down as a TABLES parameter sits in several frames; each
  // data object is counted once.
  std::set<const Value*> seen;
  long long total = extra;
  auto add = [&](const Slot& slot) {
    for (const Ref* r : {&slot.value, &slot.header}) {
      if (r->p && seen.insert(r->p).second) total += static_cast<long long>(r->p->Footprint());
    }
  };
  for (const Slot& slot : globals_) add(slot);
  for (const auto& [form, slots] : statics_) {
    for (const Slot& slot : slots) add(slot);
  }
  for (const std::vector<Slot>* frame : frames_) {
    for (const Slot& slot : *frame) add(slot);
  }
  if (total > limits_.maxMemoryBytes) {
    ThrowRuntime("TSV_TNEW_PAGE_ALLOC_FAILED", "the program's data grew beyond " +
                                                   std::to_string(limits_.maxMemoryBytes) + " bytes");
  }
}

void Interpreter::RunForm(const std::string& name, const Ref& table, const Ref& header) {
  auto it = program_.forms.find(name);
  if (it == program_.forms.end()) ThrowRuntime("PERFORM_NOT_FOUND", "the program has no form " + name);
  const Form& f = *it->second;
  if (f.tables.size() != 1 || !f.usings.empty() || !f.changings.empty()) {
    ThrowRuntime("PERFORM_PARAMETER_MISSING", "form " + name + " must have exactly one TABLES parameter");
  }
  const Var& formal = *f.tables[0].var;
  if (formal.type && formal.type->line && !SameShape(*formal.type->line, *table.p->type->line)) {
    ThrowRuntime("PERFORM_TABLES_NOT_COMPATIBLE", "the table passed to " + name + " does not match its line type");
  }
  std::vector<Slot> params(1);
  params[0].value = table;
  params[0].header = header;
  Call(f, std::move(params));
}

void Interpreter::Call(const Form& form, std::vector<Slot> params) {
  if (depth_ >= limits_.maxCallDepth) {
    ThrowRuntime("STACK_OVERFLOW", "PERFORM nested deeper than " + std::to_string(limits_.maxCallDepth) + " calls");
  }
  // Within one form, blocks nest only as deep as the compiler allows; what
  // the calls nest must leave the stack room for that.
  if (!StackRoomLeft(stackFloor_)) {
    ThrowRuntime("STACK_OVERFLOW", "PERFORM nested too deeply for the stack");
  }
  ReserveData(form.frameVars);
  size_t np = params.size();
  std::vector<Slot> frame = TakeFrame(form, np);
  for (size_t i = 0; i < np && i < frame.size(); ++i) frame[i] = std::move(params[i]);
  std::vector<Slot>* saved = frame_;
  size_t savedSize = frameSize_;
  frame_ = &frame;
  frameSize_ = frame.size();
  frames_.push_back(&frame);
  ++depth_;
  struct Restore {
    Interpreter* self;
    std::vector<Slot>* saved;
    size_t savedSize;
    ~Restore() {
      self->frame_ = saved;
      self->frameSize_ = savedSize;
      self->frames_.pop_back();
      --self->depth_;
    }
  } restore{this, saved, savedSize};
  ExecBlock(form.body);
  KeepFrame(form, np, std::move(frame));
}

std::vector<Slot> Interpreter::TakeFrame(const Form& form, size_t params) {
  std::vector<Slot> frame;
  auto spare = spareFrames_.find(&form);
  if (spare != spareFrames_.end() && !spare->second.empty()) {
    frame = std::move(spare->second.back());
    spare->second.pop_back();
  } else {
    frame.resize(form.frameVars.size());
  }
  for (size_t i = params; i < frame.size(); ++i) {
    if (!frame[i].value.p) frame[i] = MakeSlot(*form.frameVars[i]);
  }
  return frame;
}

void Interpreter::KeepFrame(const Form& form, size_t params, std::vector<Slot> frame) {
  // A form called once per record would otherwise make all its locals
  // anew each time. A local is kept, back at its start value, only when
  // nothing outside the frame still refers to it; the others are made anew
  // on the next call.
  constexpr size_t kSparePerForm = 4;
  std::vector<std::vector<Slot>>& spare = spareFrames_[&form];
  if (spare.size() >= kSparePerForm || frame.size() != form.frameVars.size()) return;
  for (size_t i = 0; i < frame.size(); ++i) {
    const Var& v = *form.frameVars[i];
    if (i < params || v.fieldSymbol || !v.type) frame[i] = Slot{};
  }
  auto alone = [](const Ref& r, const TypePtr& type) {
    return r.p && r.owner.get() == r.p && r.owner.use_count() == 1 && r.p->type == type;
  };
  for (size_t i = params; i < frame.size(); ++i) {
    const Var& v = *form.frameVars[i];
    Slot& s = frame[i];
    if (!s.value.p) continue;
    bool header = v.hasHeader && v.type->kind == Kind::Table && v.type->line;
    if (!alone(s.value, v.type) || header != (s.header.p != nullptr) || (header && !alone(s.header, v.type->line))) {
      s = Slot{};
      continue;
    }
    if (v.start) *s.value.p = *v.start;
    else s.value.p->Restart();
    if (header) s.header.p->Restart();
  }
  spare.push_back(std::move(frame));
}

}  // namespace abap
