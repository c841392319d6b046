#!/bin/sh
# run-script.sh <wine> <script>
#
# Runs <script> (.vbs or .js) with the Wine prefix's own script host,
# cscript, as a user would run it, and passes only when the host exits with
# 0 and the last line the script printed is "PASS <file name of the
# script>". Wine's cscript prints nothing and exits with 0 when a script
# stops on an error, so the exit status alone proves nothing: the closing
# line shows that the script ran to its end. A check that fails in the
# script prints "FAIL: ..." and ends it with WScript.Quit 1.
#
# <wine> is the loader of the build's architecture, so that on win64 the
# 64-bit cscript runs and loads the 64-bit DLLs. WINEPREFIX and the
# ORVSIM_ settings come from the environment.
set -u

[ $# -eq 2 ] || { echo "usage: $0 <wine> <script>" >&2; exit 2; }
wine=$1
script=$2
name=${script##*/}
case $script in
    /*) ;;
    *) echo "$0: the script needs an absolute path: $script" >&2; exit 2 ;;
esac

# A Windows program reads a leading "/" as a switch: name the script through
# drive Z:, which Wine maps to the root of the file system.
windows_path="Z:$(printf '%s' "$script" | tr / '\\')"

output=$("$wine" cscript //nologo "$windows_path" </dev/null)
status=$?
printf '%s\n' "$output"
last=$(printf '%s\n' "$output" | tr -d '\r' | sed '/^[[:space:]]*$/d' | tail -n 1)

if [ "$status" -ne 0 ]; then
    echo "run-script: cscript exited with $status"
    exit 1
fi
if [ "$last" != "PASS $name" ]; then
    echo "run-script: $name did not reach its end (its last line is not \"PASS $name\"); a script error stops it without a word"
    exit 1
fi
