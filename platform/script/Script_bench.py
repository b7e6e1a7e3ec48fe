# The baseline for tamsik_script_bench: the same four programs in Python, timed the same way
# (the best of five runs, in milliseconds of CPU time, as the benchmark's CPU column). Run: python3 platform/script/Script_bench.py
# With a workload's name (python3 Script_bench.py FunctionCalls) it does that one only, printing its
# best of five: to pair with tamsik_script_bench --benchmark_filter=FunctionCalls run in turn.
import sys
import time


def build(n):
    s = ""
    for i in range(1, n + 1):
        s = s + "x"
    return len(s)


def numeric(n):
    t = 0
    for i in range(1, n + 1):
        t = t + (i * 2) % 7
    return t


def work(text):
    lines = text.split("\n")
    n = 0
    for l in lines:
        if l.find("77") >= 0:
            n = n + 1
    return len(",".join(lines)) + n


def add(a, b):
    return a + b


def calls(n):
    t = 0
    for i in range(1, n + 1):
        t = add(t, i)
    return t


def best(f, *args):
    times = []
    for _ in range(5):
        start = time.process_time()
        f(*args)
        times.append(time.process_time() - start)
    return min(times) * 1000


if len(sys.argv) > 1:
    one = {
        "TextBuilding": (build, 200000),
        "NumericLoop": (numeric, 1000000),
        "SplitJoinInStr": (work, "".join("line %d of the text\n" % i for i in range(300000))),
        "FunctionCalls": (calls, 1000000),
    }
    print("%s %.1f ms" % (sys.argv[1], best(*one[sys.argv[1]])))
    sys.exit(0)

text = "".join("line %d of the text\n" % i for i in range(300000))
print("TextBuilding/100000  %.1f ms" % best(build, 100000))
print("TextBuilding/200000  %.1f ms" % best(build, 200000))
print("NumericLoop          %.1f ms" % best(numeric, 1000000))
print("SplitJoinInStr       %.1f ms" % best(work, text))
print("FunctionCalls/1000000 %.1f ms" % best(calls, 1000000))
