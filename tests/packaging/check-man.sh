#!/bin/sh
# The manual pages against the programs: every command of "corvida-cli --help" and every
# option of each command's --help appears in corvida-cli(1); both pages have the sections a
# user looks for, and render without a warning.
#   check-man.sh CORVIDA_CLI MAN_DIR
set -eu
prog=$1 dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The page's words as a reader sees them: roff's minus signs and font changes undone.
text() {
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\e/\\/g' "$1"
}
text "$dir/corvida-cli.1" > "$work/cli.txt"
text "$dir/corvida.1" > "$work/gui.txt"

commands=$("$prog" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit }
  on && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "no command in $prog --help"
for c in $commands; do
  grep -q "^\.SS $c\$" "$work/cli.txt" || fail "command $c has no section in corvida-cli(1)"
  # The command's section: from its heading to the next one.
  awk -v c="$c" '$0 == ".SS " c { on = 1; next } on && /^\.S[SH] / { exit } on' "$work/cli.txt" \
    > "$work/section.txt"
  "$prog" "$c" --help 2> /dev/null |
    awk '/^(Options|Arguments):$/ { on = 1; next } on && /^  -/ {
      tag = substr($0, 3); sub(/  .*/, "", tag); n = split(tag, w, /[ ,]+/)
      for (i = 1; i <= n; i++) if (w[i] ~ /^-/) print w[i] }' |
    while read -r option; do
      grep -q -e "$option\\b" "$work/section.txt" ||
        echo "option $option of $c"
    done > "$work/missing.txt"
  [ ! -s "$work/missing.txt" ] || fail "missing from corvida-cli(1):" $(cat "$work/missing.txt")
done
"$prog" --help | grep -oE -- '--?[a-zA-Z][a-z-]*' | sort -u | while read -r option; do
  grep -q -e "$option" "$work/cli.txt" || echo "$option"
done > "$work/missing.txt"
[ ! -s "$work/missing.txt" ] || fail "options of corvida-cli --help missing:" $(cat "$work/missing.txt")

for page in cli gui; do
  for section in NAME SYNOPSIS DESCRIPTION '"EXIT STATUS"' FILES ENVIRONMENT EXAMPLES; do
    grep -q "^\.SH $section\$" "$work/$page.txt" || fail "$page page: no section $section"
  done
done
for name in Corvida.ini drivers XDG_CONFIG_HOME; do
  grep -q "$name" "$work/cli.txt" || fail "corvida-cli(1) does not name $name"
done

if command -v man > /dev/null 2>&1; then
  for page in corvida.1 corvida-cli.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$dir/$page" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
  done
fi
[ "$failed" = 0 ] && echo "PASS: $(echo "$commands" | wc -l) commands and their options documented"
exit "$failed"
