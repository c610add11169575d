#!/usr/bin/env bash
# The release package: what an installer copies onto the PLC PC.
#
#   scripts/package.sh [--no-build] [--out DIR]
#
# Builds the win32 preset (unless --no-build), then puts into
# DIR/tervolan-drivers-<version>/ (DIR: build/package):
#   drivers/<name>.dio   every driver of drivers/ (each folder with a
#                        CMakeLists.txt is one; its .dio must have been built)
#   examples/*.ini       the example parameter files (not the damaged one kept
#                        for the checker)
#   INSTALL.md           the install note (docs/install.md)
#   SHA256SUMS           a checksum of every file above
# and zips that folder into DIR/tervolan-drivers-<version>.zip. Then it checks
# each .dio with the cross objdump: exactly one export, DriverEntry; imports
# from system DLLs only; corvane.dio imports nothing from APPLICOM.dll (it
# loads the card library at run time). Exit status 0 when the package is
# built and passes every check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build_tree=1
out=$root/build/package
while [ $# -gt 0 ]; do
    case $1 in
    --no-build) build_tree=0; shift ;;
    --out) out=$2; shift 2 ;;
    *) echo "usage: scripts/package.sh [--no-build] [--out DIR]" >&2; exit 2 ;;
    esac
done

win32=${TERVOLAN_WIN32_BUILD:-$root/build/win32}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
# The DLLs a driver may import: Windows' own.
system_dlls="KERNEL32.dll;msvcrt.dll;USER32.dll;GDI32.dll;COMCTL32.dll;ADVAPI32.dll;COMDLG32.dll;SHELL32.dll;WINMM.dll;VERSION.dll;ole32.dll;OLEAUT32.dll"

if [ "$build_tree" -eq 1 ]; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32
fi

version=$(sed -nE 's/^project\(tervolan_drivers VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
if commit=$(git rev-parse --short HEAD 2>/dev/null); then version=$version-$commit; fi
name=tervolan-drivers-$version
stage=$out/$name
mkdir -p "$out"
rm -rf "$out"/tervolan-drivers-*  # earlier packages, finished or not
mkdir -p "$stage/drivers" "$stage/examples"

drivers=()
for list in drivers/*/CMakeLists.txt; do
    driver=$(basename "$(dirname "$list")")
    dio=$win32/drivers/$driver/$driver.dio
    if [ ! -f "$dio" ]; then
        echo "package: $dio is missing (is $driver in drivers/CMakeLists.txt, and the win32 tree built?)" >&2
        exit 1
    fi
    cp "$dio" "$stage/drivers/"
    drivers+=("$driver")
done
for example in examples/*.ini; do
    case $example in *-damaged.ini) continue ;; esac
    cp "$example" "$stage/examples/"
done
cp docs/install.md "$stage/INSTALL.md"
(cd "$stage" && find . -type f ! -name SHA256SUMS | sort | xargs sha256sum >SHA256SUMS)
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")

failed=0
for driver in "${drivers[@]}"; do
    dio=$stage/drivers/$driver.dio
    if ! cmake -DDLL="$dio" -DOBJDUMP="$objdump" -DEXPECTED=DriverEntry "-DIMPORTS=$system_dlls" \
        -P cmake/CheckExportList.cmake >"$out/$driver-check.log" 2>&1; then
        echo "package: $driver.dio fails its check:" >&2
        cat "$out/$driver-check.log" >&2
        failed=1
        continue
    fi
    imports=$("$objdump" -p "$dio" | sed -nE 's/^\s*DLL Name: (.*)$/\1/p' | tr '\n' ' ')
    if grep -qi applicom <<<"$imports"; then
        echo "package: $driver.dio imports the card library ($imports)" >&2
        failed=1
        continue
    fi
    echo "package: $driver.dio exports DriverEntry alone, imports $imports"
done
[ "$failed" -eq 0 ] || exit 1
echo "package: $out/$name.zip (${#drivers[@]} drivers: ${drivers[*]})"
