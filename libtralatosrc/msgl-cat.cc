// Joining catalogs: concatenation, common messages, duplicate unification.
#include "libtralatosrc/msgl-cat.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <error.h>
#include <unordered_map>

#include "libmoro/libmoro.h"
#include "libtralatosrc/po-charset.h"

// Merges several message catalogs into one. catenate_msgdomain_list rejects an unsatisfiable
// selection, reads the inputs and brings them to one charset, so that texts can afterwards be
// compared byte by byte. It then groups the messages of each domain into slots keyed by context
// and msgid, and merge_slot turns a slot whose count passes the selection into one new message.
// Domains and messages come out in the order in which they were first met. The slots point into
// the inputs, so these are freed last. The settings below are plain globals read during the run,
// so callers set them beforehand.
int more_than = 0;
int less_than = INT_MAX;
bool use_first = false;
bool allow_duplicates = false;
bool poshared_mode = false;
bool omit_header = false;

// With more = 2 and less = 4, lowest is 3 and 3 < 4 holds; with less = 3 it fails, as no whole
// number lies strictly between 2 and 3. The cast to long comes before the addition, so that
// INT_MAX does not overflow where long is wider than int.
bool catenate_selection_possible(int more, int less) {
  long lowest = more < 0 ? 1 : (long)more + 1;  // the smallest n allowed from below
  return lowest < (long)less;
}

namespace {

struct input_info {
  std::string name;  // as listed
  msgdomain_list *mdlp;
};

// Owns nothing: domain points at a key of the domain_index map and mp into an input's catalog, so
// both must outlive the merging. The input number indexes the inputs and the projects alike.
struct definition {
  size_t input;
  const std::string *domain;
  message *mp;
};

struct slot {
  std::vector<definition> defs;
};

struct domain_slots {
  std::string name;
  std::vector<slot> slots;
  std::unordered_map<std::string, size_t> index;  // (msgctxt, msgid) -> slot
};

// The leading letter tells a missing context from an empty one: msgid "Open" gives N, NUL, Open
// without a context and C, NUL, Open with an empty one, so the two land in different slots.
std::string slot_key(const message *mp) {
  // A context holds no NUL, so the key is unambiguous.
  std::string k = mp->msgctxt ? "C" + *mp->msgctxt : "N";
  k += '\0';
  k += mp->msgid;
  return k;
}

msgdomain_list *read_input(const char *name, catalog_input_format_ty input_syntax) {
  return read_catalog_file(name, input_syntax, allow_duplicates);
}

const message *live_header(const message_list *mlp) {
  for (const message *mp : mlp->items)
    if (mp->is_header() && !mp->obsolete) return mp;
  return nullptr;
}

// The canonical charset an input's headers declare, or null.
const char *declared_charset(const msgdomain_list *mdlp) {
  // The first domain whose live header names a recognized charset decides for the whole input.
  // Headers with no charset or an unknown one are passed over, not treated as errors.
  for (const msgdomain *dp : mdlp->items) {
    const message *h = live_header(dp->messages);
    if (h == nullptr) continue;
    std::string cs = header_charset(std::string(h->msgstr.c_str()));
    if (cs.empty()) continue;
    const char *canon = po_charset_canonicalize(cs.c_str());
    if (canon != nullptr) return canon;
  }
  return nullptr;
}

// Brings every input to one charset; returns it (or null when nothing is
// known about the charsets).
const char *unify_charsets(std::vector<input_info> &inputs, catalog_input_format_ty input_syntax,
                           const char *to_code) {
  if (to_code != nullptr) {
    const char *canon_to = po_charset_canonicalize(to_code);
    if (canon_to == nullptr)
      error(EXIT_FAILURE, 0, _("target charset \"%s\" is not a portable encoding name."), to_code);
    po_charset_check_target(canon_to);
    for (input_info &in : inputs) {
      // Such a reader delivers UTF-8 whatever the header declares, so each list is converted from
      // UTF-8 explicitly and the catalog's encoding is then set by hand.
      if (input_syntax->produces_utf8) {
        for (msgdomain *dp : in.mdlp->items)
          iconv_message_list(dp->messages, po_charset_utf8, canon_to, in.name.c_str());
        in.mdlp->encoding = canon_to;
      } else {
        iconv_msgdomain_list(in.mdlp, to_code, true, in.name.c_str());
      }
    }
    return canon_to;
  }
  if (input_syntax->produces_utf8) return po_charset_utf8;

  // Inputs that hold only ASCII fit any charset: they do not vote.
  std::vector<const char *> declared(inputs.size());
  const char *target = nullptr;
  bool disagree = false;
  for (size_t i = 0; i < inputs.size(); i++) {
    declared[i] = declared_charset(inputs[i].mdlp);
    // If one input has non-ASCII text in ISO-8859-1 and another declares UTF-8 but is pure ASCII,
    // the target stays ISO-8859-1. Had both held non-ASCII text, they would disagree and the
    // target would become UTF-8.
    if (declared[i] == nullptr || is_ascii_msgdomain_list(inputs[i].mdlp)) continue;
    // Charsets are compared by address, here and in the last loop. This relies on
    // po_charset_canonicalize returning one pointer per charset, with po_charset_utf8 being the
    // one for UTF-8.
    if (target == nullptr)
      target = declared[i];
    else if (target != declared[i])
      disagree = true;
  }
  if (disagree) target = po_charset_utf8;
  if (target == nullptr) {  // all ASCII: nothing to convert
    for (const char *d : declared)
      if (d != nullptr) return d;
    return nullptr;
  }
  // Inputs that did not vote are converted too if they declare another charset, and so are those
  // that declare none, since null differs from target.
  for (size_t i = 0; i < inputs.size(); i++)
    if (declared[i] != target)
      iconv_msgdomain_list(inputs[i].mdlp, target, true, inputs[i].name.c_str());
  return target;
}

// An emptiness test would not do, because msgstr holds its plural forms with their NULs: two
// untranslated forms are two NUL bytes, which count as no translation here.
bool has_translation(const message *mp) {
  for (char c : mp->msgstr)
    if (c != '\0') return true;
  return false;
}

std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The translations of disagreeing definitions, one block per definition.
std::string disagreement_blocks(
    const std::vector<const definition *> &tdefs, const std::vector<input_info> &inputs,
    const std::vector<std::unordered_map<std::string, std::string>> &projects) {
  std::vector<std::vector<std::string>> forms;
  size_t nforms = 0;
  for (const definition *d : tdefs) {
    forms.push_back(message_msgstr_forms(d->mp));
    nforms = std::max(nforms, forms.back().size());
  }
  std::string joined;
  // Builds one NUL-terminated text per plural form. A definition with fewer forms than the longest
  // still gets its heading: with definitions of two and one forms, the second text has both
  // headings but no translation under the second.
  for (size_t k = 0; k < nforms; k++) {
    std::string text;
    for (size_t j = 0; j < tdefs.size(); j++) {
      const definition *d = tdefs[j];
      if (!text.empty() && text.back() != '\n') text += '\n';
      text += "#-#-#-#-#  " + inputs[d->input].name;
      auto it = projects[d->input].find(*d->domain);
      if (it != projects[d->input].end()) text += " (" + it->second + ")";
      text += "  #-#-#-#-#\n";
      if (k < forms[j].size()) text += forms[j][k];
    }
    joined += text;
    joined += '\0';
  }
  return joined;
}

// Obsolete definitions enter the pool only when the slot has no live one. The slot must hold at
// least one definition, since pool[0] is read unchecked; the caller adds one as soon as it creates
// a slot.
message *merge_slot(const slot &s, const std::vector<input_info> &inputs,
                    const std::vector<std::unordered_map<std::string, std::string>> &projects) {
  std::vector<const definition *> pool;
  for (const definition &d : s.defs)
    if (!d.mp->obsolete) pool.push_back(&d);
  bool obsolete = pool.empty();
  if (obsolete)
    for (const definition &d : s.defs) pool.push_back(&d);

  // These two can differ: first supplies the msgid, plural and position of the result, while
  // chosen is the earliest definition with a translation and stays at first when there is none.
  const message *first = pool[0]->mp;
  const definition *chosen = pool[0];
  for (const definition *d : pool)
    if (has_translation(d->mp)) {
      chosen = d;
      break;
    }
  message *result =
      message_alloc(first->msgctxt, first->msgid, first->msgid_plural, std::string(), first->pos);
  result->obsolete = obsolete;

  bool from_one = use_first || poshared_mode;
  if (from_one) {
    result->msgstr = chosen->mp->msgstr;
    result->is_fuzzy = chosen->mp->is_fuzzy;
  } else {
    std::vector<const definition *> tdefs;
    // Definitions that differ from first in having a plural are left out, since their forms would
    // not fit the msgid_plural that the result took from first.
    for (const definition *d : pool)
      if (has_translation(d->mp) &&
          d->mp->msgid_plural.has_value() == first->msgid_plural.has_value())
        tdefs.push_back(d);
    if (tdefs.empty()) {
      result->msgstr = first->msgstr;
      result->is_fuzzy = first->is_fuzzy;
    } else {
      bool agree = true, all_fuzzy = true;
      for (const definition *d : tdefs) {
        if (d->mp->msgstr != tdefs[0]->mp->msgstr) agree = false;
        if (!d->mp->is_fuzzy) all_fuzzy = false;
      }
      if (agree) {
        result->msgstr = tdefs[0]->mp->msgstr;
        result->is_fuzzy = all_fuzzy;
      } else {
        result->msgstr = disagreement_blocks(tdefs, inputs, projects);
        result->is_fuzzy = true;
      }
    }
  }

  // Comments and positions, without duplicates.
  std::vector<const definition *> comment_defs, pos_defs;
  if (from_one)
    comment_defs.push_back(chosen);
  else
    comment_defs = pool;
  if (use_first)
    pos_defs.push_back(chosen);
  else
    pos_defs = pool;
  for (const definition *d : comment_defs) {
    for (const std::string &c : d->mp->comment.items)
      string_list_append_unique(&result->comment, c);
    for (const std::string &c : d->mp->comment_dot.items)
      string_list_append_unique(&result->comment_dot, c);
  }
  for (const definition *d : pos_defs)
    for (const source_position &p : d->mp->filepos)
      message_comment_filepos(result, p.file_name, p.line_number);

  // Flags and previous strings: the chosen definition first, then the
  // others fill what it leaves undecided.
  std::vector<const definition *> order{chosen};
  for (const definition *d : pool)
    if (d != chosen) order.push_back(d);
  for (const definition *d : order) {
    const message *mp = d->mp;
    for (int i = 0; i < NFORMATS; i++)
      if (result->is_format[i] == format_undecided) result->is_format[i] = mp->is_format[i];
    if (!has_range_p(result->range) && has_range_p(mp->range)) result->range = mp->range;
    if (result->do_wrap == wrap_undecided) result->do_wrap = mp->do_wrap;
    // The three previous strings are taken together from one definition, so that a previous msgid
    // is not paired with the context of another.
    if (!result->prev_msgid && !result->prev_msgctxt && (mp->prev_msgid || mp->prev_msgctxt)) {
      result->prev_msgctxt = mp->prev_msgctxt;
      result->prev_msgid = mp->prev_msgid;
      result->prev_msgid_plural = mp->prev_msgid_plural;
    }
  }
  return result;
}

}  // namespace

msgdomain_list *catenate_msgdomain_list(string_list *file_list,
                                        catalog_input_format_ty input_syntax, const char *to_code) {
  if (!catenate_selection_possible(more_than, less_than))
    error(EXIT_FAILURE, 0, _("impossible selection criteria specified (%d < n < %d)"), more_than,
          less_than);

  std::vector<input_info> inputs;
  for (const std::string &name : file_list->items)
    inputs.push_back({name, read_input(name.c_str(), input_syntax)});

  const char *encoding = unify_charsets(inputs, input_syntax, to_code);

  // Each input's Project-Id-Version per domain, for the disagreement blocks.
  std::vector<std::unordered_map<std::string, std::string>> projects(inputs.size());
  for (size_t i = 0; i < inputs.size(); i++)
    for (const msgdomain *dp : inputs[i].mdlp->items)
      if (std::optional<std::string> v =
              message_header_field(live_header(dp->messages), "Project-Id-Version"))
        projects[i].emplace(dp->domain_name, trimmed(*v));

  std::vector<domain_slots> domains;
  std::unordered_map<std::string, size_t> domain_index;
  for (size_t i = 0; i < inputs.size(); i++)
    for (const msgdomain *dp : inputs[i].mdlp->items) {
      // The reference ds is taken after push_back, which may move the elements. The address of
      // dit->first stays valid because unordered_map does not move its nodes when it rehashes.
      auto [dit, dnew] = domain_index.emplace(dp->domain_name, domains.size());
      if (dnew) domains.push_back({dp->domain_name, {}, {}});
      domain_slots &ds = domains[dit->second];
      for (message *mp : dp->messages->items) {
        // The current slot count is offered as the index: for a new key it is the position of the
        // slot appended next, and for a known key it is ignored and it->second leads to the
        // existing slot.
        auto [it, inserted] = ds.index.emplace(slot_key(mp), ds.slots.size());
        if (inserted) ds.slots.emplace_back();
        ds.slots[it->second].defs.push_back({i, &dit->first, mp});
      }
    }

  msgdomain_list *result = msgdomain_list_alloc(true);
  result->encoding = encoding;
  for (const domain_slots &ds : domains) {
    message_list *mlp = msgdomain_list_sublist(result, ds.name, true);
    for (const slot &s : ds.slots) {
      const message *any = s.defs[0].mp;
      long n = (long)s.defs.size();
      if (any->is_header()) {
        if (omit_header) continue;
      } else if (!(more_than < n && n < less_than)) {
        continue;
      }
      message_list_append(mlp, merge_slot(s, inputs, projects));
    }
  }

  for (input_info &in : inputs) msgdomain_list_free(in.mdlp);
  return result;
}
