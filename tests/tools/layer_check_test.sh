#!/usr/bin/env bash
# tools/layer-check against a scratch copy of the tree: the copy as it is passes, and each
# planted climb fails with the planted file and line named.
#     layer_check_test.sh <source tree> <folder for the scratch copy>
set -euo pipefail
root="$1"
# A copy of its own per run, so that two runs sharing one build folder plant into separate trees.
scratch="$(mktemp -d "$2/layer-check-scratch.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
cp "$root/CMakeLists.txt" "$scratch/"
cp -r "$root/src" "$scratch/src"
check="$root/tools/layer-check"

if ! out="$("$check" "$scratch")"; then
    echo "the tree as it is fails:"
    echo "$out"
    exit 1
fi

failures=0
# file to plant in | include to plant | what the climb is
plants=(
    "src/core/clock.cpp|kit/ink.h|layer: core above kit"
    "src/platform/speech.cpp|kit/ink.h|layer: platform beside kit"
    "src/net/api.cpp|app/session.h|layer: net below app"
    "src/chat/chat.cpp|work/work.h|feature: chat before work"
    "src/chat/store/chat_lane.h|chat/timeline/bubble.h|wing: store below timeline"
    "src/chat/timeline/bubble.h|chat/composer/composer_bar.h|wing: timeline beside composer"
    "src/chat/store/here.cpp|chat/chat.h|wing: store below the feature's top"
    "src/work/tasks/tasks_view.cpp|work/projects/projects_view.h|wing: tasks below projects"
)
for row in "${plants[@]}"; do
    IFS='|' read -r file include name <<<"$row"
    cp "$scratch/$file" "$scratch/$file.kept"
    printf '#include "%s"\n' "$include" >>"$scratch/$file"
    line="$(wc -l <"$scratch/$file")"
    if out="$("$check" "$scratch" 2>/dev/null)"; then
        echo "FAIL $name: passed with $include planted in $file"
        failures=$((failures + 1))
    elif ! grep -qF "$file:$line: includes $include" <<<"$out"; then
        echo "FAIL $name: the report does not name $file:$line:"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
    mv "$scratch/$file.kept" "$scratch/$file"
done

# A wing that src/<feature>/wings.txt does not list is refused rather than let through.
mkdir -p "$scratch/src/chat/loose"
printf '#include "chat/store/here.h"\n' >"$scratch/src/chat/loose/stray.h"
if "$check" "$scratch" >/dev/null 2>&1; then
    echo "FAIL an unlisted wing passed"
    failures=$((failures + 1))
else
    echo "ok   unlisted wing"
fi

exit "$failures"
