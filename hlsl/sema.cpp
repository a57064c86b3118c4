// Semantic analysis of declarations, functions, statements and the
// techniques' compile expressions.
#include "hlsl/sema.h"

#include <algorithm>
#include <functional>
#include <set>

#include "hlsl/sema_internal.h"

namespace hlsl {

// Looks for a break that would leave the loop or switch whose body is `s`. Callers pass the body,
// not the statement itself, since a loop or switch at the top answers false at once.
bool BreaksOut(const Stmt* s) {
  if (!s) return false;
  if (s->kind == StmtKind::kBreak) return true;
  if (s->kind == StmtKind::kFor || s->kind == StmtKind::kWhile || s->kind == StmtKind::kDo || s->kind == StmtKind::kSwitch)
    return false;  // its own
  for (const Stmt* c : s->body)
    if (BreaksOut(c)) return true;
  return BreaksOut(s->then) || BreaksOut(s->otherwise);
}

std::vector<FunctionDecl*> FindFunctions(const Program& program, const std::string& name) {
  std::vector<FunctionDecl*> out;
  // A prototype linked to its definition is skipped because the definition is in the same list, so
  // an overload is not found twice. Until Run links them, `definition` is null and prototypes
  // still come back.
  for (FunctionDecl* f : program.functions)
    if (f->name == name && (f->body || !f->definition)) out.push_back(f);
  return out;
}

VarDecl* Sema::Lookup(const std::string& name) const {
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto found = it->find(name);
    if (found != it->end()) return found->second;
  }
  // A global counts only when declared before the code being checked: its order must be strictly
  // lower than visible_order_, so a global at order 5 is not seen from its own initializer. Not
  // found gives null and no message.
  auto found = globals_.find(name);
  return found == globals_.end() || found->second->order >= visible_order_ ? nullptr : found->second;
}

bool Sema::Visible(const FunctionDecl* f) const {
  auto found = first_order_.find(f);
  // A prototype makes its definition visible earlier: with the definition at order 9 and a
  // prototype at 3, a body at 5 may call it. The test is <=, so a function sees itself and
  // recursion is left for Run's call graph to report.
  return std::min(f->order, found != first_order_.end() ? found->second : f->order) <= visible_order_;
}

void Sema::DeclareLocal(VarDecl* v) {
  if (scopes_.empty()) scopes_.emplace_back();
  // Only the innermost scope is searched, so hiding a name from an outer scope is no error. On a
  // clash the new declaration replaces the old one below, after an error as after a warning, and
  // checking goes on.
  auto found = scopes_.back().find(v->name);
  if (found != scopes_.back().end()) {
    // A loop's variable lives on in the scope around the loop, as the
    // reference has it: declaring it again only warns.
    if (in_loop_init_ || loop_variables_.count(found->second))
      Warning(v->location, "'" + v->name + "' is declared again: the later declaration holds");
    else
      Error(v->location, "'" + v->name + "' is declared twice");
  }
  if (in_loop_init_) loop_variables_.insert(v);
  scopes_.back()[v->name] = v;
}

// Walks one statement and its children. Convert gets the address of the expression pointer, so it
// can put a cast into the tree. function_ must be set first, since a return reads its type.
void Sema::CheckStatement(Stmt* s) {
  if (!s) return;
  switch (s->kind) {
    case StmtKind::kBlock:
      scopes_.emplace_back();
      for (Stmt* child : s->body) CheckStatement(child);
      scopes_.pop_back();
      return;
    case StmtKind::kDecl:
      for (VarDecl* v : s->decls) {
        if (v->type->type_class == TypeClass::kVoid) Error(v->location, "a variable cannot be void");
        if (IsObject(v->type, BaseType::kTexture)) Error(v->location, "textures can only be global or parameters");
        if (v->flags & (kUniform | kExtern | kShared)) Error(v->location, "a local variable cannot be uniform, extern or shared");
        if (v->flags & (kIn | kOut)) Error(v->location, "in, out and inout are for parameters");
        if (v->init) {
          if (v->init->kind == ExprKind::kSamplerState) Error(v->init->location, "sampler_state only initialises a global sampler");
          else CheckInitializer(&v->init, v->type);
        } else if (v->flags & kConst) {
          Error(v->location, "const '" + v->name + "' needs an initializer");
        }
        // Declared only after its initializer was checked, so in float x = x the right side means
        // an outer x.
        DeclareLocal(v);
      }
      return;
    case StmtKind::kExpr:
      Check(s->expr);
      return;
    case StmtKind::kIf: {
      const Type* t = Check(s->expr);
      if (!IsError(t) && !IsScalar(t)) Error(s->expr->location, "a condition must be a scalar, not " + TypeName(t));
      else Convert(&s->expr, types_.Scalar(BaseType::kBool), "condition");
      CheckStatement(s->then);
      CheckStatement(s->otherwise);
      return;
    }
    case StmtKind::kFor: case StmtKind::kWhile: case StmtKind::kDo: {
      // The init statement is checked before the loop's own scope is pushed, which is what lets
      // its variables live on. The flag goes down again before the body, where declaring a name
      // twice is an error as usual.
      in_loop_init_ = true;
      CheckStatement(s->init);
      in_loop_init_ = false;
      scopes_.emplace_back();
      if (s->expr) {
        const Type* t = Check(s->expr);
        if (!IsError(t) && !IsScalar(t)) Error(s->expr->location, "a loop condition must be a scalar, not " + TypeName(t));
        else Convert(&s->expr, types_.Scalar(BaseType::kBool), "loop condition");
      }
      if (s->step) Check(s->step);
      ++loop_depth_;
      CheckStatement(s->then);
      --loop_depth_;
      scopes_.pop_back();
      return;
    }
    case StmtKind::kBreak:
      if (loop_depth_ == 0 && switch_depth_ == 0) Error(s->location, "break outside a loop or switch");
      return;
    case StmtKind::kContinue:
      if (loop_depth_ == 0) Error(s->location, "continue outside a loop");
      return;
    case StmtKind::kSwitch: {
      const Type* t = Check(s->expr);
      if (!IsError(t) && !IsScalar(t)) Error(s->expr->location, "a switch needs a scalar, not " + TypeName(t));
      else Convert(&s->expr, types_.Scalar(BaseType::kInt), "switch value");
      std::set<std::int64_t> labels;
      bool has_default = false;
      for (const Stmt* label : s->then->body) {
        if (label->kind != StmtKind::kCase) continue;
        if (!label->expr && has_default) Error(label->location, "a switch has one default only");
        else if (label->expr && !labels.insert(label->case_value).second)
          Error(label->location, "case " + std::to_string(label->case_value) + " is given twice");
        has_default = has_default || !label->expr;
      }
      ++switch_depth_;
      CheckStatement(s->then);
      --switch_depth_;
      return;
    }
    case StmtKind::kCase:
      return;
    case StmtKind::kReturn: {
      const Type* want = function_->return_type;
      if (!s->expr) {
        if (want->type_class != TypeClass::kVoid) Error(s->location, "'" + function_->name + "' must return " + TypeName(want));
        return;
      }
      Check(s->expr);
      if (want->type_class == TypeClass::kVoid) Error(s->expr->location, "a void function returns no value");
      else Convert(&s->expr, want, "return value");
      return;
    }
    case StmtKind::kDiscard: case StmtKind::kEmpty:
      return;
  }
}

namespace {

// Types are compared by address, which works only while equal types share one Type object. The
// return type and the parameter flags play no part.
bool SameSignature(const FunctionDecl* a, const FunctionDecl* b) {
  if (a->params.size() != b->params.size()) return false;
  for (std::size_t i = 0; i < a->params.size(); ++i)
    if (a->params[i]->type != b->params[i]->type) return false;
  return true;
}

void CollectCalls(const Expr* e, std::set<FunctionDecl*>& out) {
  if (!e) return;
  // A call to a prototype is counted as a call to its definition, so the graph's paths run through
  // functions that have bodies. This relies on e->function and the definition links being set
  // already.
  if (e->kind == ExprKind::kCall && e->function) out.insert(e->function->definition ? e->function->definition : e->function);
  CollectCalls(e->a, out);
  CollectCalls(e->b, out);
  CollectCalls(e->c, out);
  for (const Expr* arg : e->args) CollectCalls(arg, out);
}

void CollectCalls(const Stmt* s, std::set<FunctionDecl*>& out) {
  if (!s) return;
  for (const Stmt* child : s->body) CollectCalls(child, out);
  for (const VarDecl* v : s->decls) CollectCalls(v->init, out);
  CollectCalls(s->expr, out);
  CollectCalls(s->step, out);
  CollectCalls(s->init, out);
  CollectCalls(s->then, out);
  CollectCalls(s->otherwise, out);
}

// Conversion can leave implicit casts over a literal, as for while (1), whose condition must
// become a bool, so these are peeled off first. Only literals count: 1 < 2 is not evaluated and
// gives false.
bool IsConstantTrue(const Expr* e) {
  while (e && e->kind == ExprKind::kCast && e->implicit) e = e->a;
  if (!e) return true;  // for (;;)
  return (e->kind == ExprKind::kBoolLiteral || e->kind == ExprKind::kIntLiteral) && e->int_value != 0;
}

// Whether control cannot run past the end of `s`: every path returns (or
// loops for ever). discard does not count, as the reference has it.
bool AlwaysReturns(const Stmt* s) {
  if (!s) return false;
  switch (s->kind) {
    case StmtKind::kReturn: return true;
    case StmtKind::kBlock:
      for (const Stmt* c : s->body)
        if (AlwaysReturns(c)) return true;
      return false;
    case StmtKind::kIf: return AlwaysReturns(s->then) && AlwaysReturns(s->otherwise);
    // The body may run zero times, so a return inside it proves nothing: for (int i = 0; i < 4;
    // ++i) return x; still needs a return after it. Only an endless loop with no break counts.
    case StmtKind::kFor: case StmtKind::kWhile: return IsConstantTrue(s->expr) && !BreaksOut(s->then);
    case StmtKind::kDo: return AlwaysReturns(s->then) || (IsConstantTrue(s->expr) && !BreaksOut(s->then));
    case StmtKind::kSwitch: {
      // With a default, and no way out of it but a return.
      bool has_default = false;
      for (const Stmt* c : s->then->body) has_default = has_default || (c->kind == StmtKind::kCase && !c->expr);
      // With no break, control entering at a label either returns or falls through to the last
      // statement, so only that one is examined. The empty test guards back().
      return has_default && !BreaksOut(s->then) && !s->then->body.empty() && AlwaysReturns(s->then->body.back());
    }
    default: return false;
  }
}

// VertexShader shaders[2] = { compile ..., compile ... };
bool IsShaderArray(const Type* t) {
  return t->type_class == TypeClass::kArray &&
         (IsObject(t->element, BaseType::kVertexShader) || IsObject(t->element, BaseType::kPixelShader));
}

// sampler s[2] = { sampler_state { ... }, sampler_state { ... } };
bool IsSamplerArray(const Type* t) { return t->type_class == TypeClass::kArray && IsSampler(t->element); }

}  // namespace

// The passes build on each other: prototypes are linked before bodies are checked, bodies are
// checked before calls are collected, and compile expressions come last, when sampler parameters
// already carry kUniform. Errors are reported and the passes go on.
void Sema::Run() {
  // Globals: every non-static global is a uniform parameter of the effect.
  for (VarDecl* v : program_.globals) {
    if ((v->flags & kStatic) && (v->flags & (kUniform | kExtern | kShared)))
      Error(v->location, "'" + v->name + "': static cannot go with uniform, extern or shared");
    if (v->flags & (kIn | kOut)) Error(v->location, "in, out and inout are for parameters");
    if (!(v->flags & kStatic)) v->flags |= kUniform;
    if (globals_.count(v->name)) Error(v->location, "'" + v->name + "' is declared twice");
    visible_order_ = v->order;
    if (v->type->type_class == TypeClass::kVoid) Error(v->location, "a variable cannot be void");
    if (v->init) {
      if (v->init->kind == ExprKind::kSamplerState) {
        if (!IsSampler(v->type)) Error(v->init->location, "sampler_state initialises samplers only");
        for (StateAssignment& st : v->init->states)
          if (st.value && st.value->kind == ExprKind::kName) st.value->var = Lookup(st.value->text);
      } else if (v->init->kind == ExprKind::kCompile) {
        if (!IsObject(v->type, BaseType::kVertexShader) && !IsObject(v->type, BaseType::kPixelShader))
          Error(v->init->location, "'compile' makes a VertexShader or PixelShader value");
      } else if ((IsSamplerArray(v->type) || IsShaderArray(v->type)) && v->init->kind == ExprKind::kInitList &&
                 static_cast<int>(v->init->args.size()) > v->type->length) {
        // The length is tested before the elements, so a list that is too long gets this one
        // message. For sampler s[2], three blocks stop here, while a single one passes on to the
        // element checks.
        Error(v->init->location, "'" + v->name + "' has " + std::to_string(v->type->length) + " elements, not " +
                                     std::to_string(v->init->args.size()));
      } else if (IsSamplerArray(v->type) && v->init->kind == ExprKind::kInitList) {
        for (Expr* element : v->init->args) {
          if (element->kind != ExprKind::kSamplerState) {
            Error(element->location, "a sampler array holds sampler_state blocks");
            continue;
          }
          for (StateAssignment& st : element->states)
            if (st.value && st.value->kind == ExprKind::kName) st.value->var = Lookup(st.value->text);
        }
      } else if (IsShaderArray(v->type) && v->init->kind == ExprKind::kInitList) {
        for (const Expr* element : v->init->args)
          if (element->kind != ExprKind::kCompile && element->kind != ExprKind::kNull)
            Error(element->location, "a shader array holds 'compile' expressions and NULL");
      } else if (IsTexture(v->type) || IsSampler(v->type)) {
        Error(v->init->location, "a texture or sampler takes no value");
      } else if (!IsObject(v->type, BaseType::kString)) {
        CheckInitializer(&v->init, v->type);
      } else {
        Check(v->init);
      }
    }
    globals_[v->name] = v;
  }
  visible_order_ = 1 << 30;
  // Annotation values are constants of their declared types.
  auto check_annotations = [&](std::vector<Annotation>& list) {
    for (Annotation& a : list) {
      if (!a.value) continue;
      if (IsObject(a.type, BaseType::kString)) Check(a.value);
      else CheckInitializer(&a.value, a.type);
    }
  };
  for (VarDecl* v : program_.globals) check_annotations(v->annotations);
  for (Technique& t : program_.techniques) {
    check_annotations(t.annotations);
    for (Pass& p : t.passes) check_annotations(p.annotations);
  }
  // Prototypes meet their definitions.
  for (FunctionDecl* f : program_.functions) {
    // Compares each function with the others, so a pair of definitions comes up from both sides;
    // the address test g < f lets one of the two report.
    for (FunctionDecl* g : program_.functions) {
      if (g == f || g->name != f->name || !SameSignature(f, g)) continue;
      if (f->body && g->body && g < f) Error(f->location, "'" + f->name + "' is defined twice");
      if (!f->body && g->body) {
        f->definition = g;
        // Keeps the lowest order among several prototypes: with prototypes at 7 and 3 and the
        // definition at 12, first_order_ ends at 3.
        auto [at, added] = first_order_.emplace(g, f->order);
        if (!added) at->second = std::min(at->second, f->order);
      }
    }

  }
  for (FunctionDecl* f : program_.functions) {
    if (!f->body) continue;
    function_ = f;
    visible_order_ = f->order;
    // One scope serves parameters and body together, so a local with a parameter's name is
    // reported as declared twice instead of hiding it.
    scopes_.assign(1, {});
    for (VarDecl* p : f->params) {
      // A sampler parameter is uniform: an entry point's comes from outside the shader.
      if (IsSampler(p->type)) p->flags |= kUniform;
      if (p->type->type_class == TypeClass::kVoid) Error(p->location, "a parameter cannot be void");
      if (p->flags & (kStatic | kExtern | kShared)) Error(p->location, "a parameter cannot be static, extern or shared");
      if (p->init) CheckInitializer(&p->init, p->type);
      DeclareLocal(p);
    }
    // The body's own declarations share the parameters' scope.
    for (Stmt* s : f->body->body) CheckStatement(s);
    scopes_.clear();
    if (f->return_type->type_class != TypeClass::kVoid && !IsError(f->return_type) && !AlwaysReturns(f->body))
      Error(f->location, "'" + f->name + "': not every path returns a value");
  }
  function_ = nullptr;
  visible_order_ = 1 << 30;
  // No recursion: every function is inlined.
  std::map<FunctionDecl*, std::set<FunctionDecl*>> calls;
  for (FunctionDecl* f : program_.functions)
    if (f->body) CollectCalls(f->body, calls[f]);
  std::map<FunctionDecl*, int> state;  // 1 on the path, 2 done
  // Depth-first search: true means the call led back to a function still on the path. The caller
  // that made that call reports itself, marks itself done and gives false, so the functions above
  // it stay quiet. With a calling b and b calling a, visit(a) enters b, which meets a again: the
  // error names b.
  std::function<bool(FunctionDecl*)> visit = [&](FunctionDecl* f) {
    if (state[f] == 1) return true;
    if (state[f] == 2) return false;
    state[f] = 1;
    for (FunctionDecl* g : calls[f])
      if (visit(g)) {
        if (state[f] == 1) {
          Error(f->location, "'" + f->name + "' calls itself: recursion is not possible in a shader");
          state[f] = 2;
        }
        return false;
      }
    state[f] = 2;
    return false;
  };
  for (FunctionDecl* f : program_.functions)
    if (f->body) visit(f);
  // Pass states: compile expressions and parameter references.
  auto check_compile = [&](Expr* value) {
    Expr* call = value->a;
    if (!call) return;
    std::vector<FunctionDecl*> candidates;
    for (FunctionDecl* f : FindFunctions(program_, call->text)) {
      FunctionDecl* d = f->body ? f : f->definition;
      if (!d) continue;
      // Uniform parameters with defaults may go without an argument.
      std::size_t uniforms = 0, needed = 0;
      // `needed` is the position of the last uniform without a default, so a default before it
      // does not lower the count. With four uniforms a, b = 2, c, d = 4, needed is 3 and uniforms
      // is 4: three or four arguments fit.
      for (VarDecl* p : d->params)
        if (p->flags & kUniform) {
          ++uniforms;
          if (!p->init) needed = uniforms;
        }
      if (call->args.size() >= needed && call->args.size() <= uniforms) candidates.push_back(d);
    }
    if (candidates.empty()) {
      Error(call->location, FindFunctions(program_, call->text).empty()
                                ? "unknown shader function '" + call->text + "'"
                                : "'" + call->text + "' has no form with " + std::to_string(call->args.size()) + " uniform parameters");
      return;
    }
    // The first fit in program order is taken; the number of arguments chose it, not their types.
    call->function = candidates[0];
    std::size_t k = 0;
    for (VarDecl* p : call->function->params) {
      // Arguments go to the uniform parameters in order, and k advances on those alone. Uniforms
      // past the last argument fall back on their defaults, which the count test above made sure
      // they have.
      if (!(p->flags & kUniform) || k >= call->args.size()) continue;
      Check(call->args[k]);
      Convert(&call->args[k], p->type, "shader argument");
      ++k;
    }
  };
  for (VarDecl* v : program_.globals) {
    if (v->init && v->init->kind == ExprKind::kCompile) check_compile(v->init);
    if (v->init && v->init->kind == ExprKind::kInitList && IsShaderArray(v->type))
      for (Expr* element : v->init->args)
        if (element->kind == ExprKind::kCompile) check_compile(element);
  }
  for (Technique& t : program_.techniques)
    for (Pass& p : t.passes)
      for (StateAssignment& st : p.states) {
        if (!st.value) continue;
        if (st.value->kind == ExprKind::kCompile) {
          check_compile(st.value);
        } else if (st.value->kind == ExprKind::kName) {
          // The local scopes are gone by now, so this finds globals only. An unknown name keeps a
          // null var and draws no message here.
          st.value->var = Lookup(st.value->text);
          if (st.value->var) st.value->type = st.value->var->type;
        }
      }
}

void AnalyzeProgram(Program& program, Diagnostics& diagnostics) {
  // Sema lives only for this call: what remains is what it wrote into the program tree (flags,
  // definition links, resolved variables and functions) and the messages in diagnostics.
  Sema sema(program, diagnostics);
  sema.Run();
}

}  // namespace hlsl
