VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Begin VB.Form frmMain 
   BorderStyle     =   1  'Fixed Single
   Caption         =   "Demo Orders"
   ClientHeight    =   4785
   ClientLeft      =   45
   ClientTop       =   330
   ClientWidth     =   6975
   BeginProperty Font 
      Name            =   "MS Sans Serif"
      Size            =   8.25
      Charset         =   0
      Weight          =   400
      Underline       =   0   'False
      Italic          =   0   'False
      Strikethrough   =   0   'False
   EndProperty
   LinkTopic       =   "Form1"
   MaxButton       =   0   'False
   ScaleHeight     =   4785
   ScaleWidth      =   6975
   StartUpPosition =   3  'Windows Default
   Begin VB.Timer tmrClock 
      Interval        =   1000
      Left            =   6360
      Top             =   120
   End
   Begin MSComctlLib.ListView lvwOrders 
      Height          =   1935
      Left            =   120
      TabIndex        =   9
      Top             =   2160
      Width           =   6735
      _ExtentX        =   11880
      _ExtentY        =   3413
      View            =   3
      LabelEdit       =   1
      FullRowSelect   =   -1  'True
      _Version        =   393217
      BeginProperty ColumnHeader(1) {BDD1F052-858B-11D1-B16A-00C0F0283628} 
         Text            =   "Article"
         Object.Width           =   2540
      EndProperty
   End
   Begin VB.Frame fraFilter 
      Caption         =   "Filter"
      Height          =   1335
      Left            =   3600
      TabIndex        =   5
      Top             =   600
      Width           =   3255
      Begin VB.CheckBox chkOpenOnly 
         Caption         =   "Open orders only"
         Height          =   255
         Left            =   120
         TabIndex        =   6
         Top             =   240
         Value           =   1  'Checked
         Width           =   2895
      End
      Begin VB.OptionButton optSort 
         Caption         =   "By date"
         Height          =   255
         Index           =   0
         Left            =   120
         TabIndex        =   7
         Top             =   600
         Value           =   -1  'True
         Width           =   1335
      End
      Begin VB.OptionButton optSort 
         Caption         =   "By customer"
         Height          =   255
         Index           =   1
         Left            =   1560
         TabIndex        =   8
         Top             =   600
         Width           =   1455
      End
   End
   Begin VB.TextBox txtCustomer 
      Height          =   285
      Left            =   1320
      MaxLength       =   40
      TabIndex        =   1
      Top             =   120
      Width           =   2175
   End
   Begin VB.CommandButton cmdAction 
      Caption         =   "&Add"
      Default         =   -1  'True
      Height          =   375
      Index           =   0
      Left            =   120
      TabIndex        =   2
      Top             =   4260
      Width           =   1215
   End
   Begin VB.CommandButton cmdAction 
      Caption         =   "&Remove"
      Height          =   375
      Index           =   1
      Left            =   1440
      TabIndex        =   3
      Top             =   4260
      Width           =   1215
   End
   Begin VB.CommandButton cmdAction 
      Cancel          =   -1  'True
      Caption         =   "&Close"
      Height          =   375
      Index           =   2
      Left            =   5640
      TabIndex        =   4
      Top             =   4260
      Width           =   1215
   End
   Begin VB.Label lblCustomer 
      Caption         =   "&Customer:"
      Height          =   255
      Left            =   120
      TabIndex        =   0
      Top             =   150
      Width           =   1095
   End
   Begin VB.Menu mnuFile 
      Caption         =   "&File"
      Begin VB.Menu mnuFileOptions 
         Caption         =   "&Options..."
      End
      Begin VB.Menu mnuFileSep 
         Caption         =   "-"
      End
      Begin VB.Menu mnuFileExit 
         Caption         =   "E&xit"
      End
   End
End
Attribute VB_Name = "frmMain"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

' The main window: a customer, the customer's order lines and the buttons.

Private WithEvents moCustomer As CCustomer
Attribute moCustomer.VB_VarHelpID = -1
Private moOrder As DemoLib.COrder

Private Enum ActionButton
    abAdd = 0
    abRemove = 1
    abClose = 2
End Enum

Private Sub Form_Load()
    On Error GoTo Form_Load_Error

    Set moCustomer = New CCustomer
    Set moOrder = New DemoLib.COrder
    Set moCustomer.CurrentOrder = moOrder
    Caption = App.Title & " - " & gSettings.UserName
    Exit Sub

Form_Load_Error:
    MsgBox "Error " & Err.Number & ": " & Err.Description, vbExclamation, App.Title
    Resume Next
End Sub

Private Sub cmdAction_Click(Index As Integer)
    Select Case Index
        Case abAdd
            AddLine
        Case abRemove
            RemoveSelectedLine
        Case abClose
            Unload Me
    End Select
End Sub

Private Sub AddLine()
    Dim oLine As DemoLib.COrderLine
    Dim oItem As ListItem

    Set oLine = moOrder.AddLine("A-" & NextNumber(), 1, 9.5)
    If oLine Is Nothing Then
        MsgBox "The order refused the line.", vbInformation, App.Title
        Exit Sub
    End If
    Set oItem = lvwOrders.ListItems.Add(, , oLine.Article)
    oItem.Tag = CStr(oLine.Quantity)
End Sub

Private Sub RemoveSelectedLine()
    If lvwOrders.SelectedItem Is Nothing Then Exit Sub
    lvwOrders.ListItems.Remove lvwOrders.SelectedItem.Index
End Sub

Private Sub txtCustomer_Validate(Cancel As Boolean)
    ' A customer needs a name of two letters at least.
    Cancel = (Len(Trim$(txtCustomer.Text)) < 2)
    If Not Cancel Then moCustomer.Name = Trim$(txtCustomer.Text)
End Sub

Private Sub optSort_Click(Index As Integer)
    lvwOrders.SortKey = Index
    lvwOrders.Sorted = True
End Sub

Private Sub tmrClock_Timer()
    Static lTicks As Long

    lTicks = lTicks + 1
    If lTicks Mod 60 = 0 Then
        Debug.Print "Running for " & lTicks & " seconds"
    End If
End Sub

Private Sub moCustomer_Renamed(ByVal OldName As String)
    Debug.Print "Customer " & OldName & " is now " & moCustomer.Name
End Sub

Private Sub mnuFileOptions_Click()
    frmOptions.Show vbModal, Me
End Sub

Private Sub mnuFileExit_Click()
    Unload Me
End Sub

Private Sub Form_Unload(Cancel As Integer)
    Set moCustomer = Nothing
    Set moOrder = Nothing
End Sub
