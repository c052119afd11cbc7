#!/usr/bin/env bash
# Figures of the running development build, headless: launch time to the window and to the filled
# history list, resident memory at rest, while both channels listen, and after a conversation has
# stopped, the share of a core used in standby, the time from the start command to both recognisers
# decoding (the median of several starts of one launch) and to both captures running, and the delay
# from the end of each spoken sentence to its final line (max and mean), beside the recogniser's own
# delay on the same audio and what the application adds to it. Each figure is taken with an empty
# history and with a long one (1,000 conversations of 200 lines), after a first launch of the build
# that makes what it keeps between launches. Beside the application, two bare recognisers
# (pocketsphinx_continuous -inmic yes, Debian's pocketsphinx with its default settings) listen to
# the same microphone and computer audio while the speech plays, as a user would compare: the
# application's CPU during speech over theirs together, its main thread's share of a core then
# (each thread's share goes to standard error), and each channel's word errors (from the saved
# conversation) beside its peer's.
#
#   bash bench/app_figures.sh [BUILD_DIR...]     (default: build)
#
# With VORNALIS_BENCH_ECHO_DB set (for example -10), the microphone also hears what the computer
# plays, that many dB down and 60 ms late, as from speakers beside the speaker; far_words then
# counts the computer's words (of four letters or more, never said into the microphone) among the
# microphone's lines, the application's and its peer's.
#
# With VORNALIS_BENCH_KEEP set to a folder, each conversation's log, its saved lines and the peers'
# lines are kept there, in a folder named after the build, the history and the time.
#
# With several build folders (relative to the source folder; for example a copy of an older
# build's Sources/ under build/before) they are measured in turn in the same run, each with its
# own libraries. Needs Xvfb, xdotool, dbus-daemon, pulseaudio, flite, sox and pocketsphinx
# (scripts/setup).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
builds=("$@")
((${#builds[@]})) || builds=(build)
conversations=${VORNALIS_BENCH_CONVERSATIONS:-1000}
starts=${VORNALIS_BENCH_STARTS:-7}
standby_seconds=${VORNALIS_BENCH_STANDBY_SECONDS:-20}
echo_db=${VORNALIS_BENCH_ECHO_DB:-}
keep=${VORNALIS_BENCH_KEEP:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/vornalis-figures.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  bash scripts/pulse-test-server stop "$work/pulse" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

bus=$(dbus-daemon --session --print-address=1 --print-pid=1 --fork --nopidfile)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
pids+=("$(sed -n 2p <<<"$bus")")
eval "$(bash scripts/pulse-test-server start "$work/pulse" $$ | sed 's/^/export /')"
if [[ -n "$echo_db" ]]; then
  module=$(pactl load-module module-loopback source=vornalis_out.monitor sink=vornalis_mic_in latency_msec=60 \
    source_dont_move=true sink_dont_move=true)
  pactl set-sink-input-volume "$(pactl list sink-inputs |
    awk -v m="$module" '/^Sink Input #/ { i = substr($3, 2) } /Owner Module:/ && $3 == m { print i }')" "${echo_db}dB"
fi
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb VORNALIS_LOG_STDERR=1
export VORNALIS_SOURCE_DIR="$PWD"

# Speech for each channel: different voices and sentences, about 15 s each.
# Where each sentence ends in the file, in seconds, goes to out.ends (one a line), the words
# spoken to out.txt.
speak() { # out voice sentences...
  local out=$1 voice=$2 parts=() i=0 at=1.0
  shift 2
  echo "$*" >"$out.txt"
  sox -D -n -r 48000 -c 1 -b 16 "$work/pause.wav" trim 0 1.0
  : >"$out.ends"
  for sentence in "$@"; do
    flite -voice "$voice" -t "$sentence" -o "$work/part$i.wav"
    # flite pads each sentence with silence: the speech ends where the level last rises.
    sox -D "$work/part$i.wav" -r 48000 -c 1 -b 16 "$work/line$i.wav" reverse silence 1 0.01 0.5% reverse
    at=$(awk -v a="$at" -v d="$(soxi -D "$work/line$i.wav")" 'BEGIN { printf "%.4f", a + d }')
    echo "$at" >>"$out.ends"
    at=$(awk -v a="$at" 'BEGIN { printf "%.4f", a + 1.0 }')
    parts+=("$work/line$i.wav" "$work/pause.wav")
    i=$((i + 1))
  done
  sox -D "$work/pause.wav" "${parts[@]}" "$out"
}
sox -D -n -r 48000 -c 1 -b 16 "$work/silence.wav" trim 0 3.0
speak "$work/mic.wav" slt "Good morning everyone, thank you for joining the meeting today." \
  "Let's review the budget for the next quarter." "Please send me your reports by Friday afternoon."
speak "$work/system.wav" rms "The marketing team needs two more weeks to finish the new website." \
  "I think we should move the product launch to the first week of June." "Thank you all for joining the call today."

# A long history in the development build's data folder, in the saved files' own format.
make_history() { # data_home count
  python3 - "$1/Vornalis-Dev/sessions" "$2" <<'PY'
import json, os, sys, uuid, datetime
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, mode=0o700, exist_ok=True)
start = datetime.datetime(2026, 1, 1, 9, 0, tzinfo=datetime.timezone.utc)
for n in range(count):
    rid = str(uuid.uuid4()).upper()
    lines = [{
        "id": str(uuid.uuid4()).upper(),
        "english": f"This is line {i} of a fairly ordinary meeting about the budget.",
        "chinese": f"这是一次关于预算的普通会议的第 {i} 句。",
        "time": i * 4.0, "end": i * 4.0 + 3.2,
        "origin": "我" if i % 2 else "电脑",
    } for i in range(200)]
    record = {"id": rid, "title": f"会话 {n}",
              "date": (start + datetime.timedelta(hours=n)).strftime("%Y-%m-%dT%H:%M:%SZ"),
              "duration": 800.0, "sourceLabel": "同时听", "segments": lines,
              "audioFiles": {"我": f"{rid}-我.m4a"}, "inProgress": False}
    path = os.path.join(folder, rid + ".json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(record, f, ensure_ascii=False, indent=4)
    os.chmod(path, 0o600)
PY
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_mb() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Each thread of process $1 as "tid ticks name" a line (the name may hold spaces).
thread_ticks() { # pid
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(awk '{ print $14 + $15 }' "$task/stat" 2>/dev/null || echo 0)" \
      "$(cat "$task/comm" 2>/dev/null)"
  done
}
# The share of a core each thread (by name; several of one name summed) used between two
# thread_ticks listings $1 and $2 taken $3 ms apart, the main thread ($4) as "main", busiest first.
thread_shares() { # before after ms pid
  python3 - "$@" "$(getconf CLK_TCK)" <<'PY'
import sys
before_path, after_path, ms, pid, hz = sys.argv[1:]
def read(path):
    rows = {}
    for line in open(path):
        tid, ticks, name = (line.rstrip("\n").split(" ", 2) + [""])[:3]
        rows[tid] = (int(ticks), "main" if tid == pid else name)
    return rows
before, after, shares = read(before_path), read(after_path), {}
for tid, (ticks, name) in sorted(after.items(), key=lambda kv: int(kv[0])):
    shares.setdefault(name, []).append(ticks - before.get(tid, (0, name))[0])
seconds = float(ms) / 1000
share = lambda t: f"{100 * t / float(hz) / seconds:.1f}"
# Threads of one name: their sum, then each in the order they were made (the decoders: the
# microphone's first).
print(" ".join(f"{name.replace(' ', '_')}={share(sum(t))}%" + (f"({'+'.join(share(x) for x in t)})" if len(t) > 1 else "")
               for name, t in sorted(shares.items(), key=lambda kv: -sum(kv[1])) if sum(t) > 0))
PY
}
log_count() { grep -c -- "$1" "$2" || true; }
# Milliseconds since midnight of the log's [HH:mm:ss.zzz] stamp on the $3-th line matching $1.
log_ms() { # pattern log [nth]
  grep -- "$1" "$2" | sed -n "${3:-1}p" | sed -E 's/^\[([0-9]+):([0-9]+):([0-9]+)\.([0-9]+)\].*/\1 \2 \3 \4/' |
    awk '{ printf "%d", (($1 * 60 + $2) * 60 + $3) * 1000 + $4 }'
}
clock_ms() { date +'%H %M %S %N' | awk '{ printf "%d", (($1 * 60 + $2) * 60 + $3) * 1000 + $4 / 1000000 }'; }
# End of each sentence to the first final line of its channel after it: "max mean" in ms. Each
# sentence's delay goes to log.sentences ("file sentence_number ms" a line).
final_delays() { # log mic_started_ms system_started_ms
  python3 - "$1" "$2" "$3" "$work" <<'PY'
import re, sys
log, work = sys.argv[1], sys.argv[4]
each = open(log + ".sentences", "w")
played = {"mic.wav": float(sys.argv[2]), "system.wav": float(sys.argv[3])}
stamp = re.compile(r"^\[(\d+):(\d+):(\d+)\.(\d+)\] 定稿 (\S+)")
finals = {}
for line in open(log, encoding="utf-8", errors="replace"):
    m = stamp.match(line)
    if m:
        h, mi, s, ms, channel = m.groups()
        finals.setdefault(channel, []).append(((int(h) * 60 + int(mi)) * 60 + int(s)) * 1000 + int(ms))
delays = []
for channel, wav in (("我", "mic.wav"), ("电脑", "system.wav")):
    for number, end in enumerate(open(f"{work}/{wav}.ends"), 1):
        at = played[wav] + float(end) * 1000
        later = [f for f in finals.get(channel, []) if f > at]
        if later:
            delays.append(min(later) - at)
            print(wav, number, f"{delays[-1]:.1f}", file=each)
print(f"{max(delays):.0f} {sum(delays) / len(delays):.0f}" if delays else "- -")
PY
}

# Stamps each playback stream the sound server opens ("ms_since_midnight index" a line) into $1
# until $2 have opened: when a player really starts, which is later than when it was launched.
watch_streams() { # out count
  timeout 60 python3 - "$1" "$2" <<'PY' &
import datetime, subprocess, sys
out, count = open(sys.argv[1], "w"), int(sys.argv[2])
events = subprocess.Popen(["pactl", "subscribe"], stdout=subprocess.PIPE, text=True)
for line in events.stdout:
    if "'new' on sink-input" in line:
        now = datetime.datetime.now()
        at = ((now.hour * 60 + now.minute) * 60 + now.second) * 1000 + now.microsecond / 1000
        print(f"{at:.1f} {line.split('#')[1].strip()}", file=out, flush=True)
        count -= 1
        if count == 0:
            break
events.kill()
PY
}

# When the stream playing into device $3 started, from watch_streams' stamps ($1) and the
# streams and devices listed while they played ($2).
stream_start() { # stamps listing device
  python3 - "$@" <<'PY'
import sys
stamps, listing, device = sys.argv[1:]
sinks, inputs = {}, {}
for line in open(listing):
    kind, index, where = line.split()[:3]
    (sinks if kind == "sink" else inputs)[index] = where
sink = next(index for index, name in sinks.items() if name == device)
print(next(at for at, index in (line.split() for line in open(stamps)) if inputs.get(index) == sink))
PY
}

# The recogniser's own delay from each sentence's end to its final result on the same audio,
# decoded as capture delivers it (bench_end_of_speech), and what the application adds to it, sentence
# by sentence (final_delays' log.sentences): "max mean added_max added_mean pipeline_max
# pipeline_mean" in ms. While both channels listen, the microphone goes through the echo canceller
# beside what the computer plays, which changes what the recogniser hears: "pipeline" compares the
# microphone's sentences with the recogniser on the echo canceller's output instead, so it leaves
# out what cancelling the echo costs.
decoder_delays() { # build sentences
  [[ -x "$1/bench/bench_end_of_speech" ]] || { echo "- - - - - -"; return; }
  local bench=(env LD_LIBRARY_PATH="$PWD/$1/Sources${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    "$1/bench/bench_end_of_speech" --benchmark_format=json)
  "${bench[@]}" "$work/mic.wav" "$work/system.wav" >"$work/own.json" 2>/dev/null
  "${bench[@]}" --echo-reference="$work/system.wav" "$work/mic.wav" >"$work/own-echo.json" 2>/dev/null || true
  python3 -c '
import json, sys
def rows(path):
    try:
        return {row["name"].split("/")[1]: row for row in json.load(open(path))["benchmarks"]
                if not row.get("error_occurred")}
    except (OSError, ValueError):
        return {}  # a build whose benchmark has no echo reference
plain, echo = rows(sys.argv[2]), rows(sys.argv[3])
added, pipeline = [], [] if "mic.wav" in echo else None
for line in open(sys.argv[1]):
    wav, number, app = line.split()
    key = f"sentence_{number}_ms"
    own = plain[wav].get(key)
    if own is not None:
        added.append(float(app) - own)
    cleaned = (echo if wav == "mic.wav" else plain)[wav].get(key) if pipeline is not None else None
    if cleaned is not None:
        pipeline.append(float(app) - cleaned)
figures = [plain["all"]["max_ms"], plain["all"]["mean_ms"]]
for each in (added, pipeline):
    figures += [max(each), sum(each) / len(each)] if each else [float("nan")] * 2
print(" ".join("-" if figure != figure else f"{figure:.0f}" for figure in figures))' "$2" "$work/own.json" "$work/own-echo.json"
}

# Word errors in % of the words in $1 (a reference text file) that the text file $2 makes.
word_errors() { # reference hypothesis
  python3 - "$1" "$2" <<'PY'
import re, sys
words = lambda path: re.findall(r"[a-z0-9']+", open(path, encoding="utf-8").read().lower())
ref, hyp = words(sys.argv[1]), words(sys.argv[2])
row = list(range(len(hyp) + 1))
for i, word in enumerate(ref, 1):
    next_row = [i] + [0] * len(hyp)
    for j, other in enumerate(hyp, 1):
        next_row[j] = min(row[j] + 1, next_row[j - 1] + 1, row[j - 1] + (word != other))
    row = next_row
print(f"{100 * row[-1] / len(ref):.1f}")
PY
}

# The words of the text file $2 that only the text file $1 (what the computer played) has, of four
# letters or more (shorter ones the recogniser also makes of other words): how many.
far_words() { # played heard
  python3 - "$1" "$2" "$work/mic.wav.txt" <<'PY'
import re, sys
words = lambda path: re.findall(r"[a-z0-9']+", open(path, encoding="utf-8").read().lower())
played, heard, spoken = (words(path) for path in sys.argv[1:])
print(sum(1 for word in heard if len(word) >= 4 and word in played and word not in spoken))
PY
}

# The English of the newest saved conversation's lines of channel $3 ("我" or "电脑") into $2.
saved_lines() { # data_home out channel
  python3 - "$1/Vornalis-Dev/sessions" "$2" "$3" <<'PY'
import glob, json, os, sys
folder, out, channel = sys.argv[1:]
newest = max(glob.glob(os.path.join(folder, "*.json")), key=os.path.getmtime)
record = json.load(open(newest, encoding="utf-8"))
lines = [s["english"] for s in record.get("segments", []) if s.get("origin") == channel]
open(out, "w", encoding="utf-8").write("\n".join(lines) + "\n")
PY
}

# A bare recogniser on a source of the sound server; its lines go to $2, its log to $2.log; its
# process is the last of pids.
peer() { # source out
  stdbuf -oL pocketsphinx_continuous -inmic yes -adcdev "$1" >"$2" 2>"$2.log" &
  pids+=("$!")
}

# Waits until the log has at least $3 (default 1) lines matching $1; at most $4 seconds.
wait_log() { # pattern log [count] [seconds]
  local limit=$((${4:-60} * 100))
  for _ in $(seq "$limit"); do
    (($(log_count "$1" "$2") >= ${3:-1})) && return 0
    sleep 0.01
  done
  echo "app_figures: no log line \"$1\" in time" >&2
  return 1
}

post() { # pid name key value...
  local pid=$1 name=$2 entries="'target': <'$1'>"
  shift 2
  while (($# >= 2)); do entries+=", '$1': <'$2'>"; shift 2; done
  gdbus emit --session --object-path /org/vornalis/Automation \
    --signal org.vornalis.Automation.Notify "'vornalis.dev.$name'" "{$entries}" >/dev/null
}

# The folder of files a build keeps between launches (its trimmed recogniser dictionary): a
# user's launches after the first find them made.
cache_of() { # build
  echo "$work/cache-${1//\//-}"
}

# Starts a build with its own folders under `home` (made here) and its log in `log`; its process
# is the last of pids.
launch() { # build home log
  local build=$1 home=$2
  mkdir -p "$home/home" "$home/data" "$home/config" "$home/runtime" "$(cache_of "$build")"
  chmod 0700 "$home/runtime"
  HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$(cache_of "$build")" \
    XDG_RUNTIME_DIR="$home/runtime" LD_LIBRARY_PATH="$PWD/$build/Sources${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$build/Sources/vornalis-dev" 2>"$3" &
  pids+=("$!")
}

# The first launch of a build makes its cache; it is not measured.
warm_up() { # build
  local build=$1 pid
  launch "$build" "$work/home-warm-$RANDOM" /dev/null
  pid=${pids[-1]}
  until xdotool search --onlyvisible --name '闻澜' >/dev/null 2>&1; do sleep 0.05; done
  sleep 5
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

# One launch and conversation of one build with one history; prints a table row.
measure() { # build label count
  local build=$1 label=$2 count=$3 home="$work/home-$RANDOM"
  ((count == 0)) || make_history "$home/data" "$count"
  local log="$home/log.txt"
  local begin window listed pid
  begin=$(now_ms)
  launch "$build" "$home" "$log"
  pid=${pids[-1]}
  until xdotool search --onlyvisible --name '闻澜' >/dev/null 2>&1; do sleep 0.005; done
  window=$(($(now_ms) - begin))
  wait_log "历史加载: $count 个会话" "$log" 1 120
  listed=$(($(now_ms) - begin))
  sleep 2
  local rest
  rest=$(rss_mb "$pid")

  post "$pid" start source both
  wait_log '系统声音采集启动' "$log"
  wait_log 'SpeechAnalyzer 已启动' "$log" 2
  # From the start command to both recognisers decoding, and to both captures running.
  local begun ready capturing
  begun=$(log_ms '开始会话' "$log")
  ready=$(($(log_ms 'SpeechAnalyzer 已启动' "$log" 2) - begun))
  capturing=$(($(log_ms '系统声音采集启动' "$log") - begun))
  wait_log '低功耗待命' "$log" 1 30
  sleep 2
  local t0 t1 c0 c1 cpu listening
  t0=$(now_ms); c0=$(cpu_ticks "$pid")
  sleep "$standby_seconds"
  t1=$(now_ms); c1=$(cpu_ticks "$pid")
  cpu=$(awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", 100 * c / hz / (t / 1000) }')

  # Speech on both channels wakes the conversation; the figure is taken while it listens.
  # Each sentence's end counts from when its player's stream opened: a player takes a while to start.
  # Players keep 100 ms queued: with less, one that waits for the processor runs dry, and the rest
  # of its sentences sound later than the figures count.
  local peers=() peer_mic="$home/peer-mic.txt" peer_system="$home/peer-system.txt"
  peer vornalis_mic "$peer_mic"
  peers+=("${pids[-1]}")
  peer vornalis_out.monitor "$peer_system"
  peers+=("${pids[-1]}")
  wait_log 'Ready' "$peer_mic.log" 1 60
  wait_log 'Ready' "$peer_system.log" 1 60
  local launched streams="$work/streams-$RANDOM"
  watch_streams "$streams" 2
  local watcher=$!
  sleep 0.5
  launched=$(clock_ms)
  local speech_t0 app_c0 peers_c0
  speech_t0=$(now_ms)
  app_c0=$(cpu_ticks "$pid")
  peers_c0=$(($(cpu_ticks "${peers[0]}") + $(cpu_ticks "${peers[1]}")))
  local peer_mic_c0
  peer_mic_c0=$(cpu_ticks "${peers[0]}")
  thread_ticks "$pid" >"$home/threads-before"
  paplay --latency-msec=100 --device=vornalis_mic_in "$work/mic.wav" &
  local player=$!
  paplay --latency-msec=100 --device=vornalis_out "$work/system.wav" &
  local other=$!
  sleep 1
  { pactl list short sinks | sed 's/^/sink /'; pactl list short sink-inputs | sed 's/^/input /'; } >"$streams.list"
  wait "$player" "$other"
  wait "$watcher" || true
  listening=$(rss_mb "$pid")
  # A sink with nothing playing stops, and with it its monitor: silence played for 3 s lets every
  # listener hear the last sentence end.
  paplay --device=vornalis_mic_in "$work/silence.wav" &
  local quiet=$!
  paplay --device=vornalis_out "$work/silence.wav"
  wait "$quiet"
  # CPU while the speech played and its last lines came, the application's and the peers' own.
  local speech_t1 app_c1 peers_c1 ratio app_speech peers_speech
  speech_t1=$(now_ms)
  app_c1=$(cpu_ticks "$pid")
  peers_c1=$(($(cpu_ticks "${peers[0]}") + $(cpu_ticks "${peers[1]}")))
  local peer_mic_ticks=$(($(cpu_ticks "${peers[0]}") - peer_mic_c0))
  thread_ticks "$pid" >"$home/threads-after"
  kill "${peers[@]}"
  wait "${peers[@]}" 2>/dev/null || true
  read -r ratio app_speech peers_speech < <(awk -v a=$((app_c1 - app_c0)) -v p=$((peers_c1 - peers_c0)) \
    -v t=$((speech_t1 - speech_t0)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.2f %.1f %.1f\n", (p > 0 ? a / p : 0), 100 * a / hz / (t / 1000), 100 * p / hz / (t / 1000) }')
  local main_share
  main_share=$(thread_shares "$home/threads-before" "$home/threads-after" $((speech_t1 - speech_t0)) "$pid")
  echo "threads during speech ($label, $count): $main_share; peers: microphone $(awk -v a=$((peers_c1 - peers_c0)) \
    -v m="$peer_mic_ticks" -v t=$((speech_t1 - speech_t0)) -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.1f%% computer %.1f%%", 100 * m / hz / (t / 1000), 100 * (a - m) / hz / (t / 1000) }')" >&2
  main_share=$(grep -o 'main=[0-9.]*' <<<"$main_share" | cut -d= -f2)
  local delays mic_started system_started
  mic_started=$(stream_start "$streams" "$streams.list" vornalis_mic_in)
  system_started=$(stream_start "$streams" "$streams.list" vornalis_out)
  delays=$(final_delays "$log" "$mic_started" "$system_started")
  local start_lag
  start_lag=$(awk -v a="$mic_started" -v b="$system_started" -v l="$launched" 'BEGIN { printf "%.0f", (a + b) / 2 - l }')
  post "$pid" stop
  # The after-conversation work ends with speaker labelling on each channel.
  wait_log '说话人分离' "$log" 2 120 || true
  sleep 3
  saved_lines "$home/data" "$home/app-mic.txt" 我
  saved_lines "$home/data" "$home/app-system.txt" 电脑
  local errors
  errors="$(word_errors "$work/mic.wav.txt" "$home/app-mic.txt") $(word_errors "$work/mic.wav.txt" "$peer_mic")"
  errors+=" $(word_errors "$work/system.wav.txt" "$home/app-system.txt") $(word_errors "$work/system.wav.txt" "$peer_system")"
  errors+=" $(far_words "$work/system.wav.txt" "$home/app-mic.txt") $(far_words "$work/system.wav.txt" "$peer_mic")"
  local stopped
  stopped=$(rss_mb "$pid")
  # One start varies by a few hundred ms with what else the machine does: more starts of the
  # same launch, without speech, and the median of all.
  local readies=("$ready") n began_before ready_before stopped_before
  for ((n = 2; n <= starts; n++)); do
    began_before=$(log_count '开始会话' "$log")
    ready_before=$(log_count 'SpeechAnalyzer 已启动' "$log")
    stopped_before=$(log_count '识别器已停止' "$log")
    post "$pid" start source both
    wait_log 'SpeechAnalyzer 已启动' "$log" $((ready_before + 2))
    readies+=($(($(log_ms 'SpeechAnalyzer 已启动' "$log" $((ready_before + 2))) - $(log_ms '开始会话' "$log" $((began_before + 1))))))
    sleep 1
    post "$pid" stop
    wait_log '识别器已停止' "$log" $((stopped_before + 2)) 30 || true
    sleep 1
  done
  ready=$(printf '%s\n' "${readies[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  # The same audio through the recogniser alone, once the application has gone.
  local own
  own=$(decoder_delays "$build" "$log.sentences")
  if [[ -n "$keep" ]]; then
    local kept="$keep/${label//\//-}-$count-$(date +%H%M%S)"
    mkdir -p "$kept"
    cp "$log" "$log.sentences" "$home"/app-*.txt "$peer_mic" "$peer_system" "$kept/" 2>/dev/null || true
  fi
  # shellcheck disable=SC2086 # each holds several columns
  printf '%-26s %-13s %9s %9s %8s %11s %10s %9s %9s %10s %13s %14s %14s %15s %12s %13s %15s %16s %15s %11s %12s %12s %12s %10s %13s %13s %16s %10s %15s\n' "$label" \
    "$count" "$window" "$listed" "$rest" "$cpu" "$listening" "$stopped" "$ready" "$capturing" $delays $own "$start_lag" \
    "$ratio" "$app_speech" "$peers_speech" "$main_share" $errors
}

printf '%-26s %-13s %9s %9s %8s %11s %10s %9s %9s %10s %13s %14s %14s %15s %12s %13s %15s %16s %15s %11s %12s %12s %12s %10s %13s %13s %16s %10s %15s\n' build \
  conversations window_ms list_ms rest_MB standby_cpu% listen_MB stop_MB ready_ms capture_ms final_max_ms \
  final_mean_ms decoder_max_ms decoder_mean_ms added_max_ms added_mean_ms pipeline_max_ms pipeline_mean_ms \
  player_start_ms cpu_÷_peers speech_cpu% peers_cpu% main_cpu% mic_wer% mic_peer_wer% system_wer% system_peer_wer% far_words peer_far_words
for build in "${builds[@]}"; do
  warm_up "$build"
  for count in 0 "$conversations"; do
    measure "$build" "$build" "$count"
  done
done
