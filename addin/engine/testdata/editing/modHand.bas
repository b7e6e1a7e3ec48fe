Option Explicit

Sub Own()
    On Error GoTo Fail
    Debug.Print 1
    Exit Sub
Fail:
    On Error Goto Own_ErrorHandler
    Resume Next
Own_ErrorHandler:
End Sub

Sub Plain()
    Debug.Print 2
    Debug.Print 3
End Sub
