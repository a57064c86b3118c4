// Semantic analysis of declarations, functions, statements and the
// techniques' compile expressions.
#include "hlsl/sema.h"

#include <functional>
#include <set>

#include "hlsl/sema_internal.h"

namespace hlsl {

std::vector<FunctionDecl*> FindFunctions(const Program& program, const std::string& name) {
  std::vector<FunctionDecl*> out;
  for (FunctionDecl* f : program.functions)
    if (f->name == name && (f->body || !f->definition)) out.push_back(f);
  return out;
}

VarDecl* Sema::Lookup(const std::string& name) const {
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto found = it->find(name);
    if (found != it->end()) return found->second;
  }
  auto found = globals_.find(name);
  return found == globals_.end() ? nullptr : found->second;
}

void Sema::DeclareLocal(VarDecl* v) {
  if (scopes_.empty()) scopes_.emplace_back();
  if (scopes_.back().count(v->name)) Error(v->location, "'" + v->name + "' is declared twice");
  scopes_.back()[v->name] = v;
}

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
        if (IsObject(v->type, BaseType::kTexture) || IsSampler(v->type))
          Error(v->location, "textures and samplers can only be global or parameters");
        if (v->flags & (kUniform | kExtern | kShared)) Error(v->location, "a local variable cannot be uniform, extern or shared");
        if (v->init) {
          if (v->init->kind == ExprKind::kSamplerState) Error(v->init->location, "sampler_state only initialises a global sampler");
          else CheckInitializer(&v->init, v->type);
        } else if (v->flags & kConst) {
          Error(v->location, "const '" + v->name + "' needs an initializer");
        }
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
      scopes_.emplace_back();
      CheckStatement(s->init);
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
    case StmtKind::kBreak: case StmtKind::kContinue:
      if (loop_depth_ == 0) Error(s->location, std::string(s->kind == StmtKind::kBreak ? "break" : "continue") + " outside a loop");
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

bool SameSignature(const FunctionDecl* a, const FunctionDecl* b) {
  if (a->params.size() != b->params.size()) return false;
  for (std::size_t i = 0; i < a->params.size(); ++i)
    if (a->params[i]->type != b->params[i]->type) return false;
  return true;
}

void CollectCalls(const Expr* e, std::set<FunctionDecl*>& out) {
  if (!e) return;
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

// VertexShader shaders[2] = { compile ..., compile ... };
bool IsShaderArray(const Type* t) {
  return t->type_class == TypeClass::kArray &&
         (IsObject(t->element, BaseType::kVertexShader) || IsObject(t->element, BaseType::kPixelShader));
}

// sampler s[2] = { sampler_state { ... }, sampler_state { ... } };
bool IsSamplerArray(const Type* t) { return t->type_class == TypeClass::kArray && IsSampler(t->element); }

}  // namespace

void Sema::Run() {
  // Globals: every non-static global is a uniform parameter of the effect.
  for (VarDecl* v : program_.globals) {
    if (!(v->flags & kStatic)) v->flags |= kUniform;
    if (globals_.count(v->name)) Error(v->location, "'" + v->name + "' is declared twice");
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
    for (FunctionDecl* g : program_.functions) {
      if (g == f || g->name != f->name || !SameSignature(f, g)) continue;
      if (f->body && g->body && g < f) Error(f->location, "'" + f->name + "' is defined twice");
      if (!f->body && g->body) f->definition = g;
    }
    if (FindIntrinsic(f->name) >= 0) Warning(f->location, "'" + f->name + "' hides the intrinsic of that name");
  }
  for (FunctionDecl* f : program_.functions) {
    if (!f->body) continue;
    function_ = f;
    scopes_.assign(1, {});
    for (VarDecl* p : f->params) {
      if (p->type->type_class == TypeClass::kVoid) Error(p->location, "a parameter cannot be void");
      if (p->init) CheckInitializer(&p->init, p->type);
      DeclareLocal(p);
    }
    scopes_.emplace_back();
    for (Stmt* s : f->body->body) CheckStatement(s);
    scopes_.clear();
  }
  function_ = nullptr;
  // No recursion: every function is inlined.
  std::map<FunctionDecl*, std::set<FunctionDecl*>> calls;
  for (FunctionDecl* f : program_.functions)
    if (f->body) CollectCalls(f->body, calls[f]);
  std::map<FunctionDecl*, int> state;  // 1 on the path, 2 done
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
      std::size_t uniforms = 0;
      for (VarDecl* p : d->params) uniforms += (p->flags & kUniform) ? 1 : 0;
      if (uniforms == call->args.size()) candidates.push_back(d);
    }
    if (candidates.empty()) {
      Error(call->location, FindFunctions(program_, call->text).empty()
                                ? "unknown shader function '" + call->text + "'"
                                : "'" + call->text + "' has no form with " + std::to_string(call->args.size()) + " uniform parameters");
      return;
    }
    call->function = candidates[0];
    std::size_t k = 0;
    for (VarDecl* p : call->function->params) {
      if (!(p->flags & kUniform)) continue;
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
          st.value->var = Lookup(st.value->text);
          if (st.value->var) st.value->type = st.value->var->type;
        }
      }
}

void AnalyzeProgram(Program& program, Diagnostics& diagnostics) {
  Sema sema(program, diagnostics);
  sema.Run();
}

}  // namespace hlsl
