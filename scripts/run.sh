#!/usr/bin/env bash
# Sets up, builds, installs the VST3 into ~/.vst3 and starts the standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
# Only what is installed and started here; the tests and benchmarks are the test command's.
ORV_BUILD_TARGETS="Orvane9170_VST3 Orvane9170_Standalone" scripts/build.sh

bundle="build/Orvane9170_artefacts/Release/VST3/Orvane 9170.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Orvane 9170.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Orvane 9170.vst3"

exec "build/Orvane9170_artefacts/Release/Standalone/Orvane 9170"
