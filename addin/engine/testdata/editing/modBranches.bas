Attribute VB_Name = "modBranches"
Option Explicit

Private mValue As Long

Public Property Get Value() As Long: Value = mValue: End Property

Public Sub Reset(): mValue = 0: End Sub

#If Win32 Then
Private Function Measure(ByVal Size As Long) As Long
#Else
Private Function Measure(ByVal Size As Integer) As Integer
#End If
    Measure = Size * 2
    mValue = Measure
End Function

#If Win32 Then
Public Sub Report()
    Debug.Print "32-bit"
    mValue = 32
End Sub
#Else
Public Sub Report()
    Debug.Print "16-bit"
    mValue = 16
End Sub
#End If

Public Function Classify(ByVal Kind As Long) As String
    Select Case Kind
#If Win32 Then
    Case 1
        Classify = "one"
#Else
    Case 1, 2
        Classify = "small"
#End If
    Case Else
        Classify = "other"
    End Select
    Select Case Kind
        ' nothing to choose from yet
    End Select
End Function
