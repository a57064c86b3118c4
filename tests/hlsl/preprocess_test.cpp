// The preprocessor: each case's text is preprocessed and its tokens joined
// with spaces.
#include <gtest/gtest.h>

#include "hlsl/preprocess.h"

using namespace hlsl;

namespace {

// Tokenize and Preprocess report into one Diagnostics, whose `source` points at the local
// SourceText, so both have to stay in this scope. `errors` is overwritten, not appended to, so one
// string can serve several calls in a test. `out` gets the whole token list, with the kEnd token
// that the joined text leaves out.
std::string PreprocessText(const std::string& text, std::string* errors = nullptr, std::vector<Token>* out = nullptr) {
  SourceText source = MakeSourceText("t.fx", text);
  Diagnostics d;
  d.source = &source;
  d.file_names.push_back("t.fx");
  std::vector<Token> tokens = Preprocess(Tokenize(source, d), d);
  std::string joined;
  // Quotes are put back around a string token, so that the one string made by #a can be told from
  // the two identifiers hello and world.
  for (const Token& t : tokens)
    if (t.kind != TokenKind::kEnd) joined += (joined.empty() ? "" : " ") + (t.kind == TokenKind::kString ? "\"" + t.text + "\"" : t.text);
  // The word "warning" is added when the first item is a warning: a lone warning gives exactly
  // "warning", a clean run gives "".
  if (errors) *errors = FormatErrorLines(d) + (d.items.empty() ? "" : (d.items[0].severity == Severity::kWarning ? "warning" : ""));
  if (out) *out = tokens;
  return joined;
}

struct Case {
  const char* text;
  const char* expected;
};

TEST(Preprocess, ExpandsAndSelects) {
  const Case cases[] = {
      {"#define N 4\nfloat a[N];", "float a [ 4 ] ;"},
      {"#define SQ(x) ((x)*(x))\nSQ(a+1)", "( ( a + 1 ) * ( a + 1 ) )"},
      {"#define F(a, b) a##b\nF(tex, 2D)", "tex2D"},
      {"#define S(a) #a\nS(hello world)", "\"hello world\""},
      {"#define A 1\n#undef A\nA", "A"},
      {"#define A A\nA", "A"},                                  // no endless self-expansion
      {"#define A B\n#define B A\nA", "A"},                    // nor a cycle
      {"#define F(x) x\nF", "F"},                              // a function-like name without a call
      {"#if 1 + 2 * 3 == 7\nyes\n#else\nno\n#endif", "yes"},
      {"#define X 2\n#if X > 3\na\n#elif X == 2\nb\n#else\nc\n#endif", "b"},
      {"#ifdef Y\na\n#endif\n#ifndef Y\nb\n#endif", "b"},
      {"#define Y\n#if defined(Y) && !defined Z\nok\n#endif", "ok"},
      {"#if 0\n#if 1\na\n#endif\n#else\nb\n#endif", "b"},
      {"float x = 1 + \\\n 2;", "float x = 1 + 2 ;"},
      {"#define LONG a \\\n b\nLONG", "a b"},
      {"/* c */ a // d\nb", "a b"},
      {"a\n#define L __LINE__\nL __FILE__", "a 3 \"t.fx\""},
  };
  for (const Case& c : cases) EXPECT_EQ(PreprocessText(c.text), c.expected) << c.text;
}

TEST(Preprocess, LineDirectiveRenumbers) {
  std::vector<Token> tokens;
  PreprocessText("a\n#line 100\nb\nc", nullptr, &tokens);
  ASSERT_GE(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].location.line, 100);
  EXPECT_EQ(tokens[2].location.line, 101);
  EXPECT_EQ(tokens[2].location.physical_line, 4);
}

TEST(Preprocess, RefusesAndWarns) {
  std::string errors;
  PreprocessText("#include \"other.fx\"\nfloat a;", &errors);
  EXPECT_NE(errors.find("1:2: #include is not supported"), std::string::npos) << errors;
  PreprocessText("#pragma optimize(off)\n", &errors);
  EXPECT_EQ(errors, "warning");  // a warning, not an error
  // pack_matrix is the parser's: it stays in the tokens, without a warning.
  std::vector<Token> pragma;
  PreprocessText("#pragma pack_matrix(row_major)\na", &errors, &pragma);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(pragma.size(), 3u);
  EXPECT_EQ(pragma[0].kind, TokenKind::kPragma);
  EXPECT_EQ(pragma[0].text, "row_major");
  PreprocessText("#if 1\na", &errors);
  EXPECT_NE(errors.find("#if without #endif"), std::string::npos);
  PreprocessText("#endif", &errors);
  EXPECT_NE(errors.find("#endif without #if"), std::string::npos);
  PreprocessText("#if 1 / 0\n#endif", &errors);
  EXPECT_NE(errors.find("division by zero"), std::string::npos);
  PreprocessText("#define F(a) a\nF(1, 2)", &errors);
  EXPECT_NE(errors.find("takes 1 arguments, 2 given"), std::string::npos);
  PreprocessText("#error stop here", &errors);
  EXPECT_NE(errors.find("1:2: #error stop here"), std::string::npos);
}

TEST(Preprocess, BoundsExpansion) {
  // Each level doubles the text: stopped with an error, not run for ever.
  std::string text = "#define A0 x\n";
  // A39 stands for 2^39 copies of x, so this call comes back in reasonable time only if expansion
  // is bounded.
  for (int i = 1; i < 40; ++i) text += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" + std::to_string(i - 1) + "\n";
  text += "A39\n";
  std::string errors;
  PreprocessText(text, &errors);
  EXPECT_NE(errors.find("too"), std::string::npos) << errors;
}

}  // namespace
