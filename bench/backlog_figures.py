#!/usr/bin/env python3
"""Figures of the development build launched over a backlog of saved lines without Chinese.

One conversation of LINES lines, none translated, is saved before the launch; the built-in
dictionary translates them after it. An automation command (updatecheck) is posted every 0.2 s
and the time until the application logs it is taken: the longest and the median of these answers
while the backlog is worked through, how long after the launch every translation was in the file
(the last write comes up to 20 s after the last translation), how many times the conversation's
file was rewritten, the resident memory at the end, and how long the process takes to end on
SIGTERM.

    python3 bench/backlog_figures.py [LINES...] [--build DIR] [--seconds N]

LINES defaults to 20000. Needs Xvfb and dbus-daemon (scripts/setup).
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import uuid

SENTENCES = [
    "We need to finish the budget before the meeting on Friday",
    "Can you send me the numbers from last week",
    "I think the plan is fine but the timeline is too short",
    "Let us talk about the new office after lunch",
    "The customer called again this morning about the delivery",
    "Please check whether the report is ready",
    "We should hire two more people for the team",
    "I will be late tomorrow because of the train",
]


def write_backlog(data_dir, lines):
    sessions = os.path.join(data_dir, "sessions")
    os.makedirs(sessions, mode=0o700)
    record_id = str(uuid.uuid4()).upper()
    segments = [{
        "english": f"{SENTENCES[i % len(SENTENCES)]} number {i}",
        "id": str(uuid.uuid4()).upper(),
        "time": float(i * 3),
        "end": float(i * 3 + 2),
    } for i in range(lines)]
    record = {
        "date": "2026-03-01T12:00:00Z",
        "duration": float(lines * 3),
        "id": record_id,
        "inProgress": False,
        "segments": segments,
        "sourceLabel": "听我说",
        "title": "积压",
    }
    path = os.path.join(sessions, record_id + ".json")
    with open(path, "w", encoding="utf-8") as out:
        json.dump(record, out, ensure_ascii=False, indent=4)
    os.chmod(path, 0o600)
    return path


def resident_mb(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return float("nan")


def measure(build, lines, seconds):
    work = tempfile.mkdtemp(prefix="vornalis-backlog.")
    processes = []
    try:
        home = os.path.join(work, "home")
        data_dir = os.path.join(home, ".local", "share", "Vornalis-Dev")
        write_backlog(data_dir, lines)
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
            "VORNALIS_LOG_STDERR": "1",
            "VORNALIS_TRANSLATION_ENGINE": "dictionary",
            "QT_QPA_PLATFORM": "xcb",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        bus = subprocess.run(["dbus-daemon", "--session", "--print-address=1", "--print-pid=1", "--fork",
                              "--nopidfile"], capture_output=True, text=True, check=True).stdout.split()
        env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        bus_pid = int(bus[1])
        # Another virtual display starting at the same moment may take the number: then again.
        for _ in range(10):
            read_fd, write_fd = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            processes.append(xvfb)
            os.close(write_fd)
            env["DISPLAY"] = ":" + os.read(read_fd, 16).decode().strip()
            os.close(read_fd)
            time.sleep(0.5)
            if xvfb.poll() is None and env["DISPLAY"] != ":":
                break

        app = subprocess.Popen([os.path.join(build, "Sources", "vornalis-dev")], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, errors="replace")
        processes.append(app)
        answered = []
        rewrites = []
        written_lines = [0]
        done = threading.Event()

        tail = []

        def read_log():
            for line in app.stderr:
                now = time.monotonic()
                tail[:] = tail[-20:] + [line.rstrip()]
                if os.environ.get("BACKLOG_DEBUG") and "updatecheck" not in line:
                    print(f"{now - launched:8.2f} {line.rstrip()}", file=sys.stderr)
                if "自动化: updatecheck" in line:
                    answered.append(now)
                elif "会话已更新" in line:
                    rewrites.append(now)
                elif "句译文已写入保存的会话" in line:
                    written_lines[0] += int(line.split("补翻: ")[1].split(" ")[0])
                    if written_lines[0] >= lines:
                        done.set()

        launched = time.monotonic()
        reader = threading.Thread(target=read_log, daemon=True)
        reader.start()

        def post():
            subprocess.run(["dbus-send", "--session", "--type=signal", "/org/vornalis/Automation",
                            "org.vornalis.Automation.Notify", "string:vornalis.dev.updatecheck", "dict:string:string:"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)

        # Asked until the automation listens; from then on one command at a time, each timed from
        # the moment it is on the bus (its sender has returned) to its log line.
        while not answered and time.monotonic() - launched < 30:
            post()
            time.sleep(0.2)
        started = time.monotonic()
        waits = []
        slow = []
        while time.monotonic() - started < seconds and not done.is_set():
            count = len(answered)
            post()
            sent = time.monotonic()
            while len(answered) == count and time.monotonic() - sent < 10:
                time.sleep(0.002)
            waits.append(answered[-1] - sent if len(answered) > count else float("inf"))
            if waits[-1] > 0.5:
                slow.append(sent - launched)
            time.sleep(0.2)
        finished = time.monotonic() - launched if done.is_set() else None
        memory = resident_mb(app.pid)
        if app.poll() is not None:
            print(f"the application ended early ({app.returncode}):", *tail, sep="\n", file=sys.stderr)
        term = time.monotonic()
        app.send_signal(signal.SIGTERM)
        try:
            app.wait(timeout=60)
            ended = f"{time.monotonic() - term:.2f} s"
        except subprocess.TimeoutExpired:
            ended = "over 60 s"
            app.kill()
        os.kill(bus_pid, signal.SIGTERM)
        print(f"lines={lines} answers={len(waits)} longest_answer={max(waits, default=float('nan')):.3f} s "
              f"median_answer={statistics.median(waits) if waits else float('nan'):.3f} s "
              f"all_written={'%.1f s' % finished if finished is not None else 'not within %d s' % seconds} "
              f"lines_written={written_lines[0]} rewrites={len(rewrites)} rss={memory:.0f} MB sigterm_exit={ended}",
              flush=True)
        # When the answers over half a second came and when the file was rewritten, from the launch.
        print("  answers over 0.5 s at", " ".join(f"{t:.1f}" for t in slow) or "-", "s; rewrites at",
              " ".join(f"{t - launched:.1f}" for t in rewrites) or "-", "s", flush=True)
    finally:
        for process in processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lines", nargs="*", type=int, default=[20000])
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=120.0)
    arguments = parser.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    for lines in arguments.lines:
        measure(os.path.abspath(arguments.build), lines, arguments.seconds)


if __name__ == "__main__":
    sys.exit(main())
