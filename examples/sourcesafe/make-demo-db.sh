#!/usr/bin/env bash
# Creates a small source-control database from the example VB6 projects, for the demo.
#
#   examples/sourcesafe/make-demo-db.sh [TARGET]     (--help: the usage)
#
# TARGET (default: a new folder under ${TMPDIR:-/tmp}) receives
#   vss/srcsafe.ini, vss/srcsafe.db   the database, made the default one (registry value
#                                     HKEY_CURRENT_USER\Software\Tamsik\SourceSafe\SrcSafeIni in the
#                                     machine folder that TAMSIK_MACHINE names)
#   work/                             a copy of examples/vb6 added as the project $/Demo: every file is
#                                     checked in and so read-only, and each project folder has the
#                                     binding file mssccprj.scc that names its project ($/Demo/DemoApp...)
#
# The account that runs the script (id -un) is a user of the database and logs in automatically
# (Automatic_Login = Yes: the operating system's account, never a variable), so
# VSSDatabase.Open() without arguments - what the add-in calls - opens it. The script itself logs in
# with passwords handed over in the environment, like any other client. Admin's and the user's
# passwords are random and not kept anywhere: the demo never needs them again. The administration command is $TAMSIK_SS, else build/dev's tamsik-ss;
# TAMSIK_DEMO_KDF_ITERATIONS, when set, lowers the cost of the password hash (the tests use it).
set -euo pipefail

usage() {
    cat <<'USAGE'
usage: examples/sourcesafe/make-demo-db.sh [TARGET]
Creates a source-control database from the example VB6 projects in TARGET (default: a new folder
under ${TMPDIR:-/tmp}): vss/srcsafe.ini and vss/srcsafe.db, the database, made the default one of the
machine folder that TAMSIK_MACHINE names; work/, the example projects checked in as $/Demo (every
file read-only), a binding file mssccprj.scc in each project folder. The account that runs it logs in
without a password. TARGET must not hold a database yet.
  TAMSIK_SS=<program>               the administration command (default build/dev's tamsik-ss)
  TAMSIK_DEMO_KDF_ITERATIONS=<n>    a lower cost of the password hash (for tests)
USAGE
}
case ${1:-} in
    -h | --help)
        usage
        exit 0 ;;
    -*)
        echo "make-demo-db.sh: unknown option: $1" >&2
        usage >&2
        exit 2 ;;
esac

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
ss=${TAMSIK_SS:-$repo/build/dev/platform/sourcesafe/tamsik-ss}
if [[ ! -x $ss ]]; then
    echo "make-demo-db.sh: $ss not found; build it first: cmake --build build/dev --target tamsik-ss" >&2
    exit 1
fi

target=${1:-$(mktemp -d "${TMPDIR:-/tmp}/tamsik-demo-vss.XXXXXX")}
target=$(mkdir -p "$target" && cd "$target" && pwd)
if [[ -e $target/vss/srcsafe.ini ]]; then
    echo "make-demo-db.sh: $target/vss/srcsafe.ini exists already" >&2
    exit 1
fi

# The working folder: the example projects, when they are there.
mkdir -p "$target/work"
examples=$repo/examples/vb6
if [[ -d $examples ]]; then
    cp -R "$examples/." "$target/work/"
    rm -rf "$target/work/.gitattributes" "$target/work/bin"
else
    echo "make-demo-db.sh: no example projects in $examples; the database stays empty" >&2
fi

# Random passwords, handed to the command through the environment only.
TAMSIK_DEMO_ADMIN_PW=$(head -c 18 /dev/urandom | base64)
TAMSIK_DEMO_USER_PW=$(head -c 18 /dev/urandom | base64)
export TAMSIK_DEMO_ADMIN_PW TAMSIK_DEMO_USER_PW
user=$(id -un)

kdf=()
if [[ -n ${TAMSIK_DEMO_KDF_ITERATIONS:-} ]]; then kdf=(--kdf-iterations "$TAMSIK_DEMO_KDF_ITERATIONS"); fi
"$ss" create "$target/vss" --automatic-login --default --password-env TAMSIK_DEMO_ADMIN_PW "${kdf[@]}"
if [[ $user != Admin ]]; then
    "$ss" --ini "$target/vss" --password-env TAMSIK_DEMO_ADMIN_PW adduser "$user" --new-password-env TAMSIK_DEMO_USER_PW
fi
if [[ $user == Admin ]]; then TAMSIK_DEMO_USER_PW=$TAMSIK_DEMO_ADMIN_PW; fi

if [[ -n $(ls -A "$target/work") ]]; then
    "$ss" --ini "$target/vss" --user "$user" --password-env TAMSIK_DEMO_USER_PW \
        add "$target/work" --to '$/Demo' -c "Demo projects"

    # One binding file per project folder, one section per project file in it (CR LF lines).
    aux="Z:$(printf '%s' "$target/vss" | tr '/' '\\')"
    while IFS= read -r -d '' vbp; do
        folder=$(dirname "$vbp")
        relative=${folder#"$target/work"}
        scc=$folder/mssccprj.scc
        if [[ ! -e $scc ]]; then
            printf 'SCC = This is a Source Code Control file\r\n' > "$scc"
        fi
        printf '\r\n[%s]\r\nSCC_Aux_Path = "%s"\r\nSCC_Project_Name = "$/Demo%s", BAAAAAAA\r\n' \
            "$(basename "$vbp")" "$aux" "$relative" >> "$scc"
    done < <(find "$target/work" -type f -iname '*.vbp' -print0 | sort -z)
fi
unset TAMSIK_DEMO_ADMIN_PW TAMSIK_DEMO_USER_PW

echo
echo "Demo source-control database: $target/vss/srcsafe.ini (the default database; or set SSDIR=$target/vss)"
echo "Working folder of \$/Demo for $user: $target/work (every file read-only until checked out)"
