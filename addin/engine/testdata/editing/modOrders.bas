Attribute VB_Name = "modOrders"
Option Explicit

Private mTotal As Long

' Adds an order.
' Second comment line.
Public Sub AddOrder(ByVal Id As Long, _
                    ByVal Qty As Long)
    ' leading body comment
    Dim x As Long
    x = Id * Qty
    mTotal = mTotal + x
End Sub

Private Function Describe(ByVal Kind As Long) As String
    Select Case Kind
        ' first comment inside the select
        Case 1
            Describe = "one"
        Case Else
            Describe = "other: " & CStr(Kind)
    End Select
End Function

Public Property Get Total() As Long
    Total = mTotal
    Exit Property
End Property

Public Property Let Total(ByVal Value As Long)
    If Value < 0 Then
        mTotal = 0
    Else
        mTotal = Value
    End If
End Property

Static Sub Counter()
    Dim n As Long
    n = n + 1
Retry:
    If n > 3 Then GoTo Retry
End Sub

Sub Handled()
    Debug.Print "before"
    On Error Goto 0 ' back to the default
    Debug.Print "with ""quotes"""
    Call AddOrder(1, _
        2)
End Sub

Sub Tiny()
End Sub

Function Last() As Long
    Last = 1
End Function
' trailing comment after the last procedure
' and another
