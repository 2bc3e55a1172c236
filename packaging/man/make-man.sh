#!/bin/sh
# Writes the corvida-cli(1) page from the program's own help: the general help, then every
# command's --help, then the hand-written sections (exit status, files, environment,
# examples) of EXTRA. The page is made again whenever the program is built, so a command or
# an option cannot be missing from it.
#   make-man.sh PROGRAM VERSION EXTRA OUTPUT
set -eu
prog=$1 version=$2 extra=$3 out=$4
# The help must not depend on, nor touch, the settings of whoever builds.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen

"$prog" --help > "$work/main.txt"
commands=$(awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }' \
  "$work/main.txt")
[ -n "$commands" ] || { echo "make-man.sh: no command in $prog --help" >&2; exit 1; }

# Help text to roff: the usage line dropped (the synopsis says it), "Commands:" kept as
# written (one usage summary per command), option and argument lists as tagged paragraphs
# (a description continued on the next lines is joined to its entry).
# cmd: the command whose help this is ("" for the general help).
to_roff() {
  awk -v cmd="$1" '
    function esc(s) {
      gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s)
      if (s ~ /^[.\047]/) s = "\\&" s
      return s
    }
    function flush() {
      if (tag != "") { print ".TP"; print "\\fB" esc(tag) "\\fR"; print esc(text) }
      tag = ""; text = ""
    }
    /^Usage:/ {
      if (cmd != "") {
        sub(/^Usage: [^ ]*/, ""); sub("^ " cmd, "")
        print ".PP"; print "\\fBcorvida\\-cli " esc(cmd) "\\fR" esc($0); print ".PP"
      }
      next
    }
    /^Commands:$/ { flush(); part = "c"; print ".SS Commands"; print ".nf"; next }
    /^(Options|Arguments):$/ {
      flush(); part = "o"
      if (cmd == "") { sub(/:$/, ""); print ".SS " $0 } else { print ".PP"; print "\\fI" $0 "\\fR" }
      next
    }
    part == "c" && /^$/ { print ".fi"; print ".PP"; part = ""; next }
    part == "c" { sub(/^  /, ""); print esc($0); next }
    part == "o" && /^  [^ ]/ {
      flush()
      line = substr($0, 3)
      if (match(line, /   */)) { tag = substr(line, 1, RSTART - 1); text = substr(line, RSTART + RLENGTH) }
      else { tag = line; text = "" }
      next
    }
    part == "o" && /^ +[^ ]/ { sub(/^ +/, ""); text = text " " $0; next }
    /^$/ { flush(); part = ""; print ".PP"; next }
    { print esc($0) }
    END { flush(); if (part == "c") print ".fi" }
  '
}

{
  printf '.TH CORVIDA\\-CLI 1 "" "corvida\\-cli %s" "User Commands"\n' "$version"
  printf '%s\n' '.SH NAME' 'corvida\-cli \- author Video CDs (VCD, SVCD) without a window' \
    '.SH SYNOPSIS' '.B corvida\-cli' '.I COMMAND' '[\fIOPTIONS\fR] [\fIARGUMENTS\fR]' '.br' \
    '.B corvida\-cli' '\-\-help | \-\-version' '.SH DESCRIPTION'
  to_roff "" < "$work/main.txt"
  echo '.SH COMMANDS'
  for c in $commands; do
    printf '.SS %s\n' "$c"
    "$prog" "$c" --help 2> /dev/null > "$work/cmd.txt" || {
      echo "make-man.sh: $prog $c --help failed" >&2
      exit 1
    }
    to_roff "$c" < "$work/cmd.txt"
  done
  cat "$extra"
} > "$out.tmp"
mv "$out.tmp" "$out"
