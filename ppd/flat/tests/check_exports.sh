#!/bin/bash
# Checks the dynamic symbols the shared objects define:
#   check_exports.sh LIBRARY VERSION_SCRIPT BUNDLES_DIR
# LIBRARY must define exactly the names of VERSION_SCRIPT's global list; every bundle's shared
# object under BUNDLES_DIR exactly one name, the factory its Info.plist declares.
set -u
lib=$1 map=$2 bundles=$3
status=0

defined() { nm -D --defined-only "$1" | awk '{print $NF}' | sort -u; }

expected=$(sed -n '/global:/,/local:/p' "$map" | grep -o '[A-Za-z_][A-Za-z0-9_]*;' | tr -d ';' | sort -u)
actual=$(defined "$lib")
if [ "$expected" != "$actual" ]; then
    echo "FAIL: $lib exports differ from the header (< expected, > exported):"
    diff <(echo "$expected") <(echo "$actual")
    status=1
else
    echo "ok: $lib exports the $(echo "$actual" | wc -l) functions of the header"
fi

count=0
for so in "$bundles"/*.plugin/Contents/MacOS/*.so; do
    [ -e "$so" ] || continue
    count=$((count + 1))
    info=$(dirname "$(dirname "$so")")/Info.plist
    names=$(defined "$so")
    if [ "$(echo "$names" | wc -l)" != 1 ] || ! grep -q ">$names<" "$info"; then
        echo "FAIL: $so exports more than its factory:"
        echo "$names"
        status=1
    else
        echo "ok: $so exports only $names"
    fi
done
if [ "$count" = 0 ]; then
    echo "FAIL: no bundles under $bundles"
    status=1
fi
exit $status
