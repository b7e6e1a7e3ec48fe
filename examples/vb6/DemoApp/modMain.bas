Attribute VB_Name = "modMain"
Option Explicit

' Start-up and shared state of the demo application.

Private Declare Function GetTickCount Lib "kernel32" () As Long
Private Declare Function GetUserName Lib "advapi32.dll" Alias "GetUserNameA" _
    (ByVal lpBuffer As String, nSize As Long) As Long

Public Type AppSettings
    UserName As String
    AutoSave As Boolean
    Interval As Integer
End Type

Public Const APP_KEY As String = "Software\Tamsik\Demo"
Public Const MAX_ORDERS As Long = 100

Public gSettings As AppSettings
Public gcolCustomers As Collection

#If DEBUG_LOG Then
Private mlStarted As Long
#End If

'============================================================
' Main: the program starts here.
'============================================================
Public Sub Main()
    On Error GoTo Main_Error

    Set gcolCustomers = New Collection
    LoadSettings
#If DEBUG_LOG Then
    mlStarted = GetTickCount()
#End If
    frmMain.Show
    Exit Sub

Main_Error:
    MsgBox "Error " & Err.Number & ": " & Err.Description, vbCritical, App.Title
End Sub

Private Sub LoadSettings()
    Dim sBuffer As String
    Dim lSize As Long

    sBuffer = String$(255, 0)
    lSize = Len(sBuffer)
    If GetUserName(sBuffer, lSize) <> 0 Then
        gSettings.UserName = Left$(sBuffer, lSize - 1)
    End If
    gSettings.AutoSave = CBool(GetSetting(App.Title, "Options", "AutoSave", "False"))
    gSettings.Interval = CInt(GetSetting(App.Title, "Options", "Interval", "5"))
End Sub

' Finds a customer by name; answers Nothing when there is none.
Public Function FindCustomer(ByVal sName As String) As CCustomer
    Dim oCustomer As CCustomer

    For Each oCustomer In gcolCustomers
        If StrComp(oCustomer.Name, sName, vbTextCompare) = 0 Then
            Set FindCustomer = oCustomer
            Exit Function
        End If
    Next oCustomer
End Function

Public Function ElapsedSeconds() As Double
#If DEBUG_LOG Then
    ElapsedSeconds = (GetTickCount() - mlStarted) / 1000#
#Else
    ElapsedSeconds = 0
#End If
End Function
