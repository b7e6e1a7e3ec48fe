#!/usr/bin/env bash
# The main job: the add-in Pilvex at work in the development environment stand-in (vb6ide) on the
# example project group, as a user would use it. It sets up a fresh machine folder, installs and
# registers the add-in, opens the group and runs a working session: error handling into a module
# and a form, line numbers, a comment header, error handling out of another module, compiling,
# saving; then it shows what changed. It works in a machine folder of its own under $TMPDIR (else
# /tmp), removed when it ends. --help prints its usage.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: bash scripts/demo.sh [--help]
The main job: the add-in Pilvex at work in the development environment stand-in (vb6ide) on the
example project group, then the build manager Plindor on the example build project in a
source-control database. It works in a machine folder of its own under $TMPDIR (else /tmp), removed
when it ends; the first run builds the programs it uses (CMAKE_BUILD_PARALLEL_LEVEL=<jobs> takes fewer
cores than all).
  DEMO_PRESET=<preset>   build and run that preset's programs (default dev)
  DEMO_BUILD=<dir>       run the programs built in that folder, without set-up or build
USAGE
}
case "$*" in
  "") ;;
  --help | -h)
    usage
    exit 0 ;;
  *)
    echo "demo: unknown argument: $1" >&2
    usage >&2
    exit 2 ;;
esac
cd "$(dirname "$0")/.."
preset="${DEMO_PRESET:-dev}"
say() { printf '\n== %s\n' "$*"; }

if [ -n "${DEMO_BUILD:-}" ]; then
  # The programs built already in that folder (the README's excerpt test): no set-up, no build.
  bin="$(cd "$DEMO_BUILD" && pwd)"
else
  bash scripts/setup.sh
  # On every core unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise. From nothing, the programs take
  # about 22 minutes of processor time to compile (measured: 1080 s user and 220 s system).
  say "Building vb6ide, the add-in and the registry tool (the first run takes about 3 minutes on 8 idle cores)"
  cmake --preset "$preset" >/dev/null
  # dorrin, the to-do list component, only for the README's examples, which register it.
  # Quiet while the build is clean; on a failure, the compiler's and linker's messages and nothing else.
  # The output is kept in memory, so a demo ended during the build leaves no file behind.
  if ! build_output="$(cmake --build --preset "$preset" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" \
    --target vb6ide pilvex pilvex_server tamsik-reg tamsik-ss plindor regsvr32 TamsikSplitter dorrin 2>&1)"; then
    grep -E '^FAILED: |: (fatal )?error: |undefined reference|^ninja: build stopped' <<<"$build_output" ||
      tail -n 40 <<<"$build_output"
    echo "demo: the build failed" >&2
    exit 1
  fi
  bin="$PWD/build/$preset"
fi
ide="$bin/platform/tools/vb6ide/vb6ide"
reg="$bin/platform/win/tamsik-reg"
for program in "$ide" "$reg" "$bin/platform/sourcesafe/tamsik-ss" "$bin/builder/plindor" "$bin/platform/tools/regsvr32/regsvr32" "$bin/splitter/TamsikSplitter.ocx" "$bin/addin/server/pilvex" "$bin/addin/server/Pilvex.so"; do
  [ -e "$program" ] || { echo "demo: $program was not built" >&2; exit 1; }
done

machine="$(mktemp -d "${TMPDIR:-/tmp}/pilvex-demo.XXXXXX")"
# Source control leaves read-only copies behind; the folder goes whole however the demo ends.
trap 'chmod -R u+w "$machine"; rm -rf "$machine"' EXIT
export TAMSIK_MACHINE="$machine"
drive="$machine/drive_c"
addin="$drive/Program Files/Pilvex"
mkdir -p "$addin" "$drive/Projects"
cp examples/vb6 -r "$drive/Projects/Before"      # untouched, to compare with at the end
cp examples/vb6 -r "$drive/Projects/Work"        # the copy the session works on
mkdir -p "$drive/Projects/Work/bin"               # the projects' output folder
group="$drive/Projects/Work/Demo.vbg"

say "Installing Pilvex in C:\\Program Files\\Pilvex and starting it once by hand"
cp "$bin/addin/server/pilvex" "$bin/addin/server/Pilvex.so" "$addin/"
cp -r examples/templates "$addin/Templates"
"$addin/pilvex" </dev/null
# The user ticks "Loaded/Unloaded" and "Load on Startup" in the Add-In Manager.
sed -i 's/^Pilvex.Connect=0/Pilvex.Connect=1/' "$drive/Windows/vbaddin.ini"
options='HKEY_CURRENT_USER\Software\Tamsik\Pilvex\Options'
"$reg" set "$options" "Default Template" Plain >/dev/null
"$reg" set "$options" "Comment Template" $'\'---------------------------------------------------------\r\n\' Procedure : %ProcName%\r\n\' Module    : %ModuleName% (%ProjectName%)\r\n\'---------------------------------------------------------' >/dev/null
"$reg" set 'HKEY_CURRENT_USER\Software\Tamsik\Pilvex' DisableSplash True >/dev/null
echo "Default template: Plain (Templates\\Plain.hdr and .ftr); splash window switched off"

# The output of vb6ide, a little shortened: the progress window's status lines are counted, not listed.
show() {
  awk '
    /^Window frmMessage/ { inwin = 1; lines = 0; next }
    inwin && /^  \| / { lines++; if (lines <= 3) print "      " substr($0, 5); next }
    inwin && /^  / { print "    progress window: " substr($0, 3); next }
    { if (inwin && lines > 3) print "      (" lines - 3 " more status lines)"; inwin = 0 }
    /^(Loaded project|Connected add-in|Disconnected add-in|Saved |Compiled |Selected |Cursor at)/ { print "  " $0; next }
    /^Clicked / { print "  " $0; next }
    /^Pressed / { next }
    { print "  " $0 }
    END { if (inwin && lines > 3) print "      (" lines - 3 " more status lines)" }'
}

say "An earlier session: error handling into the class CCustomer, saved"
cat >"$machine/session.txt" <<'SCRIPT'

select CCustomer
click "Project Window Module/Class Folder" "Insert Error Handling into Class/Module"
windows
press frmMessage cmdOK
save DemoApp
SCRIPT
"$ide" "$group" --script "$machine/session.txt" | show

say "Today's session in vb6ide"
cat >"$machine/session.txt" <<'SCRIPT'

# Error handling into a module and a form, from the project window's context menus
select modUtil
click "Project Window Module/Class Folder" "Insert Error Handling into Class/Module"
windows
press frmMessage cmdOK
select frmMain
click "Project Window Form Folder" "Insert Error Handling into form."
windows
press frmMessage cmdOK
# Line numbers into both
select modUtil
click "Project Window Module/Class Folder" "Insert Line-Numbers into Class/Module"
windows
press frmMessage cmdOK
select frmMain
click "Project Window Form Folder" "Insert Line-Numbers into form."
windows
press frmMessage cmdOK
# A comment header at the procedure under the cursor, from the code window's context menu
select COrder DemoLib
cursor 46
click "Code Window" "Pilvex insert" "Comment block"
# The error handling out of CCustomer again
select CCustomer
click "Project Window Module/Class Folder" "Remove Error Handling from Class/Module"
windows
press frmMessage cmdOK
# Compile (the structure check of every module) and save
compile DemoLib
compile DemoApp
save
SCRIPT
"$ide" "$group" --script "$machine/session.txt" | show

say "What changed in the source files (unified diff, Before -> Work)"
(cd "$drive/Projects" && diff -ru --strip-trailing-cr -x bin -x '*.frx' Before Work) | sed 's/^/  /' || true

# The build manager on the example build project, its projects in a source-control database: the
# database made from the examples by their script, today's session checked in, the queue put in
# dependency order and saved, the database chosen and logged into (the machine's own account logs in
# without a password). Then a build from the command line that gets the latest sources first and
# keeps references up to date; a colleague's change that breaks the library's compatibility is
# checked in, and a second build gets it and brings the report's reference along. The build log and
# the event log go beside the program ($bin/builder).
say "Source control: the example projects in a database, today's session checked in"
ss="$bin/platform/sourcesafe/tamsik-ss"
TAMSIK_SS="$ss" bash examples/sourcesafe/make-demo-db.sh "$drive/SourceSafe" | sed 's/^/  /'
# The build project expects the projects in ..\vb6: the working folder moves there.
mv "$drive/SourceSafe/work" "$drive/Projects/vb6"
mkdir -p "$drive/Projects/vb6/bin"                # the projects' output folder
"$ss" workfold '$/Demo' 'C:\Projects\vb6' | sed 's/^/  /'
(
  cd "$drive/Projects"
  { diff -rq -x bin -x mssccprj.scc -x .gitattributes Work vb6 || true; } | while read -r line; do
    case $line in
      "Files Work/"*" differ")
        file=${line#Files Work/}
        file=${file%% and *}
        "$ss" checkout "\$/Demo/$file" -c "Today's session" >/dev/null
        cp "Work/$file" "vb6/$file"
        "$ss" checkin "\$/Demo/$file" -c "Today's session" >/dev/null
        echo "  checked in $file" ;;
      *) echo "  not in the database: $line" ;;
    esac
  done
)

say "The build manager: Demo.bpf, the queue arranged and saved, the database chosen and logged into"
cp -r examples/builder "$drive/Projects/"
"$reg" set 'HKEY_CLASSES_ROOT\VisualBasic.Project\shell\open\command' "" "\"Z:$ide\" \"%1\"" >/dev/null
plindor="$bin/builder/plindor"
# Its window uses the splitter control, installed and registered as the control's setup would.
mkdir -p "$drive/Windows/System32"
cp "$bin/splitter/TamsikSplitter.ocx" "$drive/Windows/System32/"
"$bin/platform/tools/regsvr32/regsvr32" 'C:\Windows\System32\TamsikSplitter.ocx' | sed 's/^/  /'
logs="$bin/builder/Logs"
(
  cd "$drive/Projects/builder"
  sed -i -e 's/^changerefs=False/changerefs=True/' -e 's/^getonbuild=False/getonbuild=True/' Demo.bpf
  "$plindor" --do 'click File "Open Build Project"' --do 'answer Demo.bpf' \
      --do 'queue "Arrange Queued Items" 1' --do 'click File "Save Build Project"' --do 'list queue' \
      --do 'click Tools "Select VSS Source"' --do 'answer C:\SourceSafe\vss\srcsafe.ini' --do 'answer cmdOK' \
      --do 'list status' | sed 's/^/  /'
  say "plindor Demo.bpf: the latest sources got, the queue built, the registration script saved"
  "$plindor" Demo.bpf --answer cmdOK --answer OK --do 'list queue' --do 'list status' \
      --do 'click File "Generate VBScript"' --do 'answer Register.svb' | sed 's/^/  /'
  say "The registration script"
  sed 's/^/  /' Register.svb
  say "The report's reference to the library"
  grep -a 'DemoLib.dll#' DemoReport/DemoReport.vbp | sed 's/^/  /'
  say "A colleague changes the library, breaking its compatibility, and checks it in"
  colleague="$drive/Projects/Colleague"
  mkdir -p "$colleague"
  "$ss" checkout '$/Demo/DemoLib/COrder.cls' --local "$colleague/COrder.cls" >/dev/null
  printf 'Public Sub Archive()\r\nEnd Sub\r\n' >> "$colleague/COrder.cls"
  "$ss" checkin '$/Demo/DemoLib/COrder.cls' -c "Orders can be archived" | sed 's/^/  /'
  sed -i 's/^breakcompat=False/breakcompat=True/' Demo.bpf
  say "Built again: the change got from the database, the report's reference follows"
  "$plindor" Demo.bpf --answer cmdOK --answer OK --do 'list status' | sed 's/^/  /'
  tail -n 2 ../vb6/DemoLib/COrder.cls | sed 's/^/  /'
  grep -a 'DemoLib.dll#' DemoReport/DemoReport.vbp | sed 's/^/  /'
  say "The build manager's event log (the last lines)"
  cat "$logs/"*.log | tail -12 | sed 's/^/  /'
)

say "Done."
