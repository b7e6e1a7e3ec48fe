VERSION 5.00
Object = "{7C55B5B3-D5C9-4635-B55A-5B71109BEFAC}#1.0#0"; "TamsikSplitter.ocx"
Begin VB.Form frmSplitterDemo 
   Caption         =   "Splitter Demo"
   ClientHeight    =   6000
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   9000
   LinkTopic       =   "Form1"
   ScaleHeight     =   6000
   ScaleWidth      =   9000
   StartUpPosition =   3  'Windows Default
   Begin TamsikSplitter.tqvSplitter2 splMain 
      Height          =   5760
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   8760
      _ExtentX        =   15452
      _ExtentY        =   10160
      Style           =   0
      SplitterTop     =   3600
      Begin TamsikSplitter.tqvSplitter2 splTop 
         Height          =   3570
         Left            =   0
         TabIndex        =   1
         Top             =   0
         Width           =   8760
         _ExtentX        =   15452
         _ExtentY        =   6297
         Style           =   0
         MinHorizontalSize=   1200
         SplitterLeft    =   3000
         SplitterOrientation=   1
         Begin VB.ListBox lstProjects 
            Height          =   3570
            Left            =   0
            TabIndex        =   2
            Top             =   0
            Width           =   2970
         End
         Begin VB.TextBox txtDetails 
            Height          =   3570
            Left            =   3060
            MultiLine       =   -1  'True
            TabIndex        =   3
            Top             =   0
            Width           =   5700
         End
      End
      Begin VB.TextBox txtLog 
         Height          =   2100
         Left            =   0
         MultiLine       =   -1  'True
         TabIndex        =   4
         Top             =   3660
         Width           =   8760
      End
   End
End
Attribute VB_Name = "frmSplitterDemo"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

Private Sub splMain_Resize()
    ' The lower pane shows the bar's place.
    txtLog.Text = "Bar at " & splMain.SplitterTop & " twips"
End Sub
