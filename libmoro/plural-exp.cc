// Plural formulas: a recursive-descent parser whose nesting is bounded, and
// an evaluator in unsigned arithmetic that never traps.
#include "libmoro/plural-exp.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Constant-initialized, so that it is usable before any dynamic
// initialization has run.
static plural_expression germanic_n{0, plural_var, 0, {nullptr, nullptr, nullptr}};
// These nodes are not const because args holds pointers to non-const nodes. They have static
// storage, so they must never reach delete.
static plural_expression germanic_one{0, plural_num, 1, {nullptr, nullptr, nullptr}};
constinit const plural_expression germanic_plural{
    2, plural_not_equal, 0, {&germanic_n, &germanic_one, nullptr}};

namespace {

// Deeper trees than this are refused, so that every walk over a tree (here,
// in the catalog library and in the code writers) has bounded recursion.
// Real formulas nest about ten levels.
constexpr int max_depth = 100;
// Height limit for a finished tree, shared by the parser's final check and the evaluator. It is
// separate from max_depth because the left operand of a chain is parsed at the chain's own
// starting depth, so chains of different precedence stack up: 99 multiplications followed by 99
// additions pass the parser's depth checks and give a tree 200 levels high or close to it.
constexpr int max_tree_depth = 200;

// Each precedence level is a method that calls the next tighter one, from conditional down to
// primary. A method returns a tree that its caller owns, or null with failed set; whoever holds
// other subtrees at that moment must free them before passing the null on.
struct parser {
  const char *p;
  bool failed = false;

  void skip_space() {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
  }
  // Consumes the token and returns true, or returns false having moved past white space only, so
  // that the caller can try another token at the same place.
  bool accept(const char *tok) {
    skip_space();
    size_t len = strlen(tok);
    // strncmp stops at the terminating NUL, so a token longer than the rest of the formula is
    // compared without reading past the end.
    if (strncmp(p, tok, len) != 0) return false;
    // "<" must not take the first byte of "<=", "=" of "==", etc.
    if (len == 1 && (tok[0] == '<' || tok[0] == '>' || tok[0] == '!') && p[1] == '=') return false;
    if (len == 1 && (tok[0] == '&' || tok[0] == '|')) return false;
    p += len;
    return true;
  }

  // Takes ownership of the operands even when it fails: they are freed here, so a caller must not
  // touch them after a null result.
  plural_expression *node(plural_operation op, int nargs, plural_expression *a,
                          plural_expression *b = nullptr, plural_expression *c = nullptr) {
    plural_expression *e = new (std::nothrow) plural_expression;
    if (e == nullptr) {
      free_plural_expression(a);
      free_plural_expression(b);
      free_plural_expression(c);
      failed = true;
      return nullptr;
    }
    e->operation = op;
    e->nargs = nargs;
    e->args[0] = a;
    e->args[1] = b;
    e->args[2] = c;
    return e;
  }

  // depth: how many levels of parentheses, '?:' and '!' enclose this point.
  plural_expression *conditional(int depth);

  plural_expression *primary(int depth) {
    if (depth > max_depth) {
      failed = true;
      return nullptr;
    }
    skip_space();
    // The variable must stand alone: "n1" or "n_x" is an error, not n followed by something else.
    if (*p == 'n' && !(isalnum((unsigned char)p[1]) || p[1] == '_')) {
      p++;
      plural_expression *e = new (std::nothrow) plural_expression;
      if (e == nullptr) {
        failed = true;
        return nullptr;
      }
      e->operation = plural_var;
      return e;
    }
    if (*p >= '0' && *p <= '9') {
      unsigned long v = 0;
      while (*p >= '0' && *p <= '9') {
        unsigned long digit = (unsigned long)(*p - '0');
        // Tests for overflow before multiplying. With a 32-bit unsigned long and v = 429496729,
        // digit 5 gives the limit (4294967295 - 5) / 10 = 429496729 and passes, while digit 6
        // gives 429496728 and is refused.
        if (v > (ULONG_MAX - digit) / 10) {
          failed = true;
          return nullptr;
        }
        v = v * 10 + digit;
        p++;
      }
      plural_expression *e = new (std::nothrow) plural_expression;
      if (e == nullptr) {
        failed = true;
        return nullptr;
      }
      e->operation = plural_num;
      e->num = v;
      return e;
    }
    if (*p == '(') {
      p++;
      // Parentheses make no node of their own; they only raise the depth, which is what bounds the
      // recursion for input such as a long run of "(".
      plural_expression *e = conditional(depth + 1);
      if (e == nullptr) return nullptr;
      skip_space();
      if (*p != ')') {
        free_plural_expression(e);
        failed = true;
        return nullptr;
      }
      p++;
      return e;
    }
    failed = true;
    return nullptr;
  }

  plural_expression *unary(int depth) {
    skip_space();
    if (*p == '!' && p[1] != '=') {
      p++;
      // This method calls itself without passing through primary, so it needs its own depth check;
      // otherwise a long run of "!" would recurse without limit.
      if (depth + 1 > max_depth) {
        failed = true;
        return nullptr;
      }
      plural_expression *a = unary(depth + 1);
      if (a == nullptr) return nullptr;
      return node(plural_lnot, 1, a);
    }
    return primary(depth);
  }

  // One level of left-associative binary operators.  Each operand adds a
  // level to the tree, so a long chain counts against the depth too.
  template <typename Next>
  plural_expression *binary(int depth, Next next, const char *const *ops,
                            const plural_operation *codes, int nops) {
    plural_expression *left = next(depth);
    if (left == nullptr) return nullptr;
    int chain = 0;
    for (;;) {
      int which = -1;
      // The first match wins, so a table must list a longer token before its prefix, as rel does
      // with "<=" before "<".
      for (int i = 0; i < nops; i++)
        if (accept(ops[i])) {
          which = i;
          break;
        }
      if (which < 0) return left;
      // From depth 1, 99 operators in one chain are accepted and the 100th is refused.
      if (depth + ++chain > max_depth) {
        free_plural_expression(left);
        failed = true;
        return nullptr;
      }
      plural_expression *right = next(depth + chain);
      // The failing operand has already set failed; only the left side is still held here.
      if (right == nullptr) {
        free_plural_expression(left);
        return nullptr;
      }
      // The tree built so far becomes the left operand, so "n-1-1" means (n-1)-1.
      left = node(codes[which], 2, left, right);
      if (left == nullptr) return nullptr;
    }
  }

  plural_expression *mul(int depth) {
    static const char *const ops[] = {"*", "/", "%"};
    static const plural_operation codes[] = {plural_mult, plural_divide, plural_module};
    return binary(
        depth, [this](int d) { return unary(d); }, ops, codes, 3);
  }
  plural_expression *add(int depth) {
    static const char *const ops[] = {"+", "-"};
    static const plural_operation codes[] = {plural_plus, plural_minus};
    return binary(
        depth, [this](int d) { return mul(d); }, ops, codes, 2);
  }
  plural_expression *rel(int depth) {
    static const char *const ops[] = {"<=", ">=", "<", ">"};
    static const plural_operation codes[] = {plural_less_or_equal, plural_greater_or_equal,
                                             plural_less_than, plural_greater_than};
    return binary(
        depth, [this](int d) { return add(d); }, ops, codes, 4);
  }
  plural_expression *eq(int depth) {
    static const char *const ops[] = {"==", "!="};
    static const plural_operation codes[] = {plural_equal, plural_not_equal};
    return binary(
        depth, [this](int d) { return rel(d); }, ops, codes, 2);
  }
  plural_expression *land(int depth) {
    static const char *const ops[] = {"&&"};
    static const plural_operation codes[] = {plural_land};
    return binary(
        depth, [this](int d) { return eq(d); }, ops, codes, 1);
  }
  plural_expression *lor(int depth) {
    static const char *const ops[] = {"||"};
    static const plural_operation codes[] = {plural_lor};
    return binary(
        depth, [this](int d) { return land(d); }, ops, codes, 1);
  }
};

// Both branches are parsed by this same method, which makes "?:" group to the right: "a ? b : c ?
// d : e" reads as a ? b : (c ? d : e).
plural_expression *parser::conditional(int depth) {
  if (depth > max_depth) {
    failed = true;
    return nullptr;
  }
  plural_expression *c = lor(depth);
  if (c == nullptr) return nullptr;
  skip_space();
  if (*p != '?') return c;
  p++;
  plural_expression *t = conditional(depth + 1);
  if (t == nullptr) {
    free_plural_expression(c);
    return nullptr;
  }
  skip_space();
  if (*p != ':') {
    free_plural_expression(c);
    free_plural_expression(t);
    failed = true;
    return nullptr;
  }
  p++;
  plural_expression *f = conditional(depth + 1);
  if (f == nullptr) {
    free_plural_expression(c);
    free_plural_expression(t);
    return nullptr;
  }
  return node(plural_qmop, 3, c, t, f);
}

}  // namespace

static int tree_depth(const plural_expression *e);

plural_expression *parse_plural_expression(const char *formula) {
  if (formula == nullptr) return nullptr;
  parser ps{formula};
  plural_expression *e = ps.conditional(1);
  if (e == nullptr) return nullptr;
  ps.skip_space();
  // Text left after a complete expression is an error, as in "n 1". The height is measured here
  // because the depth counted while parsing does not bound it.
  if (ps.failed || *ps.p != '\0' || tree_depth(e) > max_tree_depth) {
    free_plural_expression(e);
    return nullptr;
  }
  return e;
}

// Accepts null and the shared default expression, and leaves both alone, so callers need not tell
// a parsed tree from the default. Every other node must come from new and have just one parent.
void free_plural_expression(plural_expression *e) {
  if (e == nullptr || e == &germanic_plural) return;
  // Iterative, so that freeing never depends on the tree's shape.
  std::vector<plural_expression *> stack{e};
  while (!stack.empty()) {
    plural_expression *x = stack.back();
    stack.pop_back();
    for (int i = 0; i < x->nargs && i < 3; i++)
      if (x->args[i] != nullptr && x->args[i] != &germanic_plural) stack.push_back(x->args[i]);
    delete x;
  }
}

// The height of a tree, counted without recursion.
static int tree_depth(const plural_expression *e) {
  // Each entry pairs a node with its level, the root being level 1, so a lone number or variable
  // has height 1.
  std::vector<std::pair<const plural_expression *, int>> stack{{e, 1}};
  int deepest = 0;
  while (!stack.empty()) {
    auto [x, d] = stack.back();
    stack.pop_back();
    if (d > deepest) deepest = d;
    for (int i = 0; i < x->nargs && i < 3; i++)
      if (x->args[i] != nullptr) stack.push_back({x->args[i], d + 1});
  }
  return deepest;
}

// Reads one "KEY=VALUE" item of a Plural-Forms value.
static bool parse_nplurals(const char *s, const char *end, unsigned long *np) {
  while (s < end && (*s == ' ' || *s == '\t')) s++;
  if (s == end || !(*s >= '0' && *s <= '9')) return false;
  unsigned long v = 0;
  while (s < end && *s >= '0' && *s <= '9') {
    // v is at most 1000 before this step, so the result is at most 10009 and cannot overflow.
    v = v * 10 + (unsigned long)(*s - '0');
    // No language has more than a handful of forms; a huge count would only
    // make the programs allocate that many empty translations.
    if (v > 1000) return false;
    s++;
  }
  while (s < end && (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n')) s++;
  // Anything but blanks after the digits is refused, as is a count of zero. The output is written
  // only once the whole item has been accepted.
  if (s != end || v == 0) return false;
  *np = v;
  return true;
}

// Splits the value at semicolons and stops at a newline or NUL. Items with an unknown key or no
// "=" are skipped, the order of the two known keys does not matter, and the outputs stay untouched
// when the result is false.
bool parse_plural_forms(const char *value, plural_expression **exprp, unsigned long *npluralsp) {
  if (value == nullptr) return false;
  bool have_n = false;
  unsigned long nplurals = 0;
  plural_expression *expr = nullptr;
  const char *p = value;
  while (*p != '\0' && *p != '\n') {
    const char *item_end = p;
    while (*item_end != '\0' && *item_end != ';' && *item_end != '\n') item_end++;
    const char *k = p;
    while (k < item_end && (*k == ' ' || *k == '\t')) k++;
    const char *kend = k;
    while (kend < item_end && (isalnum((unsigned char)*kend) || *kend == '_')) kend++;
    const char *eqp = kend;
    while (eqp < item_end && (*eqp == ' ' || *eqp == '\t')) eqp++;
    // Only the "=" right after the key separates it from the value, so "plural=n==1" yields the
    // formula "n==1".
    if (eqp < item_end && *eqp == '=') {
      std::string key(k, kend);
      const char *v = eqp + 1;
      if (key == "nplurals") {
        if (!parse_nplurals(v, item_end, &nplurals)) {
          free_plural_expression(expr);
          return false;
        }
        have_n = true;
      } else if (key == "plural") {
        // The parser needs a NUL-terminated string and rejects trailing text, so the item is
        // copied without its semicolon.
        std::string formula(v, item_end);
        // A repeated key replaces the earlier formula, which has to be freed first.
        free_plural_expression(expr);
        expr = parse_plural_expression(formula.c_str());
        if (expr == nullptr) return false;
      }
    }
    p = *item_end == ';' ? item_end + 1 : item_end;
  }
  if (!have_n || expr == nullptr) {
    free_plural_expression(expr);
    return false;
  }
  *exprp = expr;
  *npluralsp = nplurals;
  return true;
}

// *error is set but never cleared, so the caller must start it as false. Evaluation goes on after
// an error with 0 in place of the failed part: "n / 0 + 1" returns 1 with *error set.
unsigned long plural_eval(const plural_expression *e, unsigned long n, bool *error) {
  // Depth is bounded by the parser; trees built by hand are cut off at the
  // same limit rather than overflowing the stack.
  struct frame {
    static unsigned long eval(const plural_expression *e, unsigned long n, bool *error, int depth) {
      if (e == nullptr || depth > max_tree_depth) {
        if (error) *error = true;
        return 0;
      }
      switch (e->operation) {
        case plural_var:
          return n;
        case plural_num:
          return e->num;
        case plural_lnot:
          return !eval(e->args[0], n, error, depth + 1);
        // Only the chosen branch is evaluated, so "n ? 10 / n : 0" gives 0 for n = 0 without
        // reporting a division by zero.
        case plural_qmop:
          return eval(e->args[0], n, error, depth + 1) ? eval(e->args[1], n, error, depth + 1)
                                                       : eval(e->args[2], n, error, depth + 1);
        // && and || skip the right operand once the left one decides, so a guard such as "n && 10
        // % n == 1" works. Their results are 0 or 1.
        case plural_land:
          return eval(e->args[0], n, error, depth + 1) && eval(e->args[1], n, error, depth + 1);
        case plural_lor:
          return eval(e->args[0], n, error, depth + 1) || eval(e->args[1], n, error, depth + 1);
        default:
          break;
      }
      // The remaining operators are binary and need both values, so the operands are evaluated
      // once here, before the second switch.
      unsigned long a = eval(e->args[0], n, error, depth + 1);
      unsigned long b = eval(e->args[1], n, error, depth + 1);
      switch (e->operation) {
        case plural_mult:
          return a * b;
        case plural_divide:
          if (b == 0) {
            if (error) *error = true;
            return 0;
          }
          return a / b;
        case plural_module:
          if (b == 0) {
            if (error) *error = true;
            return 0;
          }
          return a % b;
        case plural_plus:
          return a + b;
        // Unsigned subtraction wraps: for n = 0, "n - 1" is ULONG_MAX, so "n - 1 < 5" is false.
        case plural_minus:
          return a - b;
        case plural_less_than:
          return a < b;
        case plural_greater_than:
          return a > b;
        case plural_less_or_equal:
          return a <= b;
        case plural_greater_or_equal:
          return a >= b;
        case plural_equal:
          return a == b;
        case plural_not_equal:
          return a != b;
        default:
          if (error) *error = true;
          return 0;
      }
    }
  };
  return frame::eval(e, n, error, 0);
}
