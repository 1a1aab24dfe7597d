#!/usr/bin/env bash
# Rebuilds the page's sounds and the explosion animation from nothing but Debian tools:
#   ffmpeg (aevalsrc) draws the raw waves, sox filters, mixes and levels them, lame encodes
#   MPEG-1 Layer III at 48 kHz stereo, and ImageMagick paints the explosion frame by frame.
# Every random source is seeded and no tool writes a date, so two runs give identical files.
# The explosion is painted pixel by pixel and takes a minute or two; the sounds, seconds.
#
# usage: ui/assets/make-media.sh [output-folder]     (default: the folder of this script)
set -euo pipefail

out=$(cd "${1:-$(dirname "$0")}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

RATE=48000

for tool in ffmpeg sox lame convert; do
  command -v "$tool" >/dev/null || { echo "make-media: $tool is missing" >&2; exit 1; }
done

# wave NAME SECONDS 'LEFT' ['RIGHT']: one expression per channel, t in seconds; ffmpeg's
# random(n) starts from a fixed state, so noise is the same on every run. The sums of the
# stings reach far above 1, so the wave is stored at an eighth (in float, losing nothing)
# and every sound is levelled at the end of its chain.
wave() {
  local name=$1 seconds=$2 left=$3 right=${4:-$3}
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi \
    -i "aevalsrc=exprs='$left|$right':s=$RATE:d=$seconds" \
    -af volume=0.125 -bitexact -c:a pcm_f32le "$work/$name.wav"
}

# finish NAME SECONDS SOX-EFFECTS...: the sound's own effects (each ends by levelling
# itself), then cut to the exact number of samples, 16-bit stereo, and MP3. LAME writes the
# encoder delay and padding into its tag, so decoders give back exactly this length.
# -R keeps sox's dither repeatable.
finish() {
  local name=$1 seconds=$2 samples
  shift 2
  samples=$(printf '%.0f' "$(echo "$seconds * $RATE" | bc)")
  sox -R "$work/$name.wav" -b 16 -r $RATE -c 2 "$work/$name.final.wav" "$@" trim 0 "${samples}s"
  lame --quiet --nohist -q 2 -b 160 -m j "$work/$name.final.wav" "$out/$name.mp3"
}

# partials PHASE A1 A2 ...: a harmonic tone as a sum of sines, partial k at amplitude Ak
# (falling amplitudes give a band-limited, saw-like brass or trombone colour).
partials() {
  local phase=$1 k=1 sum=""
  shift
  for a in "$@"; do
    sum+="${sum:++}$a*sin($k*($phase))"
    k=$((k + 1))
  done
  echo "($sum)"
}

# note START LENGTH FREQ LEVEL ATTACK DECAY [PARTIALS...]: the term of one note, silent
# outside [START, START + LENGTH], with a short linear release so nothing clicks.
note() {
  local start=$1 len=$2 freq=$3 level=$4 attack=$5 decay=$6
  shift 6
  local u="(t-$start)"
  local env="min(1,$u/$attack)*exp(-$u*$decay)*min(1,($start+$len-t)/0.03)"
  echo "between(t,$start,$start+$len)*$level*$env*$(partials "2*PI*$freq*$u" "$@")"
}

# --- tick.mp3: one clock tick, 0.29 s --------------------------------------------------
# A noise snap for the attack, then the ring of a small metal body.
wave tick 0.29 \
  "0.9*(random(0)*2-1)*exp(-t*900) + 0.6*exp(-t*70)*sin(2*PI*1250*t) + 0.3*exp(-t*120)*sin(2*PI*2750*t) + 0.25*exp(-t*45)*sin(2*PI*520*t)"
finish tick 0.29 highpass 180 gain -n -3

# --- alarm.mp3: a hi-lo alarm, a seamless loop of 2.02 s -------------------------------
# Four quarters of 0.505 s, high and low by turns, each holding whole cycles of its tone
# (400 and 300 cycles, about 792 and 594 Hz), under a tremolo of 32 whole cycles: the last
# sample leads straight back into the first, so the loop has no seam. A 4 ms dip at every
# change of tone (and so at the seam as well) keeps the switch from clicking. No reverb or
# fade, which would leave a seam.
alarmPhase="2*PI*if(lt(mod(t,1.01),0.505),400,300)/0.505*mod(t,0.505)"
alarmDip="min(1,min(mod(t,0.505),0.505-mod(t,0.505))/0.004)"
wave alarm 2.02 \
  "$alarmDip*(0.78+0.22*cos(2*PI*32/2.02*t))*$(partials "$alarmPhase" 1 0 0.33 0 0.2 0 0.14)"
# Held as a loop under the writing, so it sits lower than the one-shot sounds.
finish alarm 2.02 lowpass 5000 gain -n -6

# --- boom.mp3: an explosion, 2.81 s -----------------------------------------------------
# Three layers: a sharp crack, a low rumble of noise that dies away, and a falling thump.
wave boom-crack 2.81 \
  "(random(0)*2-1)*exp(-t*35)" \
  "(random(1)*2-1)*exp(-t*35)"
wave boom-rumble 2.81 \
  "(random(2)*2-1)*(1-exp(-t*250))*exp(-t*2.1)" \
  "(random(3)*2-1)*(1-exp(-t*250))*exp(-t*2.1)"
wave boom-thump 2.81 \
  "sin(2*PI*(32*t+60*(1-exp(-6*t))/6))*(1-exp(-t*400))*exp(-t*2.6)"
sox -R "$work/boom-crack.wav" "$work/boom-crack.f.wav" lowpass 4500 highpass 300
sox -R "$work/boom-rumble.wav" "$work/boom-rumble.f.wav" lowpass 400 lowpass 250 bass +8 120 gain -n -1
sox -R "$work/boom-thump.wav" "$work/boom-thump.f.wav" lowpass 200
sox -R -m -v 0.5 "$work/boom-crack.f.wav" -v 1.0 "$work/boom-rumble.f.wav" -v 0.9 "$work/boom-thump.f.wav" "$work/boom.wav"
finish boom 2.81 gain -n -2 overdrive 6 reverb 45 60 80 100 0 -4 fade t 0 2.81 0.6 gain -n -1.5

# --- victory.mp3: a bright sting, 6.0 s -----------------------------------------------
# A brass pick-up in C major climbing to a held chord, with bell sparkles on top; the two
# channels are tuned a few cents apart so the chord shimmers.
brass="1 0.55 0.4 0.28 0.2 0.14"
bell="1 0 0 0.15"
victoryVoice() { # DETUNE
  local d=$1
  local terms=(
    "$(note 0.00 0.11 "392.00*$d" 0.5 0.01 3 $brass)"
    "$(note 0.12 0.11 "392.00*$d" 0.5 0.01 3 $brass)"
    "$(note 0.24 0.11 "392.00*$d" 0.5 0.01 3 $brass)"
    "$(note 0.36 0.32 "523.25*$d" 0.6 0.015 1.5 $brass)"
    "$(note 0.70 0.21 "659.25*$d" 0.55 0.015 2 $brass)"
    "$(note 0.92 0.22 "783.99*$d" 0.55 0.015 2 $brass)"
    "$(note 1.15 4.60 "523.25*$d" 0.42 0.03 0.55 $brass)"
    "$(note 1.15 4.60 "659.25*$d" 0.36 0.03 0.55 $brass)"
    "$(note 1.15 4.60 "783.99*$d" 0.34 0.03 0.55 $brass)"
    "$(note 1.15 4.60 "1046.50*$d" 0.30 0.03 0.6 $brass)"
    "$(note 1.15 1.60 "2093.00*$d" 0.22 0.002 2.2 $bell)"
    "$(note 1.32 1.60 "2637.02*$d" 0.20 0.002 2.2 $bell)"
    "$(note 1.49 1.80 "3135.96*$d" 0.18 0.002 2.0 $bell)"
    "$(note 1.66 2.20 "4186.01*$d" 0.14 0.002 1.8 $bell)"
  )
  local IFS=+
  echo "${terms[*]}"
}
wave victory 6.0 "$(victoryVoice 0.9985)" "$(victoryVoice 1.0015)"
# The pick-up's peaks would otherwise leave the held chord quiet; a gentle compressor
# brings the sting close to the loudness of the defeat sting.
finish victory 6.0 lowpass 7000 reverb 40 50 70 100 10 -3 compand 0.02,0.3 6:-60,-40,-15 -5 -90 0.05 \
  fade t 0 6.0 1.2 gain -n -1.5

# --- defeat.mp3: a falling sting, 4.27 s ----------------------------------------------
# The sad trombone: three short notes stepping down by semitones, then a long low note
# that wobbles and sags by about a fourth as it dies.
trombone="1 0.7 0.5 0.35 0.25 0.16 0.1"
wah() { # START FREQ
  note "$1" 0.48 "$2" 0.6 0.05 1.6 $trombone
}
# Last note: a vibrato (5.5 Hz) that deepens over time, and the pitch falling with the
# square of the time (the phase has the cube).
lastStart=1.68
lastU="(t-$lastStart)"
lastPhase="2*PI*329.63*($lastU - 0.012*$lastU*$lastU*$lastU + 0.012*$lastU*(1-cos(2*PI*5.5*$lastU))/(2*PI*5.5))"
lastEnv="between(t,$lastStart,4.27)*0.65*min(1,$lastU/0.06)*exp(-$lastU*0.45)"
defeatVoice="$(wah 0.00 392.00)+$(wah 0.56 369.99)+$(wah 1.12 349.23)+$lastEnv*$(partials "$lastPhase" $trombone)"
wave defeat 4.27 "$defeatVoice"
finish defeat 4.27 lowpass 2600 reverb 35 60 60 100 0 -5 fade t 0 4.27 1.0 gain -n -1.5

# --- explosion.gif: 328x328, 22 frames, 21 x 80 ms and a last of 480 ms, looping ---------
# A fireball that bursts from a white-hot core, grows with a ragged edge, cools through
# orange and red into grey smoke and fades to black. Black is the background because the
# page lays the picture over the text with screen blending, which makes black vanish.
SIZE=328
FRAMES=22
# Turbulence: seeded noise, blurred at two scales and mixed, stretched to the full range.
convert -seed 1337 -size ${SIZE}x${SIZE} xc:gray50 +noise Random -colorspace Gray -blur 0x10 -auto-level "$work/coarse.png"
convert -seed 4242 -size ${SIZE}x${SIZE} xc:gray50 +noise Random -colorspace Gray -blur 0x3 -auto-level "$work/fine.png"
convert "$work/coarse.png" "$work/fine.png" -compose blend -define compose:args=70,30 -composite -auto-level "$work/noise.png"
# Fire colours from cold to hot: black, deep red, orange, yellow, near white.
convert xc:black xc:'#4a0800' xc:'#b82a00' xc:'#f06a00' xc:'#ffb43a' xc:'#fff0c0' xc:white \
  +append -filter triangle -resize 256x1\! "$work/fire.png"

# Distance from the centre, in half-widths, stored at two thirds so the corners fit.
convert -size ${SIZE}x${SIZE} xc:black -colorspace Gray -fx "hypot(i-w/2,j-h/2)/(w/2)/1.5" "$work/distance.png"

frame() { # INDEX
  local i=$1 t radius heat hollow saturation brightness fx
  # t runs 0..1; the last frame is the dying smoke, held longer.
  t=$(echo "scale=6; $i / ($FRAMES - 1)" | bc)
  # radius eases out (fast burst, slow spread); heat falls; the centre hollows into a ring.
  radius=$(echo "scale=6; 0.10 + 0.82 * (1 - (1 - $t)^3)" | bc)
  heat=$(echo "scale=6; 1.15 - 0.95 * $t" | bc)
  hollow=$(echo "scale=6; 0.75 * $t * $t" | bc)
  saturation=$(echo "scale=3; 100 - 80 * $t * $t" | bc)
  brightness=$(echo "scale=3; 100 - 45 * $t * $t * $t" | bc)
  # The turbulence grows with the ball (and turns a little), so the ragged edge drifts
  # outward instead of the ball sliding under a fixed pattern.
  convert "$work/noise.png" -virtual-pixel mirror \
    -distort SRT "$(echo "scale=6; $radius / 0.6" | bc) $(echo "scale=3; 25 * $t" | bc)" "$work/drift-$i.png"
  # d (distance in radii, pushed out and in by the noise) = u*1.5/radius + (v-0.5);
  # brightness = (1 - d)*1.8 plus fine grain, dimmed in the hollow centre, times the heat.
  # Spelled out without variables: this ImageMagick parses the expression at every pixel.
  local d="(u*1.5/$radius+(v-0.5)*1.0)"
  fx="min(max(((1-$d)*1.8+(u[2]-0.5)*0.5)*(1-$hollow*exp(-$d*$d*3))*$heat,0),1)"
  convert "$work/distance.png" "$work/drift-$i.png" "$work/fine.png" -fx "$fx" \
    "$work/fire.png" -clut -modulate "$brightness,$saturation,100" \
    -depth 8 "$work/frame-$(printf %02d "$i").png"
}

# The frames are independent: paint them side by side, then stop at the first failure.
pids=()
for ((i = 0; i < FRAMES; i++)); do
  frame "$i" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

frames=("$work"/frame-*.png)
last=$((FRAMES - 1))
convert -loop 0 -dispose none -delay 8 "${frames[@]:0:$last}" -delay 48 "${frames[$last]}" \
  -dither FloydSteinberg -colors 255 +set comment "$out/explosion.gif"
