#!/usr/bin/env bash
# Seeds for the SSTV VIS and HF fax fuzz targets: short raw 48 kHz 16-bit PCM made by sox.
set -euo pipefail
cd "$(dirname "$0")/.."
raw="-r 48000 -b 16 -e signed-integer -c 1 -t raw"
vis=fuzz/corpus/sstv_vis
fax=fuzz/corpus/hffax
mkdir -p "$vis" "$fax"

# VIS header of Robot 36 (code 8: bits 0001000 LSB first, even parity 1), then 0.1 s of black.
tones="0.3:1900 0.01:1200 0.3:1900 0.03:1200 0.03:1300 0.03:1300 0.03:1300 0.03:1100 0.03:1300 \
0.03:1300 0.03:1300 0.03:1100 0.03:1200 0.1:1500"
chain=""
for t in $tones; do chain="$chain synth ${t%%:*} sine ${t##*:} vol 0.5 :"; done
sox -D -n $raw "$vis/robot36_header.raw" ${chain% :}
sox -n $raw "$vis/short_noise.raw" synth 0.05 whitenoise vol 0.3
printf '\x00\x80\xff\x7f\x01' > "$vis/odd_bytes.raw"

# Half a second of a 300 Hz square tone, then a grey line (1900 Hz).
sox -n $raw "$fax/start_signal.raw" synth 0.5 square 300 vol 0.5 : synth 0.5 sine 1900 vol 0.5
sox -n $raw "$fax/grey_line.raw" synth 0.6 sine 1900 vol 0.5
printf '\x00\x00' > "$fax/two_bytes.raw"
