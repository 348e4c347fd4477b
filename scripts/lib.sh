# Shared by the scripts: installing what a fresh machine lacks, and configuring builds.
# Sourced, not run.

MARQUILL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The Debian packages a build and its tests need. qt6-wayland is Qt's Wayland platform
# plugin: without it the window cannot open on a Wayland desktop. libwayland-dev: the Qt
# widget set asks the compositor whether it draws frames. fonts-noto-color-emoji
# has the emoji sequences the Qt pane's tests draw as one glyph each, fonts-lohit-deva the
# Devanagari conjuncts they select through.
MARQUILL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libbenchmark-dev
  libutf8proc-dev nlohmann-json3-dev libpugixml-dev
  qt6-base-dev qt6-wayland libwayland-dev fonts-noto-color-emoji fonts-lohit-deva
  # The accessibility test: an X server, a session bus, the accessibility bus, and
  # pyatspi to read the window as a screen reader does (gdbus turns accessibility on).
  xvfb dbus-daemon at-spi2-core python3-pyatspi libglib2.0-bin
)

# What the tests add: weston, whose headless backend the program runs on through Qt's
# Wayland plugin; xdotool presses weston's keybindings on the X server its X11 backend
# runs in.
MARQUILL_TEST_PACKAGES=(weston xdotool)

# What making and checking the release files adds (scripts/package): dpkg-dev has
# dpkg-shlibdeps and dpkg-buildflags, CPack finds the programs to strip with file, git
# gives the commit's time, python3 writes the zip; lintian, desktop-file-utils and
# appstream check the Debian package.
MARQUILL_PACKAGE_PACKAGES=(
  dpkg-dev file git python3
  lintian desktop-file-utils appstream
)

# Installs the named packages that are not installed yet; apt-get update runs once, and
# only when something is missing.
marquill_install() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing ${missing[*]}" >&2
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# What the Windows program's build and its tests under Wine add. dpkg-dev unpacks
# utf8proc's source package; googletest is GoogleTest's source, built for Windows;
# fonts-wine has the glyphs Wine draws its title bar buttons with.
MARQUILL_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev googletest
  wine64 fonts-wine xvfb
)

# Puts Symbola, emoji in outlines, into the Wine prefix's own font folder: Wine draws no
# colour bitmap faces (Noto Color Emoji), and the Win32 pane's fallback faces find their
# emoji there. It is fetched from Debian's fonts-symbola (checked by apt against the
# archive's signed index) and unpacked into .deps/, never installed on the system, where
# fontconfig would prefer it to the colour emoji of the Qt program and its tests.
marquill_wine_emoji_font() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" deps="$MARQUILL_ROOT/.deps/fonts-symbola"
  [ -f "$fonts/Symbola_hint.ttf" ] && return 0
  if [ ! -f "$deps/.complete" ]; then
    rm -rf "$deps"
    mkdir -p "$deps"
    (cd "$deps" && apt-get download fonts-symbola >/dev/null 2>&1 && dpkg-deb -x fonts-symbola_*.deb tree) || {
      echo "fonts-symbola could not be fetched: emoji in the Win32 pane show as boxes" >&2
      return 0
    }
    touch "$deps/.complete"
  fi
  cp "$deps"/tree/usr/share/fonts/truetype/ancient-scripts/Symbola*.ttf "$fonts/" 2>/dev/null || true
}

# Prints the folder of the source of a library that Debian has for Linux only, for the
# Windows build: fetched once into .deps/ from Debian's source package of the very version
# that the named -dev package installs, so that both programs are built from the same
# code (utf8proc cuts text into the same characters in both). apt checks the files
# against the archive's signed index; the system's own apt configuration is left as it is.
#   marquill_debian_source libutf8proc-dev
marquill_debian_source() {
  local dev_package=$1 deps="$MARQUILL_ROOT/.deps" source version
  source=$(dpkg-query -W -f='${source:Package}' "$dev_package")
  version=$(dpkg-query -W -f='${source:Version}' "$dev_package")
  local upstream=${version%-*}
  local tree="$deps/$source-$upstream"
  if [ ! -f "$tree/.complete" ]; then
    local apt_dir="$deps/apt"
    mkdir -p "$apt_dir/sources.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    # The system's own archives, for source packages.
    local found=0 file
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.d/$(basename "$file")"
      found=1
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.d/system.list"
      [ -s "$apt_dir/sources.d/system.list" ] && found=1
    fi
    [ "$found" -eq 1 ] || { echo "no apt sources to fetch $source's source from" >&2; return 1; }
    local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.d"
                   -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    # The files land in the project's folder, which apt's own user may not reach.
    [ "$(id -u)" -eq 0 ] && options+=(-o "APT::Sandbox::User=root")
    [ -n "$(ls -A "$apt_dir/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${options[@]}" update -qq >&2
    local unpack="$deps/src-$source"
    rm -rf "$unpack" "$tree"
    mkdir -p "$unpack"
    (cd "$unpack" && apt-get "${options[@]}" source -qq "$source=$version" >&2)
    mv "$unpack/$source-$upstream" "$tree"
    rm -rf "$unpack"
    touch "$tree/.complete"
  fi
  echo "$tree"
}

# Starts a session for Windows programs: a private Xvfb, a Wine prefix of the project's
# own in build-windows/wineprefix (made on first use), Wine's debug output and crash
# dialog off. Sets MARQUILL_WINE and DISPLAY, WINEPREFIX, WINEDEBUG; the EXIT trap stops
# this prefix's wineserver and the X server, and nothing else.
marquill_wine_session() {
  MARQUILL_WINE=/usr/lib/wine/wine64
  [ -x "$MARQUILL_WINE" ] || MARQUILL_WINE=$(command -v wine64 || command -v wine)
  MARQUILL_WINESERVER=/usr/lib/wine/wineserver
  [ -x "$MARQUILL_WINESERVER" ] || MARQUILL_WINESERVER=$(command -v wineserver)
  export WINEPREFIX="$MARQUILL_ROOT/build-windows/wineprefix"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or Gecko into the prefix

  MARQUILL_DISPLAY_FILE=$(mktemp)
  # -noreset: a server that resets when its last client leaves refuses the next one a moment.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$MARQUILL_DISPLAY_FILE" >/dev/null 2>&1 &
  MARQUILL_XVFB=$!
  trap marquill_end_wine_session EXIT
  for _ in $(seq 100); do [ -s "$MARQUILL_DISPLAY_FILE" ] && break; sleep 0.1; done
  [ -s "$MARQUILL_DISPLAY_FILE" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$MARQUILL_DISPLAY_FILE")"

  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix $WINEPREFIX" >&2
    timeout 300 "$MARQUILL_WINE" wineboot --init >/dev/null 2>&1
    timeout 120 "$MARQUILL_WINESERVER" --wait
    # Wine's own fonts (Marlett draws the title bar's buttons), where Wine looks for them.
    [ -d /usr/share/wine/fonts ] && cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  marquill_wine_emoji_font
  # Windows draw their own frames (there is no window manager); a crash ends the program
  # instead of opening winedbg's dialog.
  local x11='HKCU\Software\Wine\X11 Driver'
  timeout 60 "$MARQUILL_WINE" reg add "$x11" /v Managed /d N /f >/dev/null 2>&1
  timeout 60 "$MARQUILL_WINE" reg add "$x11" /v Decorated /d Y /f >/dev/null 2>&1
  timeout 60 "$MARQUILL_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

marquill_end_wine_session() {
  timeout 30 "$MARQUILL_WINESERVER" -k >/dev/null 2>&1 || true
  kill "$MARQUILL_XVFB" 2>/dev/null || true
  rm -f "$MARQUILL_DISPLAY_FILE"
}
