#!/bin/sh
# Makes the small MPEG files the tests run the real tools on, into the folder given
# (default: ./media). Files already there are kept, so a second run costs nothing.
# Needs ffmpeg and mjpegtools (jpeg2yuv, mpeg2enc, mplex).
set -eu
OUT="${1:-media}"
mkdir -p "$OUT"
cd "$OUT"
FF="ffmpeg -nostdin -hide_banner -loglevel error -y"

make() {  # make FILE COMMAND...: runs the command only when FILE is missing
  made="$1"
  shift
  [ -s "$made" ] && return 0
  "$@"
  [ -e "$made" ] || { echo "make-media: $made was not made" >&2; exit 1; }
}

clip() {  # clip FILE SIZE RATE FREQ SECONDS TARGET [EXTRA...]
  file="$1" size="$2" rate="$3" freq="$4" secs="$5" preset="$6"
  shift 6
  $FF -f lavfi -i "testsrc=size=$size:rate=$rate" -f lavfi -i "sine=frequency=$freq:sample_rate=44100" \
      -t "$secs" -target "$preset" "$@" "$file"
}

make pal_vcd.mpg clip pal_vcd.mpg 352x288 25 440 3 pal-vcd
make pal_vcd_6s.mpg clip pal_vcd_6s.mpg 352x288 25 440 6 pal-vcd
# Twelve seconds: room for chapters a few seconds apart.
make pal_vcd_12s.mpg clip pal_vcd_12s.mpg 352x288 25 330 12 pal-vcd
make ntsc_vcd.mpg clip ntsc_vcd.mpg 352x240 30000/1001 660 3 ntsc-vcd
make ntsc_vcd_6s.mpg clip ntsc_vcd_6s.mpg 352x240 30000/1001 660 6 ntsc-vcd
make pal_svcd.mpg clip pal_svcd.mpg 480x576 25 880 3 pal-svcd
make pal_svcd_6s.mpg clip pal_svcd_6s.mpg 480x576 25 880 6 pal-svcd
make ntsc_svcd.mpg clip ntsc_svcd.mpg 480x480 30000/1001 550 3 ntsc-svcd
# Clips whose pictures carry their own frame number (8 bits, white or black bars across the
# bottom, grey so that any colour conversion keeps them), for the player's frame-exact tests.
numbered() {  # numbered FILE SIZE RATE TARGET
  $FF -f lavfi -i "testsrc=size=$2:rate=$3" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
      -t 4 -vf "format=yuv420p,geq=lum='if(lt(Y,H-48),lum(X,Y),if(bitand(N,pow(2,floor(X*8/W))),235,16))':cb='if(lt(Y,H-48),cb(X,Y),128)':cr='if(lt(Y,H-48),cr(X,Y),128)'" \
      -target "$4" "$1"
}
make numbered_pal_vcd.mpg numbered numbered_pal_vcd.mpg 352x288 25 pal-vcd
make numbered_ntsc_vcd.mpg numbered numbered_ntsc_vcd.mpg 352x240 30000/1001 ntsc-vcd
make numbered_pal_svcd.mpg numbered numbered_pal_svcd.mpg 480x576 25 pal-svcd
make numbered_ntsc_svcd.mpg numbered numbered_ntsc_svcd.mpg 480x480 30000/1001 ntsc-svcd
# About 20 MB: sixty of them make an image too big for a disc.
make pal_vcd_20mb.mpg clip pal_vcd_20mb.mpg 352x288 25 440 118 pal-vcd
make pal_vcd_pack2304.mpg clip pal_vcd_pack2304.mpg 352x288 25 440 3 pal-vcd -packetsize 2304
make pal_vcd_pack2000.mpg clip pal_vcd_pack2000.mpg 352x288 25 440 3 pal-vcd -packetsize 2000 -f vcd
make pal_mpeg1_2048pack.mpg $FF -f lavfi -i testsrc=size=352x288:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:v mpeg1video -b:v 1150k \
    -c:a mp2 -b:a 224k -ar 44100 -f mpeg pal_mpeg1_2048pack.mpg

if [ ! -s pal_vcd_6s_cut.mpg ]; then
  size=$(stat -c %s pal_vcd_6s.mpg)
  head -c $((size - 1000)) pal_vcd_6s.mpg > pal_vcd_6s_cut.mpg
fi
: > empty.mpg

still() {  # still NAME WxH FORMAT KBITS
  name="$1" size="$2" format="$3" kbits="$4"
  $FF -f lavfi -i "testsrc=size=$size:rate=1" -pix_fmt yuvj420p -frames:v 1 "$name.jpg"
  jpeg2yuv -n 1 -I p -f 25 -j "$name.jpg" 2>/dev/null |
    mpeg2enc -f "$format" -T "$kbits" -a 2 -o "$name.m1v" 2>/dev/null
  mplex -f "$format" -o "$name.mpg" "$name.m1v" 2>/dev/null
}
make still_vcd_352.mpg still still_vcd_352 352x288 6 40
make still_vcd_704.mpg still still_vcd_704 704x576 6 100
make still_svcd_480.mpg still still_svcd_480 480x576 7 100

if [ ! -s audio_only.mpg ]; then
  $FF -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -ac 2 -c:a mp2 -b:a 224k -f mp2 tone.mp2
  mplex -f 1 -o audio_only.mpg tone.mp2 2>/dev/null
fi

# An elementary video stream and a CD-XA ".dat" file renamed ".mpg" (RIFF header first).
make elementary.m1v cp still_vcd_352.m1v elementary.m1v
if [ ! -s riff_renamed.mpg ]; then
  size=$(stat -c %s pal_vcd.mpg)
  {
    printf 'RIFF'
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(((size + 36) & 255)) $((((size + 36) >> 8) & 255)) \
      $((((size + 36) >> 16) & 255)) $((((size + 36) >> 24) & 255)))"
    printf 'CDXAfmt '
    printf '\020\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000'
    printf 'data'
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((size & 255)) $(((size >> 8) & 255)) \
      $(((size >> 16) & 255)) $(((size >> 24) & 255)))"
    cat pal_vcd.mpg
  } > riff_renamed.mpg
fi
rm -f ./*.jpg
