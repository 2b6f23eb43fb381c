#!/usr/bin/env bash
# scripts/install-deps in its two parts, seen through its dry run, and on a machine where the user
# is not root and has no sudo: one sentence naming the packages and the command, exit 2.
# Usage: install_deps.sh PATH/TO/scripts/install-deps
set -u
deps="$1"
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

play="$("$deps" --dry-run play)" || fail "the dry run of play failed"
test="$("$deps" --dry-run test)" || fail "the dry run of test failed"
play_line="$(grep '^play: ' <<<"$play")"
adds_line="$(grep '^test adds: ' <<<"$test")"
[ -n "$play_line" ] || fail "the dry run names no play part: $play"
[ -n "$adds_line" ] || fail "the dry run names no test part: $test"
grep -q '^test adds: ' <<<"$play" && fail "playing installs the test part too"
for p in build-essential cmake ninja-build git libsdl2-dev libsdl2-mixer-dev libcairo2-dev libpugixml-dev fonts-quicksand; do
  grep -qw -- "$p" <<<"$play_line" || fail "play lacks $p"
done
for p in openjdk-17-jdk-headless clang libclang-rt-dev llvm xvfb xdotool chromium emscripten libgtest-dev; do
  grep -qw -- "$p" <<<"$play_line" && fail "play installs $p, which only the tests need"
  grep -qw -- "$p" <<<"$adds_line" || fail "test lacks $p"
done

# Not root, no sudo, nothing installed: a PATH with only what the script needs, an id that says
# 1000 and a dpkg-query that finds nothing.
stub="$(mktemp -d)"
trap 'rm -rf "$stub"' EXIT
for t in bash grep sed; do ln -s "$(command -v "$t")" "$stub/$t"; done
printf '#!%s\necho 1000\n' "$(command -v bash)" >"$stub/id"
printf '#!%s\nexit 1\n' "$(command -v bash)" >"$stub/dpkg-query"
chmod +x "$stub/id" "$stub/dpkg-query"
err="$(env -i PATH="$stub" "$stub/bash" "$deps" play 2>&1 >/dev/null)"
status=$?
[ "$status" -eq 2 ] || fail "without root or sudo: exit $status, wanted 2"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "without root or sudo, more than one line: $err"
grep -q "as root, run: apt-get install --no-install-recommends build-essential" <<<"$err" ||
  fail "without root or sudo, the command is not named: $err"
grep -qw openjdk-17-jdk-headless <<<"$err" && fail "playing asks for a JDK"

[ "$fails" -eq 0 ] && echo "ok: two parts, the dry run lists them, no root and no sudo said in one sentence" && exit 0
exit 1
