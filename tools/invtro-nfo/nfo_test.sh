#!/bin/bash
# nfo_test.sh INVTRO_NFO TEMPLATE -- the release's info file: the real
# template fills with every fact and stays within 80 columns; a template
# with an unknown name or a line too wide is refused.
set -u
nfo="$1"
template="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$nfo" --facts >"$work/facts" || fail "--facts exited $?"
grep -q '^party: .*korvan 10' "$work/facts" || fail "no party line in --facts: $(cat "$work/facts")"
"$nfo" "$template" >"$work/out.nfo" || fail "the template did not fill (exit $?)"
width="$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$work/out.nfo")"
[ "$width" -le 80 ] || fail "the filled template is $width columns wide"
grep -q '{' "$work/out.nfo" && fail "a {name} is left in the filled template"
while IFS= read -r line; do
    grep -qF -- "${line#*: }" "$work/out.nfo" || fail "the info file lacks the fact \"$line\""
done <"$work/facts"

# Templates that must be refused: case | template text
while IFS='|' read -r name text; do
    printf '%b' "$text" >"$work/$name.in"
    "$nfo" "$work/$name.in" >/dev/null 2>"$work/$name.err" && fail "$name: accepted"
    [ -s "$work/$name.err" ] || fail "$name: refused without a message"
done <<'CASES'
unknown-name|party {venue}\n
too-wide|{party} and then some more words, enough to pass the eightieth column of the line\n
not-ascii|caf\xc3\xa9 at {place}\n
CASES
[ "$failures" -eq 0 ] && echo "ok: the info file" || exit 1
