VERSION 5.00
Begin VB.Form frmOptions 
   BorderStyle     =   3  'Fixed Dialog
   Caption         =   "Options"
   ClientHeight    =   2430
   ClientLeft      =   45
   ClientTop       =   330
   ClientWidth     =   4215
   LinkTopic       =   "Form1"
   MaxButton       =   0   'False
   MinButton       =   0   'False
   ScaleHeight     =   2430
   ScaleWidth      =   4215
   ShowInTaskbar   =   0   'False
   StartUpPosition =   1  'CenterOwner
   Begin VB.CheckBox chkAutoSave 
      Caption         =   "&Save automatically"
      Height          =   255
      Left            =   240
      TabIndex        =   0
      Top             =   240
      Width           =   2295
   End
   Begin VB.TextBox txtInterval 
      Alignment       =   1  'Right Justify
      Height          =   285
      Left            =   2640
      TabIndex        =   2
      Text            =   "5"
      Top             =   660
      Width           =   615
   End
   Begin VB.ComboBox cboUnit 
      Height          =   315
      Left            =   3360
      Style           =   2  'Dropdown List
      TabIndex        =   3
      Top             =   645
      Width           =   735
   End
   Begin VB.CommandButton cmdOK 
      Caption         =   "OK"
      Default         =   -1  'True
      Height          =   375
      Left            =   1680
      TabIndex        =   4
      Top             =   1920
      Width           =   1095
   End
   Begin VB.CommandButton cmdCancel 
      Cancel          =   -1  'True
      Caption         =   "Cancel"
      Height          =   375
      Left            =   2940
      TabIndex        =   5
      Top             =   1920
      Width           =   1095
   End
   Begin VB.Label lblInterval 
      Caption         =   "Save every:"
      Height          =   255
      Left            =   240
      TabIndex        =   1
      Top             =   690
      Width           =   2295
   End
End
Attribute VB_Name = "frmOptions"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private mbChanged As Boolean

Public Property Get Changed() As Boolean
    Changed = mbChanged
End Property

Private Sub Form_Load()
    chkAutoSave.Value = IIf(gSettings.AutoSave, vbChecked, vbUnchecked)
    txtInterval.Text = CStr(gSettings.Interval)
    cboUnit.AddItem "min"
    cboUnit.AddItem "h"
    cboUnit.ListIndex = 0
End Sub

Private Sub cmdOK_Click()
    On Error GoTo cmdOK_Click_Error

    gSettings.AutoSave = (chkAutoSave.Value = vbChecked)
    gSettings.Interval = CInt(txtInterval.Text)
    SaveSetting App.Title, "Options", "AutoSave", CStr(gSettings.AutoSave)
    SaveSetting App.Title, "Options", "Interval", CStr(gSettings.Interval)
    mbChanged = True
    Unload Me
    Exit Sub

cmdOK_Click_Error:
    Select Case Err.Number
        Case 13, 6
            MsgBox "Please enter a number of minutes.", vbExclamation, App.Title
            txtInterval.SetFocus
        Case Else
            MsgBox "Error " & Err.Number & ": " & Err.Description, vbCritical, App.Title
    End Select
End Sub

Private Sub cmdCancel_Click()
    mbChanged = False
    Unload Me
End Sub
