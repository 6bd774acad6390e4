#!/usr/bin/env bash
# Builds a Release of gusharin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh release
exec build/release/gusharin "$@"
