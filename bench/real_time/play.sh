#!/usr/bin/env bash
# What real-time play costs: the game plays a level with the player
# walking right and left by turns (scripted input), so that the view moves
# and every row of the frame changes as it scrolls, once with SDL's dummy
# video driver and once on an X virtual frame buffer, and the share of one
# core it takes over a stretch of play is printed for the whole process and
# for its main thread, with the main thread's wake-ups a second (its
# voluntary context switches). Beside each, over the same stretch and on
# the same video driver, mw_tick_baseline keeps the game's pace alone: what
# waking 70 times a second costs on this machine, idle, moving one frame's
# bytes, and presenting a 640x480 frame whose every row changes at each
# tick. The same is measured with the game paused in the level (Pause
# pressed once play has settled) and held in the idle main menu. After each
# stretch the game's resident memory and threads are printed. On the dummy
# driver it then measures the start-up, from exec to the level's first
# frame, beside mw_tick_baseline's from exec to its first frame, with the
# sample data and again with twenty compressed music tracks (mw_music_tracks).
#   bench/real_time/play.sh [BUILD_DIR] [LEVEL] [SECONDS] [SCENES]
# BUILD_DIR is a release build (build-rel), LEVEL a level name (EBridgeA),
# SECONDS the measured stretch (20), SCENES some of "walking paused menu"
# (all three). Each run keeps its settings, log and lock in folders of its
# own, so a game the user runs is left alone. The X run needs Xvfb, and runs
# under openbox where it is installed; without Xvfb it is skipped with a
# message.
set -euo pipefail

build=${1:-build-rel}
level=${2:-EBridgeA}
seconds=${3:-20}
scenes=${4:-walking paused menu}
game="$build/game/mirthwick"
baseline="$build/bench/mw_tick_baseline"
tracks="$build/bench/mw_music_tracks"
settle=2      # seconds of play let pass before the measure: the level's first frames
deadline=60   # seconds a game may take to reach its level

for program in "$game" "$baseline" "$tracks"; do
    if [ ! -x "$program" ]; then
        echo "No $program: build it first (cmake --build $build)" >&2
        exit 1
    fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The player walks right for 4 seconds from the level's start, then left
# and right by turns of 3 seconds, which on the Bridge keeps him between the
# start and the first gap.
walk="$work/walk.txt"
{
    echo "after ***gameloop started***"
    echo "0 keydown Right"
    direction=Right
    for ((t = 4000; t <= (settle + seconds + 3) * 1000; t += 3000)); do
        echo "$t keyup $direction"
        [ "$direction" = Right ] && direction=Left || direction=Right
        echo "$t keydown $direction"
    done
} >"$walk"
# Pause pressed once play has settled, and held from then on.
pause="$work/pause.txt"
{
    echo "after ***gameloop started***"
    echo "$((settle * 500)) keydown Pause"
    echo "$((settle * 500 + 100)) keyup Pause"
} >"$pause"

# Clock ticks of a process or thread, user and system.
cpu_ticks() { awk '{print $14 + $15}' "$1/stat"; }
now() { date +%s.%N; }
percent() { echo "scale=2; ($2 - $1) * 100 / $(getconf CLK_TCK) / $3" | bc; }
# A thread's voluntary context switches: each sleep it wakes from.
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "$1/status"; }

# Waits until FILE holds TEXT, for at most $deadline seconds.
wait_for() {
    local file=$1 text=$2 waited=0
    until grep -qF "$text" "$file" 2>/dev/null; do
        if [ "$waited" -ge $((deadline * 10)) ] || ! kill -0 "$game_pid" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
}

# One run: the game in the scene and the environment given, measured.
measure() {
    local name=$1 scene=$2
    shift 2
    local home="$work/$name-$scene"
    mkdir -p "$home/data" "$home/config" "$home/run"
    chmod 700 "$home/run"
    local script=$walk reached="***gameloop started***" where=$level args=("$level")
    case "$scene" in
        paused) script=$pause ;;
        menu) script=/dev/null reached="GUI: showing" where="the main menu" args=() ;;
    esac
    env "$@" SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_RUNTIME_DIR="$home/run" MIRTHWICK_INPUT_SCRIPT="$script" "$game" -NOINTRO -windowed "${args[@]}" \
        >"$home/out" 2>&1 &
    game_pid=$!
    local log="$home/data/mirthwick/Mirthwick.log"
    if ! wait_for "$log" "$reached"; then
        echo "$name: the game did not reach $where; its last words:" >&2
        for said in "$home/out" "$log"; do
            [ -f "$said" ] && tail -n 5 "$said" >&2
        done
        return 1
    fi
    sleep "$settle"
    local proc="/proc/$game_pid"
    local all0 main0 woke0 t0 all1 main1 woke1 t1
    "$baseline" "$seconds" idle >"$home/idle" &
    local idle_pid=$!
    "$baseline" "$seconds" frame >"$home/frame" &
    local frame_pid=$!
    env "$@" "$baseline" "$seconds" present >"$home/present" 2>&1 &
    local present_pid=$!
    all0=$(cpu_ticks "$proc"); main0=$(cpu_ticks "$proc/task/$game_pid"); woke0=$(wakeups "$proc/task/$game_pid")
    t0=$(now)
    sleep "$seconds"
    all1=$(cpu_ticks "$proc"); main1=$(cpu_ticks "$proc/task/$game_pid"); woke1=$(wakeups "$proc/task/$game_pid")
    t1=$(now)
    if ! wait "$idle_pid" || ! wait "$frame_pid" || ! wait "$present_pid"; then
        echo "$name: the pace baseline failed; it said:" >&2
        cat "$home/present" >&2
        return 1
    fi
    local elapsed
    elapsed=$(echo "$t1 - $t0" | bc)
    printf '%-6s %s, %s: %s%% of a core (main thread %s%%, %s wake-ups a second) over %.1f s, load %s\n' "$name" \
        "$where" "$scene" "$(percent "$all0" "$all1" "$elapsed")" "$(percent "$main0" "$main1" "$elapsed")" \
        "$(echo "($woke1 - $woke0) / $elapsed" | bc)" "$elapsed" "$(cut -d' ' -f1 /proc/loadavg)"
    printf '%-6s beside it, the pace alone: idle %s, one frame moved %s, a moving frame presented %s\n' "" \
        "$(cat "$home/idle")" "$(cat "$home/frame")" "$(cat "$home/present")"
    printf '%-6s the game: %s MB resident, %s threads\n' "" \
        "$(awk '/^VmRSS:/ {printf "%.0f", $2 / 1024}' "$proc/status")" "$(awk '/^Threads:/ {print $2}' "$proc/status")"
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
}

for scene in $scenes; do
    measure dummy "$scene" SDL_VIDEODRIVER=dummy DISPLAY=
done

# Start-up: from the moment the game is started to its first frame of the
# level (a shot asked for as the loop starts is written at the first
# present), beside the bare presenter's from its start to its first frame.
# Seven rounds of each, taken in turn, and the median of their ratios.
startup() {
    local name=$1
    shift
    local home="$work/start-$name"
    local shot="$home/first.bmp"
    local script="$home/script.txt"
    mkdir -p "$home"
    printf 'after ***gameloop started***\n0 shot %s\n' "$shot" >"$script"
    local round game_s bare_s t0 t1 ratios=()
    for round in 1 2 3 4 5 6 7; do
        rm -rf "$home/data" "$home/config" "$home/run"
        mkdir -p "$home/data" "$home/config" "$home/run"
        chmod 700 "$home/run"
        rm -f "$shot"
        t0=$(now)
        env "$@" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= XDG_DATA_HOME="$home/data" \
            XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" MIRTHWICK_INPUT_SCRIPT="$script" \
            "$game" -NOINTRO -windowed "$level" >"$home/out" 2>&1 &
        game_pid=$!
        local waited=0
        until [ -s "$shot" ]; do
            if [ "$waited" -ge $((deadline * 100)) ] || ! kill -0 "$game_pid" 2>/dev/null; then
                echo "start-up $name: no first frame of $level" >&2
                return 1
            fi
            sleep 0.01
            waited=$((waited + 1))
        done
        t1=$(stat -c %.9Y "$shot")
        kill "$game_pid"
        wait "$game_pid" 2>/dev/null || true
        game_pid=""
        game_s=$(echo "$t1 - $t0" | bc)
        t0=$(now)
        t1=$(env SDL_VIDEODRIVER=dummy DISPLAY= "$baseline" 1 first)
        bare_s=$(echo "$t1 - $t0" | bc)
        ratios+=("$(echo "$game_s / $bare_s" | bc -l)")
        printf 'start-up %s, round %d: %.3f s to the first frame of %s beside %.3f s for the bare presenter' \
            "$name" "$round" "$game_s" "$level" "$bare_s"
        printf ': %.1f times\n' "${ratios[-1]}"
    done
    printf 'start-up %s: median %.1f times the bare presenter, load %s\n' "$name" \
        "$(printf '%s\n' "${ratios[@]}" | sort -g | sed -n 4p)" "$(cut -d' ' -f1 /proc/loadavg)"
}

startup sample
# The same program folder with twenty compressed tracks in its music folder.
compressed="$work/compressed"
mkdir -p "$compressed/music"
for file in "$(dirname "$game")"/*; do
    [ "$(basename "$file")" = music ] || ln -s "$(realpath "$file")" "$compressed/"
done
"$tracks" "$compressed/music" 20 60
startup compressed MIRTHWICK_HOME="$compressed"

if ! command -v Xvfb >/dev/null; then
    echo "x: no Xvfb here, the run on X is skipped"
    exit 0
fi
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -noreset -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq $((deadline * 10))); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
if [ ! -e "/tmp/.X11-unix/X$display" ]; then
    echo "x: Xvfb did not start" >&2
    exit 1
fi
if command -v openbox >/dev/null; then
    DISPLAY=":$display" openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # The manager is up once it names itself on the root window.
    for _ in $(seq $((deadline * 10))); do
        DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
else
    echo "x: no openbox here, the window is shown without a window manager"
fi
for scene in $scenes; do
    measure x "$scene" SDL_VIDEODRIVER=x11 DISPLAY=":$display"
done
