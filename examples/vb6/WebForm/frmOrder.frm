VERSION 5.00
Object = "{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0"; "MSCOMCTL.OCX"
Begin VB.Form frmOrder 
   Caption         =   "Order & Delivery"
   ClientHeight    =   5400
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   7200
   LinkTopic       =   "Form1"
   ScaleHeight     =   5400
   ScaleWidth      =   7200
   StartUpPosition =   3  'Windows Default
   Begin VB.Timer tmrClock 
      Interval        =   1000
      Left            =   6600
      Top             =   4800
   End
   Begin VB.PictureBox picLogo 
      Height          =   600
      Left            =   150
      Picture         =   "frmOrder.frx":0033
      ScaleHeight     =   540
      ScaleWidth      =   540
      TabIndex        =   0
      Top             =   150
      Width           =   600
   End
   Begin VB.Label lblTitle 
      Caption         =   "Orders <new> & open"
      BeginProperty Font 
         Name            =   "Tahoma"
         Size            =   12
         Charset         =   0
         Weight          =   700
         Underline       =   0   'False
         Italic          =   0   'False
         Strikethrough   =   0   'False
      EndProperty
      Height          =   375
      Left            =   900
      TabIndex        =   1
      Top             =   150
      Width           =   3000
   End
   Begin VB.TextBox txtName 
      Height          =   300
      Left            =   150
      MaxLength       =   30
      TabIndex        =   2
      Top             =   900
      Width           =   3000
   End
   Begin VB.TextBox txtPassword 
      Height          =   300
      Left            =   3300
      MaxLength       =   12
      PasswordChar    =   "*"
      TabIndex        =   3
      Top             =   900
      Width           =   1500
   End
   Begin VB.TextBox txtNotes 
      Height          =   900
      Left            =   150
      MultiLine       =   -1  'True
      TabIndex        =   4
      Top             =   1500
      Width           =   3000
   End
   Begin VB.ListBox lstItems 
      Height          =   900
      ItemData        =   "frmOrder.frx":0000
      Left            =   3300
      List            =   "frmOrder.frx":0000
      TabIndex        =   5
      Top             =   1500
      Width           =   1500
   End
   Begin VB.ComboBox cboCountry 
      Height          =   315
      Left            =   4950
      List            =   "frmOrder.frx":0021
      TabIndex        =   6
      Top             =   1500
      Width           =   1500
   End
   Begin VB.CheckBox chkGift 
      Caption         =   "Gift wrapping"
      Height          =   255
      Left            =   150
      TabIndex        =   7
      Top             =   2700
      Value           =   1  'Checked
      Width           =   1500
   End
   Begin VB.OptionButton optShip 
      Caption         =   "Post"
      Height          =   255
      Index           =   0
      Left            =   1800
      TabIndex        =   8
      Top             =   2700
      Value           =   -1  'True
      Width           =   1200
   End
   Begin VB.OptionButton optShip 
      Caption         =   "Courier"
      Height          =   255
      Index           =   1
      Left            =   3150
      TabIndex        =   9
      Top             =   2700
      Width           =   1200
   End
   Begin MSComctlLib.ListView lvwLines 
      Height          =   1200
      Left            =   150
      TabIndex        =   10
      Top             =   3150
      Width           =   6300
      _ExtentX        =   11113
      _ExtentY        =   2117
      View            =   3
      _Version        =   393217
   End
   Begin VB.Image imgStamp 
      Height          =   480
      Left            =   6600
      Top             =   150
      Width           =   480
   End
   Begin VB.CommandButton cmdSend 
      Caption         =   "Submit order"
      Height          =   375
      Left            =   150
      TabIndex        =   11
      Top             =   4500
      Width           =   1500
   End
   Begin VB.CommandButton cmdClear 
      Caption         =   "Reset"
      Height          =   375
      Left            =   1800
      TabIndex        =   12
      Top             =   4500
      Width           =   1500
   End
   Begin VB.CommandButton cmdHelp 
      Caption         =   "Help"
      Height          =   375
      Left            =   3450
      TabIndex        =   13
      Top             =   4500
      Width           =   1500
   End
   Begin VB.Menu mnuFile 
      Caption         =   "&File"
   End
End
Attribute VB_Name = "frmOrder"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private mlOrders As Long

Private Sub cmdSend_Click()
    Dim sName As String
    sName = txtName.Text
    If Len(sName) = 0 Then
        MsgBox "Please enter a name"
    Else
        MsgBox "Thank you, " & sName
    End If
End Sub

Private Sub cmdHelp_Click()
    MsgBox "Fill in the order and press Submit."
End Sub

Private Sub txtName_KeyPress(KeyAscii As Integer)
    If KeyAscii = 13 Then cmdSend_Click
End Sub

Private Sub optShip_Click(Index As Integer)
    chkGift.Value = 0
End Sub

Private Sub Form_Load()
    mlOrders = 0
    txtName.Text = ""
End Sub

Private Sub Form_Click()
    mlOrders = mlOrders + 1
End Sub

Private Sub Form_Resize()
    lvwLines.Width = ScaleWidth - 300
End Sub

Private Function CountItems(ByVal sFirst As String, _
                            ByVal sLast As String) As Long
    Dim i As Integer, n As Long
    For i = 0 To lstItems.ListCount - 1
        n = n + 1
    Next i
    CountItems = n
End Function
