// Checks a plural expression against its number of forms and works out
// which forms are chosen for more than one count.
#include <cstdio>
#include <string>

#include "lib/xalloc.h"
#include "libmoro/libmoro.h"
#include "libtralatosrc/format.h"
#include "libtralatosrc/plural-exp.h"
#include "libtralatosrc/read-catalog.h"

// The counts tried; the common formulas repeat with a period of 100 at most.
static constexpr unsigned long plural_probe_values = 1000;
// The longest stretch of a range that histogram examines: any form that
// occurs in a longer range occurs in this part of it, as the formulas are
// periodic well below this length.
static constexpr long histogram_span = 2000;
// A form chosen for at most this many counts stands for those counts
// themselves (form 0 of "n > 1" covers 0 and 1): translators write them as
// words, so such a form may leave out directives of the original.
static constexpr int plural_few_values = 2;

// Whether form j is chosen for more than a few values of n in [min, max].
static bool plural_histogram(const plural_distribution *self, int min, int max, unsigned long j) {
  if (self->expr == nullptr || min < 0 || max < min) return true;
  long last = (long)max;
  if (last - (long)min > histogram_span) last = (long)min + histogram_span;
  int count = 0;
  for (long n = min; n <= last; n++) {
    bool error = false;
    if (plural_eval(self->expr, (unsigned long)n, &error) == j && !error &&
        ++count > plural_few_values)
      return true;
  }
  return false;
}

static void report(const message *header, const std::string &text) {
  if (header != nullptr)
    po_xerror(PO_SEVERITY_ERROR, header, header->pos.file_name.c_str(), header->pos.line_number,
              (size_t)(-1), false, text.c_str());
  else
    po_xerror(PO_SEVERITY_ERROR, nullptr, nullptr, (size_t)(-1), (size_t)(-1), false, text.c_str());
}

int check_plural_eval(const plural_expression *e, unsigned long nplurals, const message *header,
                      plural_distribution *distribution) {
  if (e == nullptr) return 0;
  std::vector<unsigned int> uses(nplurals, 0);
  unsigned long largest = 0;
  bool too_large = false;
  for (unsigned long n = 0; n <= plural_probe_values; n++) {
    bool error = false;
    unsigned long v = plural_eval(e, n, &error);
    if (error) {
      report(header, _("plural expression can produce division by zero"));
      return 1;
    }
    if (v >= nplurals) {
      too_large = true;
      if (v > largest) largest = v;
      continue;
    }
    uses[v]++;
  }
  if (too_large) {
    report(header, xstringprintf(_("nplurals = %lu but plural expression can produce values as "
                                   "large as %lu"),
                                 nplurals, largest));
    return 1;
  }
  if (distribution != nullptr) {
    distribution->expr = e;
    distribution->often.assign(nplurals, 0);
    for (unsigned long j = 0; j < nplurals; j++)
      distribution->often[j] = uses[j] > plural_few_values;
    distribution->histogram = plural_histogram;
  }
  return 0;
}
