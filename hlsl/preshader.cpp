#include "hlsl/preshader.h"

#include <array>

namespace hlsl {

namespace {

// Instructions the preshader can run: everything the interpreter computes
// from its operands alone (no inputs, textures, derivatives or flow).
bool Movable(IrOp op) {
  switch (op) {
    case IrOp::kTex: case IrOp::kNoise: case IrOp::kKill: case IrOp::kOutput: case IrOp::kLoop: case IrOp::kBreakIf:
    case IrOp::kEndLoop: case IrOp::kDsx: case IrOp::kDsy:
      return false;
    default: return true;
  }
}

}  // namespace

bool SplitPreshader(IrProgram& shader, IrProgram& preshader) {
  const std::size_t n = shader.code.size();
  // def[t][c]: the instruction that wrote component c of temp t.
  std::vector<std::array<int, 4>> def(shader.temps.size(), {-1, -1, -1, -1});
  std::vector<bool> moved(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const IrInst& inst = shader.code[i];
    bool uniform = Movable(inst.op) && inst.dst >= 0 && !shader.temps[inst.dst].pinned;
    for (int s = 0; s < 3 && uniform; ++s) {
      const Operand& o = inst.src[s];
      if (o.kind == OperandKind::kInput) uniform = false;
      if (o.kind != OperandKind::kTemp) continue;
      const std::uint8_t read = ComponentsRead(o, PositionsRead(shader, inst, s));
      for (int c = 0; c < 4; ++c)
        if ((read & (1 << c)) && (def[o.index][c] < 0 || !moved[def[o.index][c]])) uniform = false;
    }
    moved[i] = uniform;
    if (inst.dst >= 0)
      for (int c = 0; c < 4; ++c)
        if (inst.mask & (1 << c)) def[inst.dst][c] = static_cast<int>(i);
  }
  // An instruction that stays reads a temp either wholly from the
  // preshader or wholly from the shader: the preshader's part of a mixed
  // read stays too (and is looked at in its turn).
  std::vector<int> staying;
  for (std::size_t i = 0; i < n; ++i)
    if (!moved[i]) staying.push_back(static_cast<int>(i));
  while (!staying.empty()) {
    const IrInst& inst = shader.code[staying.back()];
    staying.pop_back();
    for (int s = 0; s < 3; ++s) {
      const Operand& o = inst.src[s];
      if (o.kind != OperandKind::kTemp) continue;
      const std::uint8_t read = ComponentsRead(o, PositionsRead(shader, inst, s));
      bool any = false, all = true;
      for (int c = 0; c < 4; ++c) {
        if (!(read & (1 << c))) continue;
        const bool from = def[o.index][c] >= 0 && moved[def[o.index][c]];
        any = any || from;
        all = all && from;
      }
      if (!any || all) continue;
      for (int c = 0; c < 4; ++c)
        if ((read & (1 << c)) && def[o.index][c] >= 0 && moved[def[o.index][c]]) {
          moved[def[o.index][c]] = false;
          staying.push_back(def[o.index][c]);
        }
    }
  }
  // What a staying instruction reads wholly from the preshader.
  auto from_preshader = [&](const IrInst& inst, int s) {
    const Operand& o = inst.src[s];
    if (o.kind != OperandKind::kTemp) return false;
    const std::uint8_t read = ComponentsRead(o, PositionsRead(shader, inst, s));
    for (int c = 0; c < 4; ++c)
      if ((read & (1 << c)) && !(def[o.index][c] >= 0 && moved[def[o.index][c]])) return false;
    return read != 0;
  };
  bool any_moved = false;
  for (std::size_t i = 0; i < n; ++i) any_moved = any_moved || moved[i];
  if (!any_moved) return false;

  preshader = IrProgram{};
  preshader.stage = shader.stage;
  preshader.temps = shader.temps;
  preshader.uniforms = shader.uniforms;
  // The components of each temp the shader still reads from the
  // preshader.
  std::vector<std::uint8_t> read(shader.temps.size(), 0);
  for (std::size_t i = 0; i < n; ++i)
    for (int s = 0; s < 3; ++s)
      if (!moved[i] && from_preshader(shader.code[i], s)) {
        const Operand& o = shader.code[i].src[s];
        read[o.index] |= ComponentsRead(o, PositionsRead(shader, shader.code[i], s));
      }
  // Each becomes a derived uniform of the shader: a value read in one
  // component shares a register with three others, a wider one has its
  // own. where[t]: its register (among the derived ones) and, for the
  // first kind, its component there.
  struct Place {
    int reg = -1;
    int component = -1;
  };
  std::vector<Place> where(shader.temps.size());
  std::vector<std::vector<std::pair<int, int>>> packed;  // per register: (temp, component read) by component
  int open = -1;
  for (std::size_t t = 0; t < read.size(); ++t) {
    if (!read[t]) continue;
    const bool one = (read[t] & (read[t] - 1)) == 0;
    if (one && open >= 0 && packed[open].size() < 4) {
      where[t] = Place{open, static_cast<int>(packed[open].size())};
    } else {
      where[t] = Place{static_cast<int>(packed.size()), one ? 0 : -1};
      packed.emplace_back();
      if (one) open = where[t].reg;
    }
    if (one) {
      int c = 0;
      while (!(read[t] & (1 << c))) ++c;
      packed[where[t].reg].push_back({static_cast<int>(t), c});
    } else {
      packed[where[t].reg].push_back({static_cast<int>(t), -1});
    }
  }
  const int first_derived = static_cast<int>(shader.uniforms.size());
  for (std::size_t k = 0; k < packed.size(); ++k) {
    // The preshader's output k: the value itself, or its scalars moved
    // into one temp.
    IrInst out;
    out.op = IrOp::kOutput;
    out.index = static_cast<int>(k);
    out.src[0].kind = OperandKind::kTemp;
    if (packed[k][0].second < 0) {
      out.src[0].index = packed[k][0].first;
    } else {
      const int gathered = NewTemp(preshader, 4);
      for (std::size_t c = 0; c < packed[k].size(); ++c) {
        IrInst mov;
        mov.op = IrOp::kMov;
        mov.dst = gathered;
        mov.mask = static_cast<std::uint8_t>(1 << c);
        mov.src[0].kind = OperandKind::kTemp;
        mov.src[0].index = packed[k][c].first;
        for (std::uint8_t& w : mov.src[0].swizzle) w = static_cast<std::uint8_t>(packed[k][c].second);
        preshader.code.push_back(mov);
      }
      out.src[0].index = gathered;
    }
    preshader.code.push_back(out);
    preshader.outputs.push_back(IrSemantic{"PRESHADER", static_cast<int>(k), 4, {}});
    IrUniform u;
    u.name = "(preshader " + std::to_string(k) + ")";
    u.registers.push_back({-1, -1, -1, -1});
    u.used = true;
    u.derived = static_cast<int>(k);
    shader.uniforms.push_back(u);
  }
  std::vector<IrInst> kept;
  std::vector<IrInst> moved_code;
  for (std::size_t i = 0; i < n; ++i) {
    if (moved[i]) {
      moved_code.push_back(shader.code[i]);
      continue;
    }
    IrInst inst = shader.code[i];
    for (int s = 0; s < 3; ++s) {
      if (!from_preshader(shader.code[i], s)) continue;
      Operand& o = inst.src[s];
      const Place at = where[o.index];
      o.kind = OperandKind::kUniform;
      o.index = first_derived + at.reg;
      o.offset = 0;
      if (at.component >= 0)
        for (std::uint8_t& w : o.swizzle) w = static_cast<std::uint8_t>(at.component);
    }
    kept.push_back(inst);
  }
  preshader.code.insert(preshader.code.begin(), moved_code.begin(), moved_code.end());
  shader.code = std::move(kept);
  return true;
}

}  // namespace hlsl
