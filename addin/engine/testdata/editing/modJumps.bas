Attribute VB_Name = "modJumps"
Option Explicit

Private n As Long

' Each of these jumps to one of its own line numbers.
Public Sub Again()
10      n = n + 1
20      If n < 3 Then GoTo 10
End Sub

Public Sub Subroutine()
        GoSub 100
        Exit Sub
100     n = n + 1
        Return
End Sub

Public Sub Retry()
        On Error GoTo Handler
10      n = 1 / n
        Exit Sub
Handler:
        n = 1
        Resume 10
End Sub

Public Function Choose(ByVal k As Long) As Long
        On k GoTo 10, 20
        Exit Function
10      Choose = 1
        Exit Function
20      Choose = 2
End Function

Public Sub Dispatch(ByVal k As Long)
        On k GoSub 10, _
            20
        Exit Sub
10      n = 1
        Return
20      n = 2
        Return
End Sub

Public Sub Handled()
        On Error GoTo 100
        n = 1 / n
        Exit Sub
100     n = 0
End Sub

Public Sub Implied(ByVal k As Long)
        If k > 0 Then 10 Else 20
10      n = 1
20      n = 2
End Sub

Public Sub Recover()
        On Error GoTo Fail
10      n = n + 1
        Exit Sub
Fail:
        If n < 3 Then Resume 10
End Sub

Public Sub Fallback()
        On Error GoTo Fail
10      n = 1 / n
20      n = n + 1
        Exit Sub
Fail:
        If n > 3 Then Resume Next Else Resume 20
End Sub

' Each of these tests Erl against its own line numbers.
Public Sub Located()
        On Error GoTo Fail
10      n = 1 / n
20      n = 2 / n
        Exit Sub
Fail:
        If Erl = 20 Then Resume Next
        n = 0
End Sub

Public Sub Sorted()
        On Error GoTo Fail
10      n = 1 / n
20      n = 2 / n
        Exit Sub
Fail:
        Select Case Erl
        Case 10: n = 1
        Case Else: n = 2
        End Select
End Sub

' None of these jumps to a line number.
Public Sub Named()
        If n > 3 Then GoTo Fin
        n = n + 1
Fin:
        Debug.Print "GoTo 10" ' GoTo 10
End Sub

Public Sub Lenient()
        On Error GoTo Handler
10      n = 1 / n
        Exit Sub
Handler:
        Resume Next
End Sub

Public Sub Switched()
10      On Error GoTo 0
20      n = 1 / n
30      On Error GoTo -1
End Sub

Public Sub Repeated()
        On Error GoTo Handler
10      n = 1 / n
        Exit Sub
Handler:
        n = 1
        Resume 0
End Sub

Public Sub Guarded()
        If n = 0 Then On Error GoTo 0
        n = 1 / n
End Sub

Public Sub Reported()
        On Error GoTo Fail
10      n = 1 / n
        Exit Sub
Fail:
        If Erl <> 0 Then Debug.Print "line " & Erl
End Sub
