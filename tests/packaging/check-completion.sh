#!/bin/bash
# The bash completion of corvida-cli, loaded as bash-completion loads it, against the built
# program: each partial line gives the candidates it must (and none it must not).
#   check-completion.sh COMPLETION_FILE CLI_FOLDER
set -u
completion=$1
PATH=$2:$PATH
bc=/usr/share/bash-completion/bash_completion
if [[ ! -r $bc ]]; then
  echo "bash-completion is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work
mkdir -p "$work/files/sub"
cd "$work/files" || exit 1
touch a.cpj b.cue c.toc d.bin e.xml f.mpg g.JPG h.txt i.nrg j.dat
# shellcheck disable=SC1090
source "$bc"
source "$completion"
complete -p corvida-cli || { echo "FAIL: no completion for corvida-cli"; exit 1; }

# The candidates for a line, the cursor at its end.
candidates() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  read -ra COMP_WORDS <<< "$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _corvida_cli corvida-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

failed=0
# line | candidates it must give | candidates it must not give
while IFS='|' read -r line want unwanted; do
  [[ -z $line || $line == \#* ]] && continue
  got=$(candidates "$line")
  for w in $want; do
    grep -qx -- "$w" <<< "$got" || { echo "FAIL: [$line] lacks $w; gave:" $got; failed=1; }
  done
  for w in $unwanted; do
    grep -qx -- "$w" <<< "$got" && { echo "FAIL: [$line] gives $w; gave:" $got; failed=1; }
  done
  echo "[$line] ->" $got
done << 'CASES'
corvida-cli |new author analyse build burn stills rip --help --version|a.cpj
corvida-cli a|author analyse|build
corvida-cli author |a.cpj sub|b.cue e.xml f.mpg h.txt
corvida-cli author a.cpj --|--image --burn --device --sector-2336 --yes --set|--type --quality
corvida-cli author a.cpj --image |cue advcue toc|a.cpj
corvida-cli new -t |vcd11 vcd20 svcd|a.cpj
corvida-cli new -s |pal ntsc|
corvida-cli new -o |a.cpj|f.mpg e.xml
corvida-cli new -t vcd20 -s pal -o a.cpj |f.mpg|a.cpj h.txt vcd20
corvida-cli build |e.xml|a.cpj b.cue
corvida-cli rip |b.cue d.bin c.toc i.nrg|e.xml a.cpj
corvida-cli rip b.cue -o |e.xml|b.cue
corvida-cli burn |b.cue c.toc|d.bin a.cpj
corvida-cli burn b.cue --|--simulate --copies --device --eject|--image
corvida-cli import |e.xml|a.cpj
corvida-cli dat2mpg |j.dat|f.mpg
corvida-cli stills --aspect |none 4:3 16:9|
corvida-cli stills -t svcd -s pal -o |sub|a.cpj g.JPG
corvida-cli stills -t svcd -s pal -o sub |g.JPG sub|a.cpj f.mpg
corvida-cli options a.cpj --pbc |on off|
corvida-cli chapters a.cpj ||a.cpj f.mpg
CASES
[[ $failed == 0 ]] && echo "PASS"
exit $failed
