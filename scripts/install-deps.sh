#!/usr/bin/env bash
# Installs the Debian packages one command of this folder needs; apt is asked only for
# what is missing (through sudo when not root).
#   scripts/install-deps.sh programs   building and running the programs (scripts/run.sh)
#   scripts/install-deps.sh tests      that, and what the tests and benchmarks need
#                                      (scripts/test.sh)
# It makes no account. It removes the one an earlier version made for the SOCKS tests
# while that account still has the password written in this repository.
set -euo pipefail

# Building the programs.
build_packages=(
  cmake g++ make pkg-config
  libwxgtk3.2-dev libx11-dev
  libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev libopenjp2-7-dev
  libssl-dev libcurl4-openssl-dev
  libcairo2-dev libfontconfig-dev libfreetype-dev libfribidi-dev libharfbuzz-dev
)
# Running them: a font for the text they draw, and a virtual X server for a machine
# without a display.
run_packages=(fonts-dejavu-core xvfb xauth)
# Registering the editor with the desktop (scripts/install-desktop.sh): xdg-mime makes it
# the JPEG program, and xdg-open without a desktop environment tells a file's type with
# file.
run_packages+=(xdg-utils file)
# The tests and benchmarks alone: the test and benchmark libraries (and the GIF library
# the GIF benchmark compares against), tools that make
# or read fixtures (JPEG-2000, ImageMagick, Ghostscript for printed pages, pngcheck and
# Pillow for written PNGs and upright pictures), a window
# manager, the socket tests' peers (HTTP proxy, two SOCKS servers, a TLS server), the
# namespaces of the silent-name-server test and GLib's launcher (gio), which reads the
# editor's desktop entry in the set-up test.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libgif-dev
  libopenjp2-tools imagemagick ghostscript openbox pngcheck python3-pil
  tinyproxy dante-server microsocks openssl
  iproute2 util-linux libglib2.0-bin
)

case "${1:-}" in
  programs) packages=("${build_packages[@]}" "${run_packages[@]}") ;;
  tests) packages=("${build_packages[@]}" "${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 programs|tests" >&2
    exit 2
    ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Earlier versions of this script made a system account for the SOCKS tests and gave it
# a password written in this repository; with an SSH server that takes passwords,
# anyone who read it could log in. The tests need no account now.
old_account=lfsockstest
old_password=lfsockstest-pw
remove_old_socks_account() {
  getent passwd "$old_account" >/dev/null || return 0
  local hash
  hash="$(as_root getent shadow "$old_account" | cut -d: -f2)" || hash=""
  # An unreadable (or empty) hash tells nothing: the account may still take the old
  # password, so say so rather than call it safe.
  if [ -z "$hash" ]; then
    echo "Could not check the password of the account $old_account (its shadow entry could not be" \
      "read): an earlier version of this script made it with a password written in this repository." \
      "If it may still have that password, remove it: sudo userdel $old_account" >&2
    return 0
  fi
  # The stored hash names its own method and salt: the old password hashed with them
  # gives the same text only when it is still the account's password. A locked account
  # (passwd -l) keeps its hash behind a "!", and unlocking it takes that away again.
  local unlocked="${hash#"${hash%%[!!]*}"}"
  takes_old_password() {
    perl -e 'my $h = crypt($ARGV[0], $ARGV[1]); exit(defined $h && $h eq $ARGV[1] ? 0 : 1)' "$old_password" "$1"
  }
  if [ "$unlocked" != "$hash" ] && [ -n "$unlocked" ] && takes_old_password "$unlocked"; then
    echo "Left the account $old_account as it is: it is locked, but it still has the password an earlier" \
      "version of this script wrote in this repository, and unlocking it (passwd -u) lets that password" \
      "log in again. The tests do not use it; remove it: sudo userdel $old_account" >&2
  elif takes_old_password "$hash"; then
    if ! as_root userdel "$old_account"; then
      echo "The account $old_account still accepts the password an earlier version of this script" \
        "wrote in this repository, and could not be removed: remove it (userdel $old_account)." >&2
      exit 1
    fi
    echo "Removed the account $old_account: an earlier version of this script made it for the SOCKS" \
      "tests with a password written in this repository. The tests need no account now."
  else
    echo "Left the account $old_account as it is: it no longer has the password an earlier version" \
      "of this script gave it. The tests do not use it."
  fi
}

remove_old_socks_account

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The proxy packages would start system services of their own (one of them fails
# without a configuration): keep apt from starting any while it installs.
# (LF_POLICY_RC_D moves it for the set-up test only.)
policy="${LF_POLICY_RC_D:-/usr/sbin/policy-rc.d}"
made_policy=""
apt_err=""  # apt's messages of its last try (apt_waiting_for_lock)
# An interrupted install must not leave apt unable to start services for good: the
# policy this script made (and the file of apt's messages) goes on any exit. A signal ends the script through exit so
# that the EXIT trap runs.
remove_policy() {
  if [ -n "$apt_err" ]; then
    rm -f "$apt_err"
    apt_err=""
  fi
  if [ -n "$made_policy" ]; then
    as_root rm -f "$policy" || true
    made_policy=""
  fi
}
trap remove_policy EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# apt refuses at once while another apt or dpkg holds its lock, as the automatic updates
# of a freshly started Debian machine do for a while: the command is tried again every
# few seconds, saying so, up to a limit (20 minutes; LF_APT_LOCK_WAIT and
# LF_APT_LOCK_RETRY move them, in seconds, for the set-up test).
lock_wait_limit="${LF_APT_LOCK_WAIT:-1200}"
lock_retry="${LF_APT_LOCK_RETRY:-5}"
apt_waiting_for_lock() { # command...: run as root, again while apt's lock is held
  local waited=0 status holder
  apt_err="$(mktemp)"
  while :; do
    status=0
    as_root "$@" 2>"$apt_err" || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$apt_err"; then
      cat "$apt_err" >&2
      rm -f "$apt_err"
      apt_err=""
      return "$status"
    fi
    holder="$(sed -n 's/.*It is held by \(process [0-9]* ([^)]*)\).*/\1/p' "$apt_err" | head -n 1)"
    holder="${holder:-another program}"
    if [ "$waited" -ge "$lock_wait_limit" ]; then
      cat "$apt_err" >&2
      rm -f "$apt_err"
      apt_err=""
      echo "Gave up after waiting $waited seconds for the package manager's lock, which $holder still" \
        "holds. Run this command again once it has finished." >&2
      return "$status"
    fi
    if [ "$waited" -eq 0 ]; then
      local limit="$lock_wait_limit seconds"
      [ $((lock_wait_limit % 60)) -ne 0 ] || limit="$((lock_wait_limit / 60)) minutes"
      echo "Waiting for the package manager's lock, which $holder holds (on a freshly started machine" \
        "the automatic updates take it for a while): trying again every $lock_retry seconds for up to" \
        "$limit."
    fi
    sleep "$lock_retry"
    waited=$((waited + lock_retry))
  done
}

echo "Installing: ${missing[*]}"
apt_waiting_for_lock apt-get update -qq
if [ ! -e "$policy" ] && [ ! -L "$policy" ]; then
  made_policy=1
  printf '#!/bin/sh\nexit 101\n' | as_root tee "$policy" >/dev/null
  as_root chmod 755 "$policy"
fi
# The packages installed now, to tell afterwards which ones this run brought, the
# dependencies apt chose among them.
installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' 2>/dev/null | awk '$1 ~ /^.i/ { print $2 }' | sort -u
}
before="$(installed_packages || true)"
status=0
apt_waiting_for_lock env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" || status=$?
remove_policy

# Installing a package that brings a system service (the proxies) or timer (logrotate,
# which tinyproxy depends on) also enables it to start at every boot; the tests start
# peers of their own. The services and timers of every package this run installed, the
# ones asked for and the ones apt brought with them, are turned off again; those of
# packages that were already there stay as the machine's owner set them.
disable_services_of() {
  local units=() scripts=() p f
  for p in "$@"; do
    while IFS= read -r f; do
      case "$f" in
        */systemd/system/*@.service | */systemd/system/*@.socket | */systemd/system/*@.timer) ;;
        /lib/systemd/system/*.service | /lib/systemd/system/*.socket | /lib/systemd/system/*.timer | \
          /usr/lib/systemd/system/*.service | /usr/lib/systemd/system/*.socket | \
          /usr/lib/systemd/system/*.timer) units+=("${f##*/}") ;;
        /etc/init.d/*) scripts+=("${f##*/}") ;;
      esac
    done < <(dpkg-query -L "$p" 2>/dev/null || true)
  done
  [ ${#units[@]} -gt 0 ] || [ ${#scripts[@]} -gt 0 ] || return 0
  local ok=1 what
  if [ ${#units[@]} -gt 0 ] && command -v systemctl >/dev/null 2>&1; then
    # Also turns off the init scripts of the same names.
    as_root systemctl disable --quiet "${units[@]}" || ok=""
    what="${units[*]}"
  else
    [ ${#scripts[@]} -gt 0 ] || return 0  # units alone mean nothing without systemd
    for f in "${scripts[@]}"; do as_root update-rc.d "$f" disable >/dev/null || ok=""; done
    what="${scripts[*]}"
  fi
  if [ -n "$ok" ]; then
    echo "Turned off the services and timers that came with the packages just installed ($what): they" \
      "would start at every boot, and the tests start their own."
  else
    echo "Could not turn off the services and timers that came with the packages just installed ($what): they may" \
      "start at the next boot; turn them off with: sudo systemctl disable $what" >&2
  fi
}
mapfile -t brought < <(comm -13 <(printf '%s\n' "$before") <(installed_packages || true) | sed '/^$/d')
# A package asked for that the listing missed still counts.
for p in "${missing[@]}"; do
  case " ${brought[*]} " in *" $p "* | *" $p:"*) ;; *) brought+=("$p") ;; esac
done
disable_services_of "${brought[@]}"
exit "$status"
