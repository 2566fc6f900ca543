#!/usr/bin/env python3
"""Feeds malformed inputs to the built programs and reports every run that
crashed (killed by a signal, or a status of 128 and above, which is how the
sanitizers and a shell report one) or did not end in time.

    scripts/stress-programs.py BUILD_DIR [--rounds=N] [--jobs=N] [--seed=N]
                               [--extra-corpora=DIR]

Inputs are mutations of the fuzz corpora under tests/data/fuzz/ (and of
DIR/<target>/ too, say the corpora a libFuzzer run grew) and of catalogs
compiled by the build's own pocompile.  They go to the catalog compilers and
their Tcl, Qt, Java and desktop writers, the runtime lookup, xtralato with
every scanner, and the filters (posearch, popipe, porun, cyrtoroman).  Each
failing input is kept under BUILD_DIR/stress-failures/ with the command line
that failed (a run's other input files beside it, with their names appended).
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIMEOUT = 20

TOKENS = [b'"', b'\\', b'\n', b'%', b'{', b'}', b'#', b'msgid ', b'msgstr ', b'msgctxt ',
          b'msgid_plural ', b'msgstr[0] ', b'msgstr[99999999999] ', b'#~ ', b'#| ', b'#, fuzzy',
          b'#, c-format', b'\xff', b'\x00', b'/*', b'*/', b'\\x', b'\\777', b'\\u',
          b'charset=', b'Plural-Forms: nplurals=3; plural=n%10==1 ? 0 : (n>1);\\n',
          b'nplurals=0; plural=0;', b'(((((((((((', b'_(', b'tralato(', b'ntralato(',
          b'"%1$s %2$d %<PRId64>"', b'\xe4\xbd\xa0', b'\xc3', b'??/', b'R"x(']


EXTRA_CORPORA = []

# The template for pocompile --desktop when the mutated source is no desktop
# entry itself.
DESKTOP = (b'[Desktop Entry]\nType=Application\nName=Viewer\nComment=Shows pictures\n'
           b'Keywords=picture;photo;\nName[de]=Old\n')


def corpus(name):
    out = []
    for root in [os.path.join(SOURCE, 'tests', 'data', 'fuzz')] + EXTRA_CORPORA:
        d = os.path.join(root, name)
        if not os.path.isdir(d):
            continue
        for f in sorted(os.listdir(d)):
            p = os.path.join(d, f)
            if os.path.isfile(p) and os.path.getsize(p) < 1 << 20:
                with open(p, 'rb') as fp:
                    out.append(fp.read())
    return out


def mutate_text(rng, s):
    s = bytearray(s)
    for _ in range(1 + rng.randrange(rng.choice([2, 4, 10]))):
        pos = rng.randrange(len(s) + 1)
        op = rng.randrange(12) % 6 if rng.randrange(4) == 0 else rng.randrange(5)
        if op == 0 and pos < len(s):
            s[pos] = rng.randrange(256)
        elif op == 1 and pos < len(s):
            del s[pos:pos + 1 + rng.randrange(32)]
        elif op == 2:
            s[pos:pos] = rng.choice(TOKENS)
        elif op == 3 and s:
            a = rng.randrange(len(s))
            s[pos:pos] = s[a:a + rng.randrange(256)]
        elif op == 4:
            s[pos:pos] = rng.choice(TOKENS) * rng.randrange(1, 2000)
        else:
            del s[pos:]
    return bytes(s)


def mutate_binary(rng, s):
    s = bytearray(s)
    for _ in range(1 + rng.randrange(rng.choice([1, 2, 6]))):
        if not s:
            break
        op = rng.randrange(5)
        pos = rng.randrange(len(s))
        if op == 0:
            s[pos] = rng.randrange(256)
        elif op == 1:
            # A header word or table entry set to an extreme value.
            pos &= ~3
            s[pos:pos + 4] = rng.choice([b'\xff\xff\xff\xff', b'\xff\xff\xff\x7f', b'\0\0\0\0',
                                        b'\0\0\0\x80', b'\x01\0\0\0', b'\xfc\xff\xff\xff'])
        elif op == 2:
            del s[pos:]
        elif op == 3:
            s[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 16)))
        else:
            del s[pos:pos + rng.randrange(1, 8)]
    return bytes(s)


class Runner:
    def __init__(self, build):
        self.bin = os.path.join(build, 'bin')
        self.failures = os.path.join(build, 'stress-failures')
        self.count = 0
        self.bad = []
        self.statuses = {}

    def run(self, tag, data, argv, env=None, cwd=None, files=()):
        """Runs argv (program name first) in a fresh directory holding DATA as
        the input file named in FILES (paths relative to that directory)."""
        work = tempfile.mkdtemp(prefix='stress-')
        try:
            stdin_name = None
            for rel in files:
                # An entry is a path that gets DATA, or (path, its own bytes);
                # a path starting with '<' is standard input too.
                rel, contents = rel if isinstance(rel, tuple) else (rel, data)
                if rel.startswith('<'):
                    rel = stdin_name = rel[1:]
                p = os.path.join(work, rel)
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, 'wb') as fp:
                    fp.write(contents)
            e = {'LC_ALL': 'C', 'PATH': '/usr/bin:/bin',
                 'ASAN_OPTIONS': 'detect_leaks=0:abort_on_error=0',
                 'UBSAN_OPTIONS': 'halt_on_error=1'}
            e.update(env or {})
            e = {k: v.replace('@DIR@', work) for k, v in e.items()}
            cmd = [os.path.join(self.bin, argv[0])] + [a.replace('@DIR@', work) for a in argv[1:]]
            stdin = open(os.path.join(work, stdin_name), 'rb') if stdin_name else None
            try:
                p = subprocess.run(cmd, cwd=work, env=e, stdin=stdin or subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   timeout=TIMEOUT)
                status = p.returncode
                err = p.stderr
            except subprocess.TimeoutExpired:
                status, err = 'timeout', b''
            finally:
                if stdin:
                    stdin.close()
            self.count += 1
            key = (tag, status)
            self.statuses[key] = self.statuses.get(key, 0) + 1
            if status == 'timeout' or status < 0 or status >= 128 or b'Sanitizer' in err:
                os.makedirs(self.failures, exist_ok=True)
                n = len(self.bad)
                name = os.path.join(self.failures, '%s-%d' % (tag, n))
                with open(name, 'wb') as fp:
                    fp.write(data)
                for rel in files:
                    if isinstance(rel, tuple):
                        with open('%s.%s' % (name, rel[0].replace('/', '_')), 'wb') as fp:
                            fp.write(rel[1])
                with open(name + '.txt', 'wb') as fp:
                    fp.write(('status %s\n%s\n' % (status, ' '.join(cmd))).encode() + err[-4000:])
                self.bad.append((tag, status, name))
                print('FAIL %s status=%s input=%s' % (tag, status, name), flush=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def compiled_catalogs(runner):
    """MO files made by pocompile from the PO corpus, as seeds for mutation."""
    out = []
    work = tempfile.mkdtemp(prefix='stress-mo-')
    try:
        for i, po in enumerate(corpus('fuzz_po_reader')):
            src = os.path.join(work, '%d.po' % i)
            with open(src, 'wb') as fp:
                fp.write(po)
            mo = os.path.join(work, '%d.mo' % i)
            subprocess.run([os.path.join(runner.bin, 'pocompile'), '-o', mo, src],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if os.path.exists(mo):
                with open(mo, 'rb') as fp:
                    out.append(fp.read())
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return out


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith('-'):
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    rounds, jobs, seed = 200, 4, 1
    for a in args[1:]:
        k, _, v = a.partition('=')
        if k == '--rounds':
            rounds = int(v)
        elif k == '--jobs':
            jobs = int(v)
        elif k == '--seed':
            seed = int(v)
        elif k == '--extra-corpora':
            EXTRA_CORPORA.append(os.path.abspath(v))
    runner = Runner(build)
    po = corpus('fuzz_po_reader')
    mo = corpus('fuzz_mo_reader') + compiled_catalogs(runner)
    c = corpus('fuzz_x_c')
    # The first byte of these picks the reader: 0 .properties, 1 .strings.
    other = [o for o in corpus('fuzz_other_readers') if o]
    properties = [o[1:] for o in other if o[0] % 3 == 0] or [b'']
    strings = [o[1:] for o in other if o[0] % 3 == 1] or [b'']
    # The first byte of each fuzz input picks the scanner, as in the targets.
    scanner_ext = {
        'fuzz_x_scanners': (lambda b: (b >> 1) % 5, ['js', 'java', 'cs', 'awk', 'vala']),
        'fuzz_x_scripts': (lambda b: b % 8, ['sh', 'lisp', 'el', 'jl', 'scm', 'st', 'ycp', 'py']),
        'fuzz_x_markup_scripts': (lambda b: b % 8, ['desktop', 'rst', 'ui', 'gschema.xml', 'tcl',
                                                    'pl', 'php', 'lua']),
    }
    sources = []
    for name, (pick, exts) in scanner_ext.items():
        for o in corpus(name):
            if o:
                sources.append((exts[pick(o[0])], o[1:]))
    filters = [o[1:] for o in corpus('fuzz_filters') if o] or [b'']
    utf8 = {'LC_ALL': 'C.UTF-8', 'LANGUAGE': 'de', 'TEXTDOMAINDIR': '@DIR@'}
    moin = ['de/LC_MESSAGES/dom.mo']

    def tasks(i):
        rng = random.Random(seed * 1000003 + i)
        p = mutate_text(rng, rng.choice(po))
        m = mutate_binary(rng, rng.choice(mo))
        src = mutate_text(rng, rng.choice(c))
        pr = mutate_text(rng, rng.choice(properties))
        st = mutate_text(rng, rng.choice(strings))
        ext, seed_src = rng.choice(sources)
        sc = mutate_text(rng, seed_src)
        fl = mutate_text(rng, rng.choice(filters))
        # A pattern from the mutated text: its first line, at most 200 bytes.
        pat = fl.split(b'\n')[0][:200].replace(b'\0', b'')
        pat = pat.decode('latin-1') or 'a'
        return [
            ('pocompile', p, ['pocompile', '-o', 'out.mo', 'in.po'], None, ['in.po']),
            ('pocompile-check', p, ['pocompile', '-c', '--statistics', '-o', '-', 'in.po'],
             None, ['in.po']),
            ('pocompile-properties', pr, ['pocompile', '-P', '-o', 'out.mo', 'in.po'], None,
             ['in.po']),
            ('pocompile-strings', st, ['pocompile', '--stringtable-input', '-o', 'out.mo',
                                      'in.po'], None, ['in.po']),
            ('podecompile', m, ['podecompile', 'in.mo'], None, ['in.mo']),
            ('tralato', m, ['tralato', 'dom', 'Hello'], utf8, moin),
            ('tralato-s', m, ['tralato', '-s', '-d', 'dom', 'a', 'Hello', ''], utf8, moin),
            ('tralato-latin1', m, ['tralato', 'dom', 'Hello'],
             dict(utf8, OUTPUT_CHARSET='ISO-8859-1'), moin),
            ('ntralato', m, ['ntralato', 'dom', 'file', 'files', '3'], utf8, moin),
            ('ntralato-big', m, ['ntralato', '-d', 'dom', 'a', 'b', '18446744073709551615'],
             utf8, moin),
            ('xtralato-c', src, ['xtralato', '-o', '-', '--add-comments', 'in.c'], None,
             ['in.c']),
            ('xtralato-m', src, ['xtralato', '-o', '-', 'in.m'], None, ['in.m']),
            ('xtralato-po', p, ['xtralato', '-o', '-', 'in.po'], None, ['in.po']),
            ('pocheck', p, ['pocheck', 'def.po', 'ref.pot'], None, ['def.po', 'ref.pot']),
            ('poblend', p, ['poblend', '-o', '-', 'def.po', 'ref.pot'], None,
             ['def.po', 'ref.pot']),
            ('xtralato-' + ext, sc, ['xtralato', '-o', '-', '--add-comments', '--extract-all',
                                     '--from-code=ISO-8859-1', '-kf:1c,2', 'in.' + ext], None,
             ['in.' + ext]),
            ('pocompile-tcl', p, ['pocompile', '--tcl', '-l', 'de', '-d', '@DIR@', 'in.po'], None,
             ['in.po']),
            ('pocompile-qt', p, ['pocompile', '--qt', '-o', 'out.qm', 'in.po'], None, ['in.po']),
            ('pocompile-java', p, ['pocompile', '--java', '--source', '-d', '@DIR@', '-r',
                                   'org.example.App', '-l', 'de', 'in.po'], None, ['in.po']),
            ('pocompile-desktop', p, ['pocompile', '--desktop', '-l', 'de', '--template',
                                      'in.desktop', '-o', 'out.desktop', 'de.po'], None,
             [('in.desktop', sc if ext == 'desktop' else DESKTOP), 'de.po']),
            ('posearch', p, ['posearch', '-K', '-T', '-C', '-e', pat, 'in.po'], None, ['in.po']),
            ('posearch-E', p, ['posearch', '-K', '-E', '-i', '-e', pat, 'in.po'], None,
             ['in.po']),
            ('posearch-F', p, ['posearch', '-T', '-F', '-e', pat, '-e', 'msg', 'in.po'], None,
             ['in.po']),
            ('posearch-file', p, ['posearch', '-K', '-E', '-f', 'pat.txt', 'in.po'], None,
             [('pat.txt', fl), 'in.po']),
            ('popipe-quot', p, ['popipe', '-i', 'in.po', 'quot'], None, ['in.po']),
            ('popipe-boldquot', p, ['popipe', '-i', 'in.po', 'boldquot'], None, ['in.po']),
            ('popipe-cyr', p, ['popipe', '-i', 'in.po', 'cyrtoroman'], None, ['in.po']),
            ('popipe-cat', p, ['popipe', '-i', 'in.po', '/bin/cat'], None, ['in.po']),
            ('porun', p, ['porun', '-i', 'in.po', '0'], None, ['in.po']),
            ('cyrtoroman', fl, ['cyrtoroman'], {'LC_ALL': 'C.UTF-8'}, ['<in.txt']),
        ]

    with ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = []
        for i in range(rounds):
            for tag, data, argv, env, files in tasks(i):
                futures.append(pool.submit(runner.run, tag, data, argv, env, None, files))
        for f in futures:
            f.result()
    for (tag, status), n in sorted(runner.statuses.items(), key=str):
        print('%-22s status %-8s %d' % (tag, status, n))
    print('%d runs, %d failed' % (runner.count, len(runner.bad)))
    return 1 if runner.bad else 0


if __name__ == '__main__':
    sys.exit(main())
