# Shared by the scripts: installing what a fresh machine lacks, and configuring builds.
# Sourced, not run.

MARQUILL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The Debian packages a build and its tests need.
MARQUILL_PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libbenchmark-dev
  libutf8proc-dev nlohmann-json3-dev libpugixml-dev
  qt6-base-dev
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

# What the Windows program's build and its tests under Wine add. dpkg-dev unpacks source
# packages; xauth lets xvfb-run-style tools start a private X server.
MARQUILL_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 dpkg-dev googletest
  wine64 xvfb
)

# Prints the folder of utf8proc's source, fetched once into .deps/ from Debian's source
# package of the very version the Linux build links, so that both programs cut text into
# the same characters. apt checks the files against the archive's signed index; the
# system's own apt configuration is left as it is.
marquill_utf8proc_source() {
  local version deps="$MARQUILL_ROOT/.deps"
  version=$(dpkg-query -W -f='${source:Version}' libutf8proc-dev)
  local upstream=${version%-*}
  local tree="$deps/utf8proc-$upstream"
  if [ ! -f "$tree/utf8proc.c" ]; then
    local apt_dir="$deps/apt"
    mkdir -p "$apt_dir/sources.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
    # The system's own archives, for source packages.
    local found=0
    for file in /etc/apt/sources.list.d/*.sources; do
      [ -f "$file" ] || continue
      sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.d/$(basename "$file")"
      found=1
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.d/system.list"
      [ -s "$apt_dir/sources.d/system.list" ] && found=1
    fi
    [ "$found" -eq 1 ] || { echo "no apt sources to fetch utf8proc's source from" >&2; return 1; }
    local options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.d"
                   -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    apt-get "${options[@]}" update -qq >&2
    (cd "$deps/src" && apt-get "${options[@]}" source -qq "utf8proc=$version" >&2)
    rm -rf "$tree"
    mv "$deps/src/utf8proc-$upstream" "$tree"
    rm -rf "$deps/src"
  fi
  echo "$tree"
}
