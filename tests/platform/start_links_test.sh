#!/usr/bin/env bash
# The app loads the media libraries (through the media module beside it), libcrypto and PAM on
# first use: none of them may be among the libraries every start maps.
set -euo pipefail
app="$1"
if [ ! -f "$(dirname "$app")/hollowquay-media.so" ]; then
    echo "no hollowquay-media.so beside $app"
    exit 1
fi
if found="$(ldd "$app" | grep -E 'libQt6Multimedia|libQt6TextToSpeech|libcrypto\.so|libpam\.so')"; then
    echo "every start of $app maps:"
    echo "$found"
    exit 1
fi
echo "ok"
