#!/usr/bin/env bash
# Registers the editor with the desktop once: a desktop entry that opens JPEG images
# with build/<configuration>/bin/pixoro, for the current user. By default the editor
# that scripts/run.sh built (relwithdebinfo); another configuration by its folder name
# (asan, release). Run it again only when the program moves.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
config="${1:-relwithdebinfo}"
program="$here/build/$config/bin/pixoro"
if [ ! -x "$program" ]; then
  echo "no editor at $program: build it first (scripts/run.sh builds relwithdebinfo)" >&2
  exit 1
fi
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
case "$program" in
  *[[:cntrl:]]*)
    echo "the editor's path holds a control character, which a desktop entry cannot hold: $program" >&2
    exit 1
    ;;
esac
# The path as one quoted argument of the entry's Exec line: inside the quotes a
# backslash, quote, backquote and dollar are escaped, a percent sign doubled (field
# codes), and then every backslash doubled once more (the escapes of string values,
# which the reader undoes first).
quoted="${program//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
quoted="${quoted//%/%%}"
quoted="${quoted//\\/\\\\}"
template="$(cat "$here/resources/editor/desktop/pixoro.desktop.in")"
# The replacement is quoted so that no character of it is taken as a pattern's match.
printf '%s\n' "${template//@PIXORO@/"$quoted"}" >"$apps/lanternfolio-pixoro.desktop"
if command -v update-desktop-database >/dev/null; then update-desktop-database "$apps" || true; fi
if command -v xdg-mime >/dev/null; then xdg-mime default lanternfolio-pixoro.desktop image/jpeg || true; fi
echo "registered $apps/lanternfolio-pixoro.desktop for image/jpeg"
