#!/usr/bin/env python3
"""Seeded faults: single-line changes to the game, the screens and the
emulated PC, each built and put through the fast tests. A change no test
notices is a survivor: a missing test, or a change nobody can see.

Usage:
  tools/seed_faults.py [--seed N] [--limit N] [--jobs N] [--build-jobs N]
                       [--timeout S] [--only ID ...] [--files GLOB ...]
                       [--list] [--out DIR]

  --seed N        which mutants are drawn (default 1); the same seed and
                  sources draw the same mutants
  --limit N       how many mutants to run (default 120)
  --jobs N        copies of the tree built and tested side by side
                  (default: a quarter of min(cores, 8))
  --build-jobs N  make's -j and ctest's -j in each copy (default 4)
  --timeout S     per test, seconds (default 30); a test that runs longer
                  counts as caught ("hang")
  --only ID       run just these mutants (IDs as printed), e.g. to recheck
  --files GLOB    only mutate files matching the glob (repeatable)
  --list          print the drawn mutants and stop
  --out DIR       where the copies and results go (default build-faults/)

Every mutant is applied in a copy of the source tree under DIR/slot-N/src,
never in the worktree itself; each copy keeps its own build folder, so a
mutant costs one incremental build. The fast tests are ctest's suites
without the labels timed, desktop, web, windows and packaging, and without
the layer and packaging checks. A mutant that does not compile is counted
apart; a test that hangs or crashes counts as caught. The survivors go to
DIR/survivors.txt, every result to DIR/results.tsv.
"""

import argparse
import fnmatch
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ["game", "screens", "platform/pc"]
CTEST_FILTER = ["-LE", "timed|desktop|web|windows|packaging", "-E", r"^(layers|packaging)\."]

# Mutants that no player can see: (file, original line, changed line,
# reason[, the line before[, the function's first line]]). Lines are
# compared stripped of their indentation, so the table survives code moving
# up or down a file; where the same line stands twice in a file, the line
# before it (the previous non-blank one) tells them apart, and where that is
# the same too, the first line of the function they stand in. Every run warns of an entry that matches
# no mutant or more than one.
EQUIVALENT = [
    ("game/fall.cpp", "for (int r = well_rows - 2; r >= 0; --r) {", "for (int r = well_rows - 1; r >= 0; --r) {",
     "no bottom-row block is ever marked falling: a drop into the bottom row always lands"),
    ("game/new_game.cpp", "gauge_width = 50;", ";",
     "game/state.cpp starts gauge_width at 50 and nothing else writes it"),
    ("game/state.cpp",
     "std::int16_t cell_size = 39, board_top = 8, board_left = 203, board_right = 437, board_bottom = 476;",
     "std::int16_t cell_size = 39, board_top = 8, board_left = 203, board_right = 437, board_bottom = 477;",
     "set_geometry writes board_bottom at every new game, before a tick first reads it"),
    ("game/rows.cpp", "setcolor(15);", ";",
     "show_level is only called after show_score, which has already set colour 15",
     "settextstyle(SMALL_FONT, HORIZ_DIR, 5);"),
    ("platform/pc/graphics.cpp", "return;", ";",
     "the return closing detectgraph's last case: the function ends there anyway",
     "state().error = grNotDetected;"),
    ("platform/pc/graphics_text.cpp", "return n >= 0 ? n / d : -((-n + d - 1) / d);",
     "return n > 0 ? n / d : -((-n + d - 1) / d);",
     "for n == 0 both branches give 0: the divisor is always positive"),
    ("platform/pc/graphics_text.cpp",
     "static const std::array<StrokeFont, 3> built_in = {StrokeFont{}, StrokeFont::from_table(triplex_font_table()),",
     "static const std::array<StrokeFont, 4> built_in = {StrokeFont{}, StrokeFont::from_table(triplex_font_table()),",
     "an unused fourth entry: settextstyle allows only font numbers 1 and 2"),
    ("game/draw.cpp", "line(x2 - 3, y2 - 3, x1 + 4, y2 - 3);", "line(x2 - 4, y2 - 3, x1 + 4, y2 - 3);",
     "the groove's corner (x2 - 3, y2 - 3) is already white: the vertical groove line just before ends there"),
    ("game/rows.cpp", "bar(panel_x + 5, panel_y + 53, panel_x + 55, panel_y + 70);",
     "bar(panel_x + 5, panel_y + 53, panel_x + 56, panel_y + 70);",
     "column panel_x + 56 is grey panel fill under every level number up to five digits (8 pixels each from "
     "panel_x + 10): grey over grey; only a level wrapped past 32767, 327,680 rows on, could reach it"),
    ("platform/pc/graphics.cpp", "y1 = coord(y1);", ";",
     "bar clamps its corners to the screen right after: the 16-bit clamp before it changes no pixel",
     "x1 = coord(x1);", "void bar(int x1, int y1, int x2, int y2) {"),
    ("game/destroy.cpp", "for (int n = cell_size >> 1; n >= 0; --n) {", "for (int n = cell_size >> 1; n >= 1; --n) {",
     "the last ring (n = 0) comes after the last wait and drop_run_into repaints the whole cell before the next "
     "frame; its tone_on(0) is refused anyway"),
    ("game/draw.cpp", "line(x1 + 1, y2, x2, y2);", "line(x1 + 0, y2, x2, y2);",
     "the corner (x1, y2) is painted white by the left edge line(x1, y1, x1, y2) after it"),
    ("game/rows.cpp", "setcolor(15);", ";",
     "show_score's one caller, check_rows, runs redraw_cursor just before, whose white frame leaves colour 15",
     "}"),
    ("game/state.cpp", "std::int16_t vek_points = 0;", "std::int16_t vek_points = 1;",
     "new_game sets vek_points to half the capacity before the gauge or a destroy first reads it"),
    ("game/state.cpp", "std::int16_t start_level = 1;", "std::int16_t start_level = 2;",
     "reset_program_state, the first thing veklija_main does, sets start_level to 1"),
    ("platform/pc/services.cpp", "std::fflush(stdout);", ";",
     "std::exit, called next, flushes every open stream itself"),
    ("platform/pc/stroke_font.cpp", "copy[font.valid() ? size - (size - header_bytes) / 2 : 0] ^= 0x5A;",
     "copy[font.valid() ? size - (size - header_bytes) / 2 : 0] ^= 0x5b;",
     "any non-zero mask changes the stroke byte, and the checksum refuses the copy either way"),
    ("screens/instructions_text.h", "inline constexpr int instruction_row_bytes = 70;",
     "inline constexpr int instruction_row_bytes = 69;",
     "every help row is shorter than 69 bytes, so each still ends in zeros and draws the same"),
    ("platform/pc/graphics.cpp", "if (entry < 0 || entry > 15) return;", "if (entry < 0 && entry > 15) return;",
     "the game sets only palette entries 0 to 15; an entry outside them would write past the palette, which only the sanitized suite sees"),
    ("platform/pc/keyboard_buffer.cpp", "if (queue_.empty()) return 0;", "if (queue_.empty()) return 1;",
     "read_key waits until a code is waiting, so the buffer is never taken from empty"),
    ("platform/pc/mouse_driver.h", "bool installed() const { return button_count_ > 0; }",
     "bool installed() const { return button_count_ >= 0; }",
     "with no driver the count is 0, what reset answers either way, and a program told 0 buttons never calls the driver again"),
]


# ---------------------------------------------------------------- mutants


class Mutant:
    def __init__(self, path, line_no, original, changed, kind, before=""):
        self.path = path  # relative to the tree, e.g. "game/tick.cpp"
        self.line_no = line_no  # 1-based
        self.original = original
        self.changed = changed
        self.kind = kind
        self.before = before  # the previous non-blank line, stripped
        self.function = ""  # the first line of the enclosing function, stripped
        key = f"{path}\0{before}\0{original.strip()}\0{changed.strip()}"
        self.id = hashlib.sha1(key.encode()).hexdigest()[:8]

    def equivalent_reason(self):
        for entry in EQUIVALENT:
            if self.matches(entry):
                return entry[3]
        return None

    def matches(self, entry):
        path, original, changed = entry[:3]
        before = entry[4] if len(entry) > 4 else None
        function = entry[5] if len(entry) > 5 else None
        return (path == self.path and original == self.original.strip() and changed == self.changed.strip()
                and (before is None or before == self.before) and (function is None or function == self.function))


def mask_literals(line):
    """The line with string and character literals and a trailing comment
    blanked, so that no operator or number inside them is mutated."""
    out = []
    i = 0
    quote = None
    while i < len(line):
        ch = line[i]
        if quote:
            if ch == "\\":
                out.append("  ")
                i += 2
                continue
            if ch == quote:
                quote = None
                out.append(ch)
            else:
                out.append(" ")
        elif ch in "\"'":
            # A digit separator (1'000) is not a character literal.
            if ch == "'" and i > 0 and line[i - 1].isalnum() and i + 1 < len(line) and line[i + 1].isalnum():
                out.append(ch)
            else:
                quote = ch
                out.append(ch)
        elif line.startswith("//", i):
            out.append(" " * (len(line) - i))
            break
        else:
            out.append(ch)
        i += 1
    return "".join(out)


# Binary operators: clang-format sets them between single spaces, which
# tells them from pointers, references, templates and unary signs.
BINARY_SWAPS = {
    " + ": [" - "],
    " - ": [" + "],
    " * ": [" / "],
    " / ": [" * "],
    " % ": [" / "],
    " << ": [" >> "],
    " >> ": [" << "],
    " & ": [" | "],
    " | ": [" & "],
    " ^ ": [" | "],
    " && ": [" || "],
    " || ": [" && "],
    " < ": [" <= "],
    " <= ": [" < "],
    " > ": [" >= "],
    " >= ": [" > "],
    " == ": [" != "],
    " != ": [" == "],
    " += ": [" -= "],
    " -= ": [" += "],
    " *= ": [" /= "],
    " /= ": [" *= "],
    " |= ": [" &= "],
    " &= ": [" |= "],
    " ^= ": [" |= "],
    " <<= ": [" >>= "],
    " >>= ": [" <<= "],
}
BINARY_RE = re.compile("|".join(re.escape(k) for k in sorted(BINARY_SWAPS, key=len, reverse=True)))
NUMBER_RE = re.compile(r"(?<![\w.'])(0[xX][0-9A-Fa-f']+|\d[\d']*)(?=[uUlL]*(?![\w.']))")
BOOL_RE = re.compile(r"\b(true|false)\b")
INCDEC_RE = re.compile(r"\+\+|--")
NOT_RE = re.compile(r"!(?!=)")
COND_RE = re.compile(r"\b(if|while) \(")
KEYWORDS = {"return", "if", "else", "for", "while", "switch", "case", "do", "delete", "new", "goto", "throw",
            "const", "constexpr", "static", "auto", "int", "unsigned", "bool", "char", "void", "using",
            "typedef", "struct", "class", "enum", "namespace", "template", "inline", "static_assert"}
CALL_STMT_RE = re.compile(r"^[A-Za-z_][\w:]*(?:(?:\.|->)[A-Za-z_]\w*)*\(.*\);$")
ASSIGN_STMT_RE = re.compile(r"^[A-Za-z_][\w.\[\]>-]*(?:\.\w+)* (?:=|\+=|-=|\*=|/=|\|=|&=|\^=|<<=|>>=) .*;$")
INCDEC_STMT_RE = re.compile(r"^(?:\+\+|--)[\w.\[\]>-]+;$|^[\w.\[\]>-]+(?:\+\+|--);$")


def matching_paren(text, open_index):
    depth = 0
    for i in range(open_index, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def statement_is_removable(stmt):
    first = re.match(r"[A-Za-z_]\w*", stmt)
    if first and first.group(0) in KEYWORDS:
        return False
    if CALL_STMT_RE.match(stmt) and matching_paren(stmt, stmt.index("(")) == len(stmt) - 2:
        return True
    return bool(ASSIGN_STMT_RE.match(stmt) or INCDEC_STMT_RE.match(stmt))


def line_mutations(line, masked):
    """Every single change to one line: (changed line, kind)."""
    found = []

    def at(start, end, new, kind):
        found.append((line[:start] + new + line[end:], kind))

    for m in BINARY_RE.finditer(masked):
        op = m.group(0)
        kind = "comparison" if op.strip() in ("<", "<=", ">", ">=", "==", "!=") else "operator"
        for new in BINARY_SWAPS[op]:
            at(m.start(), m.end(), new, kind)
    for m in NUMBER_RE.finditer(masked):
        text = m.group(1)
        digits = text.replace("'", "")
        value = int(digits, 16) if digits[:2].lower() == "0x" else int(digits, 10)
        if digits[:2].lower() != "0x" and len(digits) > 1 and digits[0] == "0":
            continue  # an octal literal: left alone
        for delta in (1, -1):
            new_value = value + delta
            if new_value < 0:
                continue
            new = hex(new_value) if digits[:2].lower() == "0x" else str(new_value)
            at(m.start(1), m.end(1), new, "constant")
    for m in BOOL_RE.finditer(masked):
        at(m.start(), m.end(), "false" if m.group(0) == "true" else "true", "constant")
    for m in INCDEC_RE.finditer(masked):
        at(m.start(), m.end(), "--" if m.group(0) == "++" else "++", "operator")
    for m in NOT_RE.finditer(masked):
        at(m.start(), m.end(), "", "negation")
    for m in COND_RE.finditer(masked):
        open_index = m.end() - 1
        close = matching_paren(masked, open_index)
        if close < 0:
            continue
        cond = line[open_index + 1:close]
        at(open_index + 1, close, f"!({cond})", "negation")
        # A one-line `if (...) statement;`: the statement removed.
        rest = line[close + 1:].strip()
        if m.group(1) == "if" and rest.endswith(";") and statement_is_removable(rest):
            at(close + 1, len(line), " {}", "removal")
    # A ternary on one line: its two results swapped.
    q = masked.find(" ? ")
    if q >= 0 and masked.count(" ? ") == 1:
        c = masked.find(" : ", q)
        if c > 0:
            depth = 0
            end = len(masked)
            for i in range(c + 3, len(masked)):
                ch = masked[i]
                if ch in "([{":
                    depth += 1
                elif ch in ")]}":
                    if depth == 0:
                        end = i
                        break
                    depth -= 1
                elif ch in ";," and depth == 0:
                    end = i
                    break
            a, b = line[q + 3:c], line[c + 3:end]
            if a.count("(") == a.count(")") and b.strip() and a != b:
                found.append((line[:q + 3] + b + " : " + a + line[end:], "branch"))
    # A whole statement on its own line removed.
    stmt = masked.strip()
    if stmt.endswith(";") and statement_is_removable(stmt):
        indent = line[: len(line) - len(line.lstrip())]
        found.append((indent + ";", "removal"))
    elif stmt in ("return;", "break;"):
        indent = line[: len(line) - len(line.lstrip())]
        found.append((indent + ";", "removal"))
    return found


def mutants_of_file(path, text):
    header = path.endswith(".h")
    result = []
    in_block_comment = False
    before = ""
    function = ""
    for number, line in enumerate(text.split("\n"), start=1):
        stripped = line.strip()
        previous, before = before, (stripped or before)
        # clang-format starts a function's first line at column 0 and ends it with "{".
        if line[:1].isalpha() and stripped.endswith("{") and "(" in stripped:
            function = stripped
        if in_block_comment:
            if "*/" in stripped:
                in_block_comment = False
            continue
        if stripped.startswith("/*"):
            in_block_comment = "*/" not in stripped
            continue
        if not stripped or stripped.startswith(("#", "//")) or "static_assert" in stripped:
            continue
        # In a header only the constants and inline logic.
        if header and "constexpr" not in line and "return " not in line:
            continue
        masked = mask_literals(line)
        seen = set()
        for changed, kind in line_mutations(line, masked):
            if changed == line or changed in seen:
                continue
            seen.add(changed)
            result.append(Mutant(path, number, line, changed, kind, previous))
            result[-1].function = function
    # The same change after the same line in two functions: the function's
    # first line tells their IDs apart.
    keys = [m.id for m in result]
    for m in result:
        if keys.count(m.id) > 1:
            m.id = hashlib.sha1(f"{m.id}\0{m.function}".encode()).hexdigest()[:8]
    return result


def check_equivalent_table():
    everything = [m for f in candidate_files([]) for m in mutants_of_file(f, (ROOT / f).read_text())]
    for entry in EQUIVALENT:
        n = sum(1 for m in everything if m.matches(entry))
        if n != 1:
            print(f"seed_faults: warning: the equivalent entry for {entry[0]} \"{entry[1]}\" -> \"{entry[2]}\" "
                  f"matches {n} mutants; it needs {'the line before' if n else 'updating'}", file=sys.stderr)


def candidate_files(globs):
    files = []
    for folder in FOLDERS:
        for p in sorted((ROOT / folder).glob("*")):
            if p.suffix not in (".cpp", ".h"):
                continue
            rel = p.relative_to(ROOT).as_posix()
            if globs and not any(fnmatch.fnmatch(rel, g) for g in globs):
                continue
            files.append(rel)
    return files


KIND_WEIGHT = {"constant": 0.4}


def draw_mutants(files, seed, limit):
    """Every file gets a share of the draw in proportion to its candidates,
    at least one; within a file the seed picks."""
    per_file = {f: mutants_of_file(f, (ROOT / f).read_text()) for f in files}
    per_file = {f: m for f, m in per_file.items() if m}
    total = sum(len(m) for m in per_file.values())
    if total == 0:
        return []
    limit = min(limit, total)
    quota = {f: max(1, limit * len(m) // total) for f, m in per_file.items()}
    # Hand the rest out by the largest remainders, in a fixed order.
    order = sorted(per_file, key=lambda f: (-(limit * len(per_file[f]) % total), f))
    i = 0
    while sum(quota.values()) < limit:
        f = order[i % len(order)]
        if quota[f] < len(per_file[f]):
            quota[f] += 1
        i += 1
    # Drawing coordinates make constants half of all candidates: they are
    # drawn at a lower weight, so that operators, comparisons, branches and
    # removed statements get their share (weighted sampling by random keys).
    rng = random.Random(seed)
    drawn = []
    for f in sorted(per_file):
        keyed = sorted(per_file[f], key=lambda m: -rng.random() ** (1.0 / KIND_WEIGHT.get(m.kind, 1.0)))
        drawn += keyed[: quota[f]]
    drawn.sort(key=lambda m: (m.path, m.line_no, m.id))
    return drawn


# ---------------------------------------------------------------- running


def tracked_files():
    out = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, check=True, capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p and (ROOT / p).is_file()]


def sync_copy(dest):
    """Brings the copy up to the worktree's files as they stand, writing only
    what differs so that the copy's build stays incremental."""
    for rel in tracked_files():
        src, dst = ROOT / rel, dest / rel
        data = src.read_bytes()
        if dst.is_file() and dst.read_bytes() == data:
            continue
        dst.parent.mkdir(parents=True, exist_ok=True)
        dst.write_bytes(data)
        shutil.copymode(src, dst)


def run(cmd, cwd, timeout, log):
    """Runs cmd in a process group of its own; returns (exit code or None on
    timeout, output)."""
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            start_new_session=True)
    try:
        out, _ = proc.communicate(timeout=timeout)
        code = proc.returncode
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, _ = proc.communicate()
        code = None
    text = out.decode(errors="replace")
    log.write_text(text)
    return code, text


class Slot:
    def __init__(self, base, index, build_jobs):
        self.dir = base / f"slot-{index}"
        self.src = self.dir / "src"
        self.build = self.dir / "build"
        self.build_jobs = build_jobs

    def prepare(self):
        self.src.mkdir(parents=True, exist_ok=True)
        sync_copy(self.src)
        if not (self.build / "CMakeCache.txt").is_file():
            code, _ = run(["cmake", "-S", str(self.src), "-B", str(self.build), "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                          self.dir, 600, self.dir / "configure.log")
            if code != 0:
                sys.exit(f"seed_faults: configuring {self.build} failed, see {self.dir / 'configure.log'}")
        code, _ = self.compile(self.dir / "build.log", 1800)
        if code != 0:
            sys.exit(f"seed_faults: the unchanged tree does not build in {self.dir}, see {self.dir / 'build.log'}")

    def compile(self, log, timeout=900):
        return run(["cmake", "--build", str(self.build), "-j", str(self.build_jobs)], self.dir, timeout, log)

    def test(self, log, per_test_timeout, stop_on_failure=True):
        cmd = ["ctest", "--test-dir", str(self.build), "-j", str(self.build_jobs), "--timeout",
               str(per_test_timeout), "--output-on-failure"] + CTEST_FILTER
        if stop_on_failure:
            cmd.append("--stop-on-failure")
        # The whole pass has a limit as well: a hang in every test must not
        # hold the run for hours.
        return run(cmd, self.dir, per_test_timeout * 4 + 300, log)


FAILED_LINE_RE = re.compile(r"^\s*\d+ - (\S+) \((.+)\)\s*$", re.M)


def verdict_of(code, output):
    """caught / hang / crash / survived, and the tests that saw it."""
    if code is None:
        return "hang", ["(the whole pass ran out of time)"]
    failed = FAILED_LINE_RE.findall(output)
    if code == 0 and not failed:
        return "survived", []
    names = [f"{name} ({why})" for name, why in failed]
    whys = " ".join(why for _, why in failed)
    if "Timeout" in whys:
        return "hang", names
    if any(w in whys for w in ("SEGFAULT", "Exception", "Subprocess aborted", "Child aborted", "ILLEGAL", "BUS")):
        return "crash", names
    return "caught", names or ["(ctest failed without naming a test)"]


def run_mutant(slot, mutant, per_test_timeout):
    path = slot.src / mutant.path
    original = path.read_text()
    lines = original.split("\n")
    assert lines[mutant.line_no - 1] == mutant.original, f"{mutant.path}:{mutant.line_no} changed under the run"
    lines[mutant.line_no - 1] = mutant.changed
    logs = slot.dir / "logs"
    logs.mkdir(exist_ok=True)
    started = time.monotonic()
    try:
        path.write_text("\n".join(lines))
        code, _ = slot.compile(logs / f"{mutant.id}.build.log")
        if code != 0:
            verdict, tests = "not compiled", []
        else:
            code, output = slot.test(logs / f"{mutant.id}.test.log", per_test_timeout)
            verdict, tests = verdict_of(code, output)
    finally:
        path.write_text(original)
    return verdict, tests, time.monotonic() - started


def main():
    cores = os.cpu_count() or 1
    parser = argparse.ArgumentParser(description="Seeded faults over game/, screens/ and platform/pc/.")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--limit", type=int, default=120)
    parser.add_argument("--jobs", type=int, default=max(1, min(cores, 8) // 4))
    parser.add_argument("--build-jobs", type=int, default=4)
    parser.add_argument("--timeout", type=int, default=30)
    parser.add_argument("--only", nargs="+", default=[])
    parser.add_argument("--files", action="append", default=[])
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--out", default=str(ROOT / "build-faults"))
    args = parser.parse_args()
    if args.jobs < 1 or args.build_jobs < 1 or args.limit < 1 or args.timeout < 1:
        parser.error("--jobs, --build-jobs, --limit and --timeout must be at least 1")

    files = candidate_files(args.files)
    check_equivalent_table()
    if args.only:
        everything = [m for f in files for m in mutants_of_file(f, (ROOT / f).read_text())]
        mutants = [m for m in everything if m.id in set(args.only)]
        missing = set(args.only) - {m.id for m in mutants}
        if missing:
            sys.exit(f"seed_faults: no mutant with the ID {', '.join(sorted(missing))} in today's sources")
    else:
        mutants = draw_mutants(files, args.seed, args.limit)
    if args.list:
        for m in mutants:
            print(f"{m.id} {m.kind:10} {m.path}:{m.line_no}\n    - {m.original.strip()}\n    + {m.changed.strip()}")
        print(f"{len(mutants)} mutants")
        return

    out = Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    started = time.monotonic()
    jobs = min(args.jobs, len(mutants)) or 1
    slots = [Slot(out, i, args.build_jobs) for i in range(jobs)]
    print(f"seed_faults: {len(mutants)} mutants over {len(files)} files, {jobs} copies, -j{args.build_jobs} each")
    with ThreadPoolExecutor(jobs) as pool:
        list(pool.map(Slot.prepare, slots))
    code, _ = slots[0].test(out / "baseline.test.log", args.timeout, stop_on_failure=False)
    if code != 0:
        sys.exit(f"seed_faults: the fast tests fail on the unchanged tree, see {out / 'baseline.test.log'}")
    print(f"seed_faults: copies built and the unchanged tree passes ({time.monotonic() - started:.0f} s)")

    free = list(slots)
    lock = threading.Lock()
    results = []

    def work(mutant):
        with lock:
            slot = free.pop()
        try:
            reason = mutant.equivalent_reason()
            verdict, tests, seconds = run_mutant(slot, mutant, args.timeout)
            if verdict == "survived" and reason:
                verdict = "equivalent"
        finally:
            with lock:
                free.append(slot)
        with lock:
            results.append((mutant, verdict, tests, reason))
            print(f"[{len(results)}/{len(mutants)}] {verdict:12} {mutant.path}:{mutant.line_no} {mutant.id} "
                  f"({seconds:.0f} s)", flush=True)

    with ThreadPoolExecutor(jobs) as pool:
        list(pool.map(work, mutants))

    results.sort(key=lambda r: (r[0].path, r[0].line_no, r[0].id))
    with open(out / "results.tsv", "w") as f:
        f.write("id\tverdict\tfile:line\tkind\toriginal\tchanged\ttests\n")
        for m, verdict, tests, _ in results:
            f.write(f"{m.id}\t{verdict}\t{m.path}:{m.line_no}\t{m.kind}\t{m.original.strip()}\t"
                    f"{m.changed.strip()}\t{'; '.join(tests[:5])}\n")
    counts = {}
    for _, verdict, _, _ in results:
        counts[verdict] = counts.get(verdict, 0) + 1
    survivors = [r for r in results if r[1] == "survived"]
    report = [f"{len(results)} mutants, seed {args.seed}, {jobs} copies, {time.monotonic() - started:.0f} s: "
              + ", ".join(f"{n} {v}" for v, n in sorted(counts.items()))]
    for m, _, _, _ in survivors:
        report.append(f"{m.path}:{m.line_no} [{m.id} {m.kind}]\n    - {m.original.strip()}\n    + {m.changed.strip()}")
    equivalents = [r for r in results if r[1] == "equivalent"]
    if equivalents:
        report.append("equivalent (in the table):")
        for m, _, _, reason in equivalents:
            report.append(f"  {m.path}:{m.line_no} {m.changed.strip()}  -- {reason}")
    text = "\n".join(report) + "\n"
    (out / "survivors.txt").write_text(text)
    print(text, end="")
    print(f"seed_faults: written to {out / 'survivors.txt'} and {out / 'results.tsv'}")


if __name__ == "__main__":
    main()
