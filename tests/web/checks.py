"""How the small test scripts of the web page check: each failed check is printed and kept, and
finish() prints the summary, or how many failed, and ends the script with its status."""
import sys

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def finish(summary):
    print(summary if not failures else "%d failed" % len(failures))
    sys.exit(1 if failures else 0)
