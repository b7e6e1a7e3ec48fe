# The benchmark's comparison: one pass over VB modules that puts a header after each procedure's
# declaration (after its continuation lines) and a footer before each End line, writing FILE.out.
BEGIN { RS = "\r\n"; ORS = "\r\n" }
FNR == 1 { if (out != "") close(out); out = FILENAME ".out"; pending = 0 }
{
    line = $0
    if (line ~ /^(End Sub|End Function|End Property)/) {
        print "' ---- Code Body Ends ---- (Bench)" > out
        print "\tExit " kind > out
        print name "_ErrorHandler:" > out
        print "    Debug.Print \"" name " failed\"" > out
        print "    Resume Next" > out
    }
    print line > out
    if (line ~ /^((Public|Private|Friend) )?(Static )?(Sub|Function|Property) /) {
        match(line, /(Sub|Function|Property) [A-Za-z0-9_]+/)
        split(substr(line, RSTART, RLENGTH), words, " ")
        kind = words[1]; name = words[2]; pending = 1
    }
    if (pending && line !~ /_[ \t]*$/) {
        print "On Error GoTo " name "_ErrorHandler" > out
        print "' ---- Code Body Starts ----  (Bench)" > out
        pending = 0
    }
}
