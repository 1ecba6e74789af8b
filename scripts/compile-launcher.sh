#!/usr/bin/env bash
# The build trees' compiler launcher: compile-launcher.sh SOURCE_ROOT COMPILER ARGS...
#
# Compiles go through ccache, with paths below SOURCE_ROOT hashed relative to
# it and the build folder left out of the hash, so clones of one commit in
# other folders share what each compiled. A precompiled header holds absolute
# paths of its clone, so it is always compiled here, never taken from the
# cache, and beside it goes a checksum of what it was made from (its flags
# and the headers it read, paths made relative) that ccache hashes in its
# place when a file is compiled with it.
set -euo pipefail
root=$1
shift

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_PCH_EXTSUM=1
# On a miss the compiler's own dependency list, not a second run of the
# preprocessor (ccache still preprocesses files that use a precompiled header).
export CCACHE_DEPEND=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${KS_CCACHE_SIZE:-10G}

# CMake names the precompiled header's source by its absolute path behind
# -Xclang, where ccache does not look for paths: made relative to the build
# folder, it hashes alike in every clone.
arguments=()
output="" depfile="" pch=0 previous=""
for argument in "$@"; do
  case "$previous" in
    -o) output=$argument ;;
    -MF) depfile=$argument ;;
    -Xclang) [[ "$argument" == "$PWD"/* ]] && argument=${argument#"$PWD"/} ;;
  esac
  [ "$argument" = "-emit-pch" ] && pch=1
  arguments+=("$argument")
  previous=$argument
done
set -- "${arguments[@]}"

if [ "$pch" = 0 ] || ! command -v ccache > /dev/null; then
  command -v ccache > /dev/null && exec ccache "$@"
  exec "$@"
fi

"$@"
# The dependency file lists the header itself and everything it included.
{
  printf '%s\n' "$@" | grep -v -e "^$output\$" -e "^$depfile\$" | sed "s|$root|@|g"
  sed -e 's/\\$//' -e 's/^[^:]*: //' "$depfile" | tr ' ' '\n' | grep -v '^$' | while read -r file; do
    printf '%s\n' "${file#"$root"}"
    cat "$file"
  done
} | sha256sum > "$output.sum.tmp"
mv "$output.sum.tmp" "$output.sum"
