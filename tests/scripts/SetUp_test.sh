#!/usr/bin/env bash
# The set-up commands (scripts/) as a newcomer runs them, with every command that would
# change the machine or build something replaced by a recorder that writes its
# arguments to a log: apt, the account tools, anything run through sudo (the scripts
# are made to believe they are not root, so all they do as root goes through sudo),
# cmake, ctest, xvfb-run and the desktop database tools. The scripts run from a copy in
# a scratch folder, so the repository's build folders are not touched.
#   SetUp_test.sh <source tree> <case>
set -euo pipefail
src="$1"
case_name="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree" stubs="$work/stubs" log="$work/log" accounts="$work/accounts"
mkdir -p "$tree/scripts" "$tree/resources/editor/desktop" "$stubs" "$accounts" "$work/home"
cp "$src"/scripts/*.sh "$tree/scripts/"
cp "$src/resources/editor/desktop/pixoro.desktop.in" "$tree/resources/editor/desktop/"
: >"$log"

fail() {
  echo "FAILED: $*" >&2
  echo "--- recorded commands:" >&2
  cat "$log" >&2
  exit 1
}

stub() { # name, body (the log is $LOG, the accounts folder $ACCOUNTS)
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$stubs/$1"
  chmod +x "$stubs/$1"
}
real_id="$(command -v id)" real_getent="$(command -v getent)"
stub id "if [ \"\${1:-}\" = -u ]; then echo 1000; exit 0; fi
if [ \$# -eq 1 ] && [ \"\${1#-}\" = \"\$1\" ]; then [ -e \"\$ACCOUNTS/\$1\" ]; exit; fi
exec $real_id \"\$@\""
# Accounts of the scenario: one file per account holding its password hash.
stub getent "if [ \$# -eq 2 ] && { [ \"\$1\" = passwd ] || [ \"\$1\" = shadow ]; }; then
  echo \"getent \$*\" >>\"\$LOG\"
  [ -e \"\$ACCOUNTS/\$2\" ] || exit 2
  if [ \"\$1\" = passwd ]; then echo \"\$2:x:999:995::/home/\$2:/usr/sbin/nologin\"
  else echo \"\$2:\$(cat \"\$ACCOUNTS/\$2\"):20798::::::\"; fi
  exit 0
fi
exec $real_getent \"\$@\""
# sudo runs the shadow look-up (read only; refused when SHADOW_REFUSED is set) and
# records everything else; with INTERRUPT_INSTALL set it ends the script that asks it
# to install, as an interrupt would; apt refuses as it does while another holds its lock
# for as long as the file APT_LOCK names is locked.
stub sudo 'if [ "$1" = getent ]; then
  if [ -n "${SHADOW_REFUSED:-}" ]; then echo "sudo: a password is required" >&2; exit 1; fi
  exec "$@"
fi
echo "sudo $*" >>"$LOG"
if [ -n "${APT_LOCK:-}" ] && [[ " $* " = *" apt-get "* ]] && ! flock -n "$APT_LOCK" true; then
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
if [ -n "${INTERRUPT_INSTALL:-}" ] && [ "$1" = env ] && [[ " $* " = *" install "* ]]; then
  kill -TERM "$PPID"
  exit 1
fi
cat >/dev/null'
# Nothing is installed: every package a command needs is asked for. After the install,
# the list of installed packages holds those asked for and, with tinyproxy, the
# dependency apt brings with it (logrotate, with a timer); the proxies' packages and
# logrotate list the service and timer files they brought.
stub dpkg-query 'if [ "$1" = -L ]; then
  case "$2" in
    tinyproxy) printf "%s\n" /etc/init.d/tinyproxy /lib/systemd/system/tinyproxy.service /usr/bin/tinyproxy ;;
    dante-server) printf "%s\n" /etc/init.d/danted /lib/systemd/system/danted.service /lib/systemd/system/danted@.service ;;
    logrotate) printf "%s\n" /etc/cron.daily/logrotate /lib/systemd/system/logrotate.service /lib/systemd/system/logrotate.timer ;;
    *) exit 1 ;;
  esac
  exit 0
fi
if [ "$1" = -W ] && [ $# -eq 2 ]; then
  asked="$(sed -n "s/.*apt-get install .*--no-install-recommends //p" "$LOG" | tr " " "\n" | sed "/^$/d")"
  for p in $asked; do echo "ii  $p"; done
  if grep -qx tinyproxy <<<"$asked"; then echo "ii  logrotate"; fi
  exit 0
fi
exit 1'
for tool in apt-get useradd adduser usermod chpasswd userdel groupadd ctest xvfb-run \
  update-desktop-database xdg-mime systemctl update-rc.d; do
  stub "$tool" "echo \"$tool \$*\" >>\"\$LOG\""
done
# cmake makes the build folder it is given, and a build leaves the programs in bin/.
stub cmake 'echo "cmake $*" >>"$LOG"
if [ "$1" = --build ]; then
  mkdir -p "$2/bin"
  for p in quorix pixoro; do printf "#!/bin/sh\n" >"$2/bin/$p"; chmod +x "$2/bin/$p"; done
  exit 0
fi
while [ $# -gt 0 ]; do if [ "$1" = -B ]; then mkdir -p "$2"; fi; shift; done'

run() { # script [arguments]: runs it as a user would, without a display
  env -u DISPLAY -u WAYLAND_DISPLAY LF_POLICY_RC_D="$work/policy-rc.d" PATH="$stubs:$PATH" LOG="$log" ACCOUNTS="$accounts" HOME="$work/home" \
    XDG_DATA_HOME="$work/data" "$tree/scripts/$1" "${@:2}" </dev/null
}

installed() { # the packages the recorded commands asked apt to install
  sed -n 's/.*apt-get install .*--no-install-recommends //p' "$log" | tr ' ' '\n' | sed '/^$/d' | sort -u
}

test_only=(libgtest-dev libgmock-dev libbenchmark-dev libopenjp2-tools imagemagick ghostscript openbox
  tinyproxy dante-server microsocks libgif-dev libglib2.0-bin)

expect_no_account_made() {
  if grep -E '(^|sudo )(useradd|adduser|usermod|chpasswd|groupadd)( |$)' "$log"; then
    fail "$1 made or changed an account"
  fi
}

# The folder and the options of each cmake configuration recorded so far.
configurations() {
  sed -n 's/^cmake -S [^ ]* -B \([^ ]*\) \(.*\)$/\1 \2/p' "$log"
}

case "$case_name" in
run-installs-only-what-the-programs-need)
  run run.sh >"$work/out" 2>&1 || fail "run.sh ended with $?: $(cat "$work/out")"
  packages="$(installed)"
  [ -n "$packages" ] || fail "run.sh asked for no package on a machine without any"
  for p in cmake g++ libwxgtk3.2-dev libcairo2-dev libfribidi-dev libharfbuzz-dev fonts-dejavu-core xvfb xauth \
    xdg-utils file; do
    grep -qx -- "$p" <<<"$packages" || fail "run.sh does not install $p"
  done
  for p in "${test_only[@]}"; do
    if grep -qx -- "$p" <<<"$packages"; then fail "run.sh installs the test-only package $p"; fi
  done
  expect_no_account_made run.sh
  build="$(configurations | cut -d' ' -f1)"
  grep -qx "xvfb-run .* $build/bin/quorix" "$log" || fail "run.sh did not start the manager it built in $build"
  ;;
tests-install-their-peers-and-make-no-account)
  run test.sh >"$work/out" 2>&1 || fail "test.sh ended with $?: $(cat "$work/out")"
  packages="$(installed)"
  for p in libfribidi-dev libharfbuzz-dev "${test_only[@]}"; do
    grep -qx -- "$p" <<<"$packages" || fail "test.sh does not install $p"
  done
  expect_no_account_made test.sh
  ;;
one-build-folder-per-configuration)
  run run.sh >"$work/out" 2>&1 || fail "run.sh ended with $?: $(cat "$work/out")"
  run test.sh >"$work/out" 2>&1 || fail "test.sh ended with $?: $(cat "$work/out")"
  configurations >"$work/configurations"
  [ "$(wc -l <"$work/configurations")" -ge 4 ] || fail "fewer configurations than expected"
  folders="$(cut -d' ' -f1 "$work/configurations" | sort -u)"
  while read -r folder; do
    kinds="$(grep "^$folder " "$work/configurations" | sort -u | wc -l)"
    [ "$kinds" -eq 1 ] || fail "$folder is configured in $kinds ways: $(grep "^$folder " "$work/configurations")"
  done <<<"$folders"
  ;;
desktop-entry-for-the-editor-run-built)
  run run.sh >"$work/out" 2>&1 || fail "run.sh ended with $?: $(cat "$work/out")"
  build="$(configurations | cut -d' ' -f1)"
  run install-desktop.sh >"$work/out" 2>&1 || fail "install-desktop.sh after run.sh: $(cat "$work/out")"
  entry="$work/data/applications/lanternfolio-pixoro.desktop"
  grep -qxF "Exec=$build/bin/pixoro %f" "$entry" || fail "the entry does not start $build/bin/pixoro: $(cat "$entry")"
  grep -q "xdg-mime default lanternfolio-pixoro.desktop image/jpeg" "$log" || fail "not made the JPEG program"
  # Run again over links the user made in the entry's place and in that of the file it is
  # written to first: both links are replaced and the files they lead to stay as they were.
  for link in "$entry" "$entry.new"; do
    printf 'mine\n' >"$work/home/$(basename "$link").keep"
    ln -sfn "$work/home/$(basename "$link").keep" "$link"
  done
  run install-desktop.sh >"$work/out" 2>&1 || fail "install-desktop.sh over links: $(cat "$work/out")"
  for link in "$entry" "$entry.new"; do
    [ "$(cat "$work/home/$(basename "$link").keep")" = mine ] || fail "written through the link $link"
  done
  [ -f "$entry" ] && [ ! -L "$entry" ] || fail "the entry is still a link"
  grep -qxF "Exec=$build/bin/pixoro %f" "$entry" || fail "the entry written over a link: $(cat "$entry")"
  # Without a build the command says where it looked and fails.
  rm -rf "$build"
  if run install-desktop.sh >"$work/out" 2>&1; then fail "install-desktop.sh without an editor succeeded"; fi
  grep -q "no editor at $build/bin/pixoro" "$work/out" || fail "unexpected message: $(cat "$work/out")"
  ;;
desktop-entry-read-by-glib-and-xdg-open)
  # The editor in folders of awkward names: the entry as GLib reads it (gio launch) and
  # as xdg-open reads it without a desktop environment (its generic mode, the default
  # program set by xdg-mime) starts a stand-in editor that records its arguments, and it
  # is given the picture and nothing else. (The picture's own folder is a tamer one:
  # xdg-open reads backslashes out of the path of the file it is given.)
  for tool in gio xdg-open xdg-mime file; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh tests installs it)"
  done
  # A session of no desktop environment, in folders of the case at hand.
  session() {
    env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin HOME="$work/home" \
      XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" RECORD="$work/record" "$@" </dev/null
  }
  index=0
  while IFS= read -r name; do
    index=$((index + 1))
    [ "$name" = "<line end>" ] && name=$'line\nend'
    folder="$work/odd$index/$name"
    editor="$folder/tree/build/relwithdebinfo/bin/pixoro"
    mkdir -p "$(dirname "$editor")" && cp -a "$tree/scripts" "$tree/resources" "$folder/tree/"
    printf '#!/bin/sh\nprintf "%%s\\0" "$@" >"$RECORD.part" && mv "$RECORD.part" "$RECORD"\n' >"$editor"
    chmod +x "$editor"
    picture="$work/pictures $index/ü picture.jpg"
    mkdir -p "$(dirname "$picture")"
    printf '\377\330\377\340\000\020JFIF\000\001\001\000\000\001\000\001\000\000\377\331' >"$picture"
    printf '%s\0' "$picture" >"$work/expected"
    data="$work/data$index" config="$work/config$index"
    session "$folder/tree/scripts/install-desktop.sh" >"$work/out" 2>&1 ||
      fail "[$name] install-desktop.sh ended with $?: $(cat "$work/out")"
    entry="$data/applications/lanternfolio-pixoro.desktop"
    grep -q "^Made it the default program for JPEG images" "$work/out" || fail "[$name] not told: $(cat "$work/out")"
    # No quotes where the path needs none.
    if [ "$index" -eq 1 ]; then
      grep -qxF "Exec=$editor %f" "$entry" || fail "[$name] the entry does not name the editor as it is: $(cat "$entry")"
    fi
    for launcher in "gio launch" xdg-open; do
      rm -f "$work/record"
      if [ "$launcher" = xdg-open ]; then
        session DISPLAY=:65000 xdg-open "$picture" >"$work/out" 2>&1 ||
          fail "[$name] xdg-open ended with $?: $(cat "$work/out") (Exec: $(grep ^Exec= "$entry"))"
      else
        session gio launch "$entry" "$picture" >"$work/out" 2>&1 ||
          fail "[$name] gio launch ended with $?: $(cat "$work/out") (Exec: $(grep ^Exec= "$entry"))"
      fi
      # gio launch does not wait for the program it starts.
      for _ in $(seq 1 100); do [ -e "$work/record" ] && break; sleep 0.05; done
      [ -e "$work/record" ] || fail "[$name] $launcher did not start the editor ($(cat "$work/out")): $(cat "$entry")"
      cmp -s "$work/record" "$work/expected" ||
        fail "[$name] $launcher gave the editor other arguments: $(tr '\0' '|' <"$work/record")"
    done
  done <<'EOF'
plain
with  spaces
"double" and 'single' quotes
$dollar and `backquote` and $(command)
100% & more %f %%
back\slash \\ \n
ÜTF-8 ñame 写真
a&b|c;d<e>f ~g *?[h] #i (j)
<line end>
EOF
  ;;
desktop-entry-refused-where-a-launcher-cannot-read-it)
  # A data folder whose name xdg-open cuts: nothing written, and the user told why.
  mkdir -p "$tree/build/relwithdebinfo/bin" && printf '#!/bin/sh\n' >"$tree/build/relwithdebinfo/bin/pixoro"
  chmod +x "$tree/build/relwithdebinfo/bin/pixoro"
  for data in "$work/data home" "$work/data:home" "$work/data\\home" "$work/data%home" "relative/data"; do
    rm -rf "$work/config"
    if env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$data" \
      "$tree/scripts/install-desktop.sh" >"$work/out" 2>"$work/err" </dev/null; then
      fail "[$data] registered in a folder xdg-open does not read: $(cat "$work/out")"
    fi
    grep -q "Did not register the editor" "$work/err" || fail "[$data] not told why: $(cat "$work/out" "$work/err")"
    [ ! -s "$work/out" ] || fail "[$data] told of something done: $(cat "$work/out")"
    [ ! -e "$data" ] && [ ! -e "$work/config" ] || fail "[$data] something was written"
  done
  # Without xdg-mime the entry is written, and the user is told it is not the JPEG default.
  bare="$work/bare-bin"
  mkdir -p "$bare"
  ln -s /usr/bin/* "$bare/"
  rm -f "$bare/xdg-mime"
  if env -i PATH="$bare" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$tree/scripts/install-desktop.sh" >"$work/out" 2>"$work/err" </dev/null; then
    fail "without xdg-mime the command reported success: $(cat "$work/out")"
  fi
  [ -e "$work/data/applications/lanternfolio-pixoro.desktop" ] || fail "without xdg-mime no entry was written"
  grep -q "Wrote the desktop entry" "$work/out" && ! grep -q "Made it" "$work/out" ||
    fail "without xdg-mime: $(cat "$work/out")"
  grep -q "xdg-mime is missing (install the package xdg-utils" "$work/err" || fail "not told: $(cat "$work/err")"
  ;;
old-socks-account-removed-only-with-its-old-password)
  # The account an earlier version made, with the hash in two of the methods a system
  # stores (SHA-512 crypt and yescrypt), or with a password changed since, locked,
  # empty, unreadable (sudo refused) or absent. "unchecked": nothing removed, and the
  # user is told on stderr that it could not be checked, not that it is safe.
  hash() { perl -e 'print crypt($ARGV[0], $ARGV[1])' "$1" "$2"; }
  while IFS='|' read -r what stored refused removed told; do
    rm -f "$accounts"/* && : >"$log"
    [ "$stored" = none ] || printf '%s' "$stored" >"$accounts/lfsockstest"
    SHADOW_REFUSED="$refused" run install-deps.sh programs >"$work/out" 2>"$work/err" ||
      fail "$what: install-deps.sh ended with $?: $(cat "$work/out" "$work/err")"
    if [ "$removed" = unchecked ]; then
      if grep -q userdel "$log"; then fail "$what: an account was removed"; fi
      if grep -qi "left the account\|no longer has" "$work/out" "$work/err"; then
        fail "$what: told the account is safe: $(cat "$work/out" "$work/err")"
      fi
      grep -q "Could not check" "$work/err" && grep -q "sudo userdel lfsockstest" "$work/err" ||
        fail "$what: not told to check and remove it (on stderr): $(cat "$work/out" "$work/err")"
    elif [ "$removed" = yes ]; then
      grep -qx "sudo userdel lfsockstest" "$log" || fail "$what: the account was not removed"
      grep -q "Removed the account lfsockstest" "$work/out" || fail "$what: the removal was not told: $(cat "$work/out")"
    else
      if grep -q userdel "$log"; then fail "$what: an account was removed"; fi
    fi
    if [ -n "$told" ] && ! grep -q "$told" "$work/out" "$work/err"; then
      fail "$what: not told \"$told\": $(cat "$work/out" "$work/err")"
    fi
    if [ "$stored" = none ] && grep -q "getent shadow" "$log"; then fail "$what: the password was read"; fi
    expect_no_account_made "$what"
  done <<EOF
old password, SHA-512|$(hash lfsockstest-pw '$6$Kq2oZr1x$')||yes
old password, yescrypt|$(hash lfsockstest-pw '$y$j9T$nBuBv0UxABLgghSCwbo/7.$')||yes
password changed since|$(hash another-password '$6$Kq2oZr1x$')||no|no longer has the password
locked with the old password|!$(hash lfsockstest-pw '$6$Kq2oZr1x$')||no|is locked, but it still has the password
locked twice|!!$(hash lfsockstest-pw '$y$j9T$nBuBv0UxABLgghSCwbo/7.$')||no|unlocking it (passwd -u)
locked with another password|!$(hash another-password '$6$Kq2oZr1x$')||no|no longer has the password
locked without a password|!||no|no longer has the password
shadow unreadable|$(hash lfsockstest-pw '$6$Kq2oZr1x$')|1|unchecked
empty password field|||unchecked
no account|none||no
EOF
  ;;
interrupted-install-removes-the-service-policy)
  # The install ends by a signal while apt runs: the policy that keeps apt from starting
  # services, made by the script, goes with it; one the script did not make stays.
  policy="$work/policy-rc.d"
  if INTERRUPT_INSTALL=1 run install-deps.sh programs >"$work/out" 2>&1; then fail "the interrupted install succeeded"; fi
  grep -q "sudo tee $policy" "$log" || fail "no policy was made"
  grep -qx "sudo rm -f $policy" "$log" || fail "the policy was left after the interruption"
  : >"$log" && : >"$policy"
  if INTERRUPT_INSTALL=1 run install-deps.sh programs >"$work/out" 2>&1; then fail "the interrupted install succeeded"; fi
  if grep -q "$policy" "$log"; then fail "a policy the script did not make was touched"; fi
  ;;
services-of-new-packages-stay-off-at-boot)
  # Installing the proxies enables their services at every boot: the install step turns
  # off those of the packages it installed, through systemd or, without it, the init
  # scripts. run.sh installs no package with a service and turns nothing off.
  run install-deps.sh tests >"$work/out" 2>&1 || fail "install-deps.sh tests ended with $?: $(cat "$work/out")"
  disabled="$(sed -n 's/^sudo systemctl disable --quiet //p' "$log" | tr ' ' '\n')"
  for unit in tinyproxy.service danted.service logrotate.service logrotate.timer; do
    grep -qx "$unit" <<<"$disabled" || fail "$unit, which the install enabled, was not turned off"
  done
  if grep -q "@" <<<"$disabled"; then fail "a template unit was named: $disabled"; fi
  grep -q "Turned off the services" "$work/out" || fail "not told: $(cat "$work/out")"
  : >"$log"
  # A machine without systemctl: the stubs and the system's commands, but for that one.
  bare="$work/bare-bin"
  mkdir -p "$bare"
  ln -s /usr/sbin/* "$bare/" 2>/dev/null || true
  ln -sf /usr/bin/* "$bare/"
  ln -sf "$stubs"/* "$bare/"
  rm -f "$bare/systemctl"
  env -u DISPLAY LF_POLICY_RC_D="$work/policy-rc.d" PATH="$bare" LOG="$log" ACCOUNTS="$accounts" \
    HOME="$work/home" "$tree/scripts/install-deps.sh" tests >"$work/out" 2>&1 </dev/null ||
    fail "install-deps.sh tests without systemd ended with $?: $(cat "$work/out")"
  grep -qx "sudo update-rc.d tinyproxy disable" "$log" && grep -qx "sudo update-rc.d danted disable" "$log" ||
    fail "without systemd the init scripts were not turned off"
  : >"$log"
  run install-deps.sh programs >"$work/out" 2>&1 || fail "install-deps.sh programs ended with $?: $(cat "$work/out")"
  if grep -E "systemctl|update-rc.d" "$log"; then fail "run.sh's install turned a service off"; fi
  ;;
install-waits-for-the-package-lock)
  # Another apt holds the lock, as the automatic updates of a freshly started machine do:
  # the install says so and waits, then installs once the lock is free; held past the
  # limit, it stops, naming the holder, having installed nothing.
  lock="$work/apt.lock"
  : >"$lock"
  hold_lock() { # seconds: holds the lock in the background and returns once it is held
    flock --no-fork "$lock" sleep "$1" >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 600); do flock -n "$lock" true || return 0; sleep 0.1; done
    fail "the lock was never taken"
  }
  # The lock is let go only once the install has said it waits: a lock held for a fixed
  # time could be gone before a slow machine's install first asks for it.
  hold_lock 300
  APT_LOCK="$lock" LF_APT_LOCK_RETRY=1 LF_APT_LOCK_WAIT=300 run install-deps.sh programs >"$work/out" 2>&1 &
  install=$!
  for _ in $(seq 1200); do
    grep -q "Waiting for the package manager's lock" "$work/out" && break
    kill -0 "$install" 2>/dev/null || break
    sleep 0.1
  done
  kill "$holder" 2>/dev/null || true
  wait "$install" || fail "install-deps.sh ended with $? although the lock was let go: $(cat "$work/out")"
  grep -q "Waiting for the package manager's lock, which process 4242 (unattended-upgr) holds" "$work/out" ||
    fail "the wait was not told: $(cat "$work/out")"
  [ "$(grep -c 'apt-get update' "$log")" -ge 2 ] || fail "apt-get update was not tried again"
  [ -n "$(installed)" ] || fail "nothing was installed after the lock was let go"
  if grep -q "Could not get lock" "$work/out"; then fail "a refusal that was waited out was shown: $(cat "$work/out")"; fi
  wait "$holder" 2>/dev/null || true
  : >"$log"
  hold_lock 120
  if APT_LOCK="$lock" LF_APT_LOCK_RETRY=1 LF_APT_LOCK_WAIT=2 run install-deps.sh programs >"$work/out" 2>&1; then
    fail "install-deps.sh succeeded while the lock stayed held"
  fi
  kill "$holder" 2>/dev/null || true
  grep -q "Gave up after waiting 2 seconds for the package manager's lock, which process 4242 (unattended-upgr)" \
    "$work/out" || fail "giving up was not told: $(cat "$work/out")"
  [ -z "$(installed)" ] || fail "packages were installed without the lock"
  ;;
programs-configure-without-the-test-packages)
  # run.sh's own configuration, with the test framework and the benchmark library
  # as if not installed.
  run run.sh >"$work/out" 2>&1 || fail "run.sh ended with $?: $(cat "$work/out")"
  read -r -a options <<<"$(configurations | cut -d' ' -f2-)"
  cmake -S "$src" -B "$work/build" "${options[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/out" 2>&1 ||
    fail "the programs' configuration needs a test-only package: $(grep -A4 'CMake Error' "$work/out")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "passed: $case_name"
