Attribute VB_Name = "modUtil"
Option Explicit

' String and number helpers.
' Names with accents (Café, naïve, Zoë) and the euro sign € must survive a round trip.

Private Const SEPARATOR As String = ";"

Public Function SplitFields(ByVal sText As String) As Variant
    SplitFields = Split(sText, SEPARATOR)
End Function

' Counts the calls; the counter keeps its value between calls.
Public Static Function NextNumber() As Long
    Dim lCounter As Long

    lCounter = lCounter + 1
    NextNumber = lCounter
End Function

Public Function FormatAmount(ByVal curAmount As Currency, _
                             Optional ByVal bWithSign As Boolean = False, _
                             Optional ByVal sCurrency As String = "EUR") As String
    Dim sResult As String

    sResult = Format$(curAmount, "#,##0.00")
    If bWithSign And curAmount > 0 Then sResult = "+" & sResult
    FormatAmount = sResult & " " & sCurrency
End Function

Public Function SafeDivide(ByVal dNumerator As Double, ByVal dDenominator As Double) As Double
    On Error GoTo SafeDivide_Error

    SafeDivide = dNumerator / dDenominator

SafeDivide_Exit:
    Exit Function

SafeDivide_Error:
    SafeDivide = 0
    Resume SafeDivide_Exit
End Function

' Classifies a quantity for the order list.
Public Function SizeClass(ByVal lQuantity As Long) As String
    Select Case lQuantity
        Case Is < 0
            SizeClass = "invalid"
        Case 0
            SizeClass = "none"
        Case 1 To 9
            SizeClass = "small"
        Case 10 To 99
            SizeClass = "medium"
        Case Else
            SizeClass = "large"
    End Select
End Function

Public Sub Retry(ByVal iTimes As Integer)
    Dim iTry As Integer

    iTry = 0
TryAgain:
    iTry = iTry + 1
    If iTry < iTimes Then GoTo TryAgain
End Sub
