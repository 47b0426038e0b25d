#!/usr/bin/env bash
# Checks of the source that need no build: the format, and that no layer
# includes a header of a layer above it.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

# Format: .clang-format at the root, applied with clang-format -i.
mapfile -t sources < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                                     'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' 'app/*.cpp' 'app/*.h')
if ! clang-format --dry-run --Werror "${sources[@]}" 2>/tmp/pantrix-format.$$; then
    grep -E '^[^ ].*: (error|warning):' /tmp/pantrix-format.$$ | sed -E 's/:[0-9]+:[0-9]+: .*//' | sort -u \
        | sed 's/^/not formatted: /'
    echo "Run: clang-format -i <file> (the files above)"
    status=1
fi
rm -f /tmp/pantrix-format.$$

# Layers: each folder of src/ may include only the folders listed for it.
# A folder always may include itself.
declare -A allowed=(
    [core]=""
    [passwords]=""
    [sheets]="core"
    [platform]="core"
    [db]="core platform"
    [database]="core platform db"
    [options]="core platform db"
    [trade]="core platform db options sheets reportgrid/model"
    [widgets]="core platform db options sheets trade"
    [reportgrid/model]="core"
    [reportgrid/view]="core platform db options sheets trade widgets reportgrid/model"
    [reports]="core platform db options trade reportgrid/model"
    [print/engine]=""
    [print/templates]="core platform db options"
    [print/forms]="core platform db options trade widgets reportgrid/model reportgrid/view print/engine print/templates"
)
layer_of() {   # the layer a path below src/ belongs to
    local path=$1
    for two in reportgrid/model reportgrid/view print/engine print/templates print/forms; do
        [[ $path == $two/* ]] && { echo "$two"; return; }
    done
    echo "${path%%/*}"
}
while IFS= read -r file; do
    rel=${file#src/}
    from=$(layer_of "$rel")
    [[ $from == PrjForms ]] && continue   # the windows stand on everything
    [[ -v allowed[$from] ]] || { echo "no layer rule for $file"; status=1; continue; }
    while IFS=: read -r line target; do
        to=$(layer_of "$target")
        [[ $to == "$from" ]] && continue
        [[ " ${allowed[$from]} " == *" $to "* ]] && continue
        echo "$file:$line: the layer $from includes $target ($to is above it)"
        status=1
    done < <(grep -noE '^#include "[^"]+"' "$file" | sed -E 's/^([0-9]+):#include "(.*)"/\1:\2/' \
             | grep -E ':(core|passwords|sheets|platform|db|database|options|trade|widgets|reportgrid|reports|print|PrjForms|Demand|Doc|Exchange|Options|Pick|PriceList|Reports|Shell|SqlConsole|StoreAdmin|Users|Vocs)/')
done < <(git ls-files -- 'src/*.cpp' 'src/*.h' | grep -v '^src/PrjForms/')

# Windows of the program's own administration: Shell stands on StoreAdmin,
# SqlConsole and Users, and none of those three includes Shell or another of them.
for folder in StoreAdmin SqlConsole Users; do
    while IFS= read -r hit; do
        echo "$hit: $folder includes a window folder it must not (only Shell stands on it)"
        status=1
    done < <(git ls-files -- "src/PrjForms/$folder/*.cpp" "src/PrjForms/$folder/*.h" | xargs -r grep -HnE '^#include "(Shell|StoreAdmin|SqlConsole|Users)/' \
             | grep -v "#include \"$folder/")
done

[ $status -eq 0 ] && echo "Format and layers: clean."
exit $status
