# The command benchmark's yardstick: the add-in's "Insert error handling into entire project." with
# its default options (the Plain template, then line numbers from 0 in steps of 1, a blank after the
# number, blank and comment lines and Dims left unnumbered) done in one pass over each file, written
# to FILE.out. It knows the statements the benchmark's generated projects hold (BenchProject.h), not
# every VB statement; the benchmark checks that its output equals the saved files byte for byte.
BEGIN { RS = "\r\n"; ORS = "\r\n" }

FNR == 1 {
    if (out != "")
        close(out)
    out = FILENAME ".out"
    module = ""; number = 0; inBody = 0; declaring = 0
}

# The header after the declaration: a numbered jump and an empty line; the body's state begins.
function header() {
    print number++ " On Error GoTo " name "_ErrorHandler" > out
    print "" > out
    inBody = 1; previousContinues = 0; previousSelect = 0; awaitingCase = 0
}

# The footer before the End line: an empty line, the numbered Exit, the handler.
function footer() {
    print "" > out
    print number++ " Exit " kind > out
    print "" > out
    print name "_ErrorHandler:" > out
    print "    MsgBox \"Error \" & Err.Number & \": \" & Err.Description & vbCrLf & _" > out
    print "        \"in " module "." name ", line \" & Erl, vbExclamation, App.Title" > out
}

# Whether a body line takes a number, from the line itself (trimmed: t; first character c) and the
# lines above it. The cheap tests come first; the keyword tests run only for the letters they need.
function takesNumber(t, c, continues) {
    if (previousContinues || awaitingCase || previousSelect || t == "" || c == "'")
        return 0
    if (continues)
        return c == "I" && t ~ /^If[ \t]/
    if (substr(t, length(t)) == ":")
        return 0
    if (index("DSFPGOCTE#", c) && t ~ /^(Dim|Sub|Function|Private|Public|Property|Friend|Global|Option|Const|Declare|Type|End Type|End Function|End Sub|End Property|Static Sub|Static Function|Static Property)([ \t]|$)|^#/)
        return 0
    if (index(t, ":") && t ~ /^[A-Za-z][A-Za-z0-9_]*:([^=]|$)/)
        return 0
    if (index("0123456789.", c) && t ~ /^[0-9.]+([ \t]|$)/)
        return 0
    return 1
}

# One line inside a body: the End line gets the footer before it and ends the body.
function body(line,    t, c, continues) {
    t = line
    c = substr(t, 1, 1)
    if (c == " " || c == "\t") {
        match(t, /[^ \t]/)
        t = RSTART ? substr(t, RSTART) : ""
        c = substr(t, 1, 1)
    }
    if (c == "E" && t ~ /^End (Sub|Function|Property)([ \t]|$)/) {
        footer()
        print line > out
        inBody = 0
        return
    }
    if (t ~ /[ \t]$/)
        sub(/[ \t]+$/, "", t)
    continues = substr(t, length(t)) == "_"
    if (takesNumber(t, c, continues))
        print number++ " " line > out
    else
        print line > out
    previousContinues = continues
    if (t != "" && c != "'") {
        previousSelect = c == "S" && t ~ /^Select Case[ \t]/
        if (previousSelect)
            awaitingCase = 1
        else if (c == "C" && t ~ /^Case[ \t]/)
            awaitingCase = 0
    }
}

{
    line = $0
    if (inBody) {
        body(line)
        next
    }
    if (module == "" && line ~ /^Attribute VB_Name = "/) {
        module = line
        sub(/^Attribute VB_Name = "/, "", module)
        sub(/".*/, "", module)
    }
    print line > out
    if (declaring) {
        if (line !~ /_[ \t]*$/) {
            declaring = 0
            header()
        }
        next
    }
    if (line ~ /^((Public|Private|Friend|Global) )?(Static )?(Sub|Function|Property (Get|Let|Set)) /) {
        match(line, /(Sub|Function|Property (Get|Let|Set)) [A-Za-z0-9_]+/)
        declared = substr(line, RSTART, RLENGTH)
        name = declared
        sub(/.* /, "", name)
        kind = toupper(declared)
        sub(/ .*/, "", kind)
        if (line ~ /_[ \t]*$/)
            declaring = 1
        else
            header()
    }
}
