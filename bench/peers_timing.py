"""The timer of scripts/bench_peers.sh: whole processes, each command in turn,
round after round, so that the machine's load falls on every command alike;
the median wall time of each and its peak resident memory.

    peers_timing.py RUNS NAME=COMMAND...

A command's stages joined by " | " run as one pipeline, every stage at once;
its time is until the last stage ends, its memory the sum of the stages'
peaks. Processes are started with posix_spawn, with no shell between, their
input and output on /dev/null. The peak memory comes from one more run under
GNU time (/usr/bin/time): a process spawned from here would count this
interpreter's pages as its own. Prints, per command, "NAME MEDIAN_MS
PEAK_MB" (PEAK_MB "-" without GNU time) or "NAME failed".
"""
import os
import shlex
import shutil
import statistics
import sys
import tempfile
import time

GNU_TIME = "/usr/bin/time"


def stages_of(command):
    stages = []
    for stage in command.split(" | "):
        argv = shlex.split(stage)
        path = shutil.which(argv[0])
        if path is None:
            return None
        stages.append([path] + argv[1:])
    return stages


def run_once(stages, null):
    """Wall time in ms of one run, or None if it failed."""
    pids = []
    upstream = null
    start = time.perf_counter_ns()
    for index, argv in enumerate(stages):
        actions = [(os.POSIX_SPAWN_DUP2, upstream, 0), (os.POSIX_SPAWN_DUP2, null, 2)]
        downstream = None
        if index + 1 < len(stages):
            downstream, writer = os.pipe()
            actions.append((os.POSIX_SPAWN_DUP2, writer, 1))
        else:
            actions.append((os.POSIX_SPAWN_DUP2, null, 1))
        pids.append(os.posix_spawn(argv[0], argv, os.environ, file_actions=actions))
        if downstream is not None:
            os.close(writer)
        if upstream != null:
            os.close(upstream)
        upstream = downstream if downstream is not None else null
    ok = True
    for pid in pids:
        _, status = os.waitpid(pid, 0)
        ok = ok and os.waitstatus_to_exitcode(status) == 0
    elapsed = time.perf_counter_ns() - start
    return elapsed / 1e6 if ok else None


def peak_memory(stages, null):
    """The sum of the stages' peak resident memory in MB, by GNU time."""
    if not os.access(GNU_TIME, os.X_OK):
        return None
    with tempfile.TemporaryDirectory() as scratch:
        reports = [os.path.join(scratch, str(index)) for index in range(len(stages))]
        timed = [[GNU_TIME, "-f", "%M", "-o", report] + argv for report, argv in zip(reports, stages)]
        if run_once(timed, null) is None:
            return None
        return sum(int(open(report).read().split()[-1]) for report in reports) / 1024


def main():
    runs = int(sys.argv[1])
    named = []
    for argument in sys.argv[2:]:
        name, command = argument.split("=", 1)
        named.append((name, stages_of(command)))
    null = os.open(os.devnull, os.O_RDWR)
    times = {name: [] for name, _ in named}
    failed = {name for name, stages in named if stages is None}
    # One round unmeasured: the files in the page cache, the outputs there
    # to be replaced, a command that fails found before it is timed.
    for round_number in range(runs + 1):
        for name, stages in named:
            if name in failed:
                continue
            result = run_once(stages, null)
            if result is None:
                failed.add(name)
                continue
            if round_number > 0:
                times[name].append(result)
    for name, stages in named:
        if name in failed:
            print(name, "failed")
            continue
        peak = peak_memory(stages, null)
        print(name, "%.2f" % statistics.median(times[name]), "-" if peak is None else "%.1f" % peak)


if __name__ == "__main__":
    main()
