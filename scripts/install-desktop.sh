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
data="${XDG_DATA_HOME:-$HOME/.local/share}"
apps="$data/applications"
entry="$apps/lanternfolio-pixoro.desktop"

# Whether a path can stand unquoted in an entry's Exec line and be read back alike by
# every launcher. GLib takes the characters that entries reserve only in quotes, and a
# "%%" in the program's name not at all; xdg-open without a desktop environment takes
# no quotes (it cuts the line at blanks, expands * ? [ and drops backslashes). So only
# a path without any of those serves them all; it must also be UTF-8, as entries are.
plain_path() {
  case "$1" in /*) ;; *) return 1 ;; esac
  case "$1" in *[[:space:][:cntrl:]\"\'\\\<\>~\|\&\;\$\*\?\#\(\)\`%\[\]]*) return 1 ;; esac
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1
}
# xdg-open without a desktop environment finds the entry only in a data folder that is
# a plain path without ":" (it cuts the folder list there).
case "$data" in *:*) data_plain="" ;; *) plain_path "$data" && data_plain=1 || data_plain="" ;; esac
if [ -z "$data_plain" ]; then
  echo "Did not register the editor: the folder of your desktop entries, $apps, has a name that" \
    "not every launcher reads (xdg-open without a desktop environment cuts it at blanks, colons and" \
    "backslashes, and the entry's program would need quotes it does not take). Set XDG_DATA_HOME, in" \
    "your desktop session and here, to an absolute folder whose path holds no blank, control character" \
    "or any of : \" ' \\ < > ~ | & ; \$ * ? # ( ) \` % [ ] and is UTF-8, then run this again." >&2
  exit 1
fi

# The editor's own path where it can stand in the line as it is; else a link to it
# under the data folder, whose path can.
launcher_dir="$data/lanternfolio-pixoro"
launcher="$launcher_dir/pixoro"
if plain_path "$program"; then
  exec_program="$program"
  # A link an earlier run made for an editor elsewhere is no longer needed.
  if [ -L "$launcher" ]; then rm -f "$launcher"; fi
  rmdir "$launcher_dir" 2>/dev/null || true
else
  exec_program="$launcher"
  mkdir -p "$launcher_dir"
  # A new link is put in place by renaming, so that a failed step leaves the old one.
  ln -sfn "$program" "$launcher_dir/.pixoro.new"
  mv -fT "$launcher_dir/.pixoro.new" "$launcher"
fi

mkdir -p "$apps"
template="$(cat "$here/resources/editor/desktop/pixoro.desktop.in")"
# Written beside the entry and renamed over it: an entry that is a link is replaced,
# never written through, and a failed write leaves the old entry. The file written is a
# new one (mktemp), so that no link in its place is written through either.
written="$(mktemp "$entry.XXXXXX")"
trap 'rm -f "$written"' EXIT
chmod "$(printf '%o' $((0666 & ~0$(umask))))" "$written"
# The replacement is quoted so that no character of it is taken as a pattern's match.
printf '%s\n' "${template//@PIXORO@/"$exec_program"}" >"$written"
mv -fT "$written" "$entry"
if [ "$exec_program" = "$program" ]; then
  echo "Wrote the desktop entry $entry: it opens files with $program."
else
  echo "Wrote the desktop entry $entry: it opens files with $program, through the link $launcher" \
    "(the editor's own path holds characters that not every launcher reads in an entry)."
fi
if command -v update-desktop-database >/dev/null; then update-desktop-database "$apps" || true; fi
if ! command -v xdg-mime >/dev/null; then
  echo "Did not make it the default program for JPEG images: xdg-mime is missing (install the package" \
    "xdg-utils, then run this again)." >&2
  exit 1
fi
if ! xdg-mime default lanternfolio-pixoro.desktop image/jpeg; then
  echo "Did not make it the default program for JPEG images: xdg-mime default failed." >&2
  exit 1
fi
echo "Made it the default program for JPEG images (image/jpeg)."
