// Resource, command and control identifiers shared by the code and tarvok.rc.
#pragma once

// Icons
#define IDI_LOGO        101
#define IDI_TEXTURE     102
#define IDI_DIRECTORY   103
#define IDI_ENDOOM      104
#define IDI_PLAYPAL     105
#define IDI_MAP         106
#define IDI_TEXT        41100
#define IDI_SOUND       41000

// File menu
#define IDM_NEW         40001
#define IDM_OPEN        40002   // Ctrl+O
#define IDM_CLOSE       40003
#define IDM_SAVE        40004   // Ctrl+S
#define IDM_SAVEAS      40005
#define IDM_EXIT        40006

// Edit menus
#define IDM_CUT         40101   // Ctrl+X
#define IDM_COPY        40102   // Ctrl+C
#define IDM_PASTE       40103   // Ctrl+V
#define IDM_NEWENTRY    40104   // Ctrl+N
#define IDM_DELETEENTRY 40105   // Del
#define IDM_RENAMEENTRY 40106   // Ctrl+R
#define IDM_IMPORT      40107   // Ctrl+I
#define IDM_EXPORT      40108   // Ctrl+E
#define IDM_SELECTALL   40109   // Ctrl+A
#define IDM_CHANGETYPE  40110
#define IDM_RESETPAL    40111
#define IDM_RESETALL    40112
#define IDM_IMPORTPICTURE 40115 // Ctrl+Shift+I
#define IDM_OFFSETS     40116   // Ctrl+Shift+O
#define IDM_UNDO        40113   // Ctrl+Z
#define IDM_REDO        40114   // Ctrl+Y
#define IDM_FIND        41101   // Ctrl+F
#define IDM_FINDNEXT    41102   // F4
#define IDM_REPLACE     41103   // Ctrl+H
#define IDM_GOTOLINE    41104   // Ctrl+G
#define IDM_PLAY        40117   // F5
#define IDM_STOP        40118   // Shift+F5

// Options menu
#define IDM_CHOOSEIWAD  40201   // F2
#define IDM_BLINK       40202
#define IDM_COLOR       40203
#define IDM_WORDWRAP    41105

// Window menu
#define IDM_TILEHORZ    40301
#define IDM_TILEVERT    40302
#define IDM_ARRANGE     40303
#define IDM_CASCADE     40304
#define IDM_CLOSEALL    40305
#define IDM_CLOSEWINDOW 40306
#define IDM_NEWDIR      40307   // F3

// Help menu
#define IDM_ABOUT       40401

// The MDI client numbers its window-list items from here, above every command.
#define IDM_FIRSTCHILD  50000

// Controls of the directory window
#define IDC_ENTRYLIST   10
#define IDC_DUMPAREA    11
#define IDC_INFOLINE    12

// Controls of the palette editor
#define IDC_PALETTELIST 20
#define IDC_SWATCHVIEW  21

// Controls of the map window
#define IDC_MAPINFO     30

// Controls of the texture window
#define IDC_TEXTUREINFO 40
#define IDC_TEXTURELIST 41

// Controls of the text window
#define IDC_TEXTPOSITION 41106
#define IDC_TEXTEDIT    41107
// Controls of the sound window
#define IDC_SOUNDINFO   41001

// Dialog controls
#define IDC_ADDIWAD     1003
#define IDC_REMOVEIWAD  1004
#define IDC_IWADLIST    1005
#define IDC_ABOUTTEXT   1006
#define IDC_NAMEEDIT    1007
#define IDC_LINEEDIT    41108   // the Go To Line dialog's number
#define IDC_LINERANGE   41109   // and the lines it can go to

// The cell colour dialog of the ENDOOM editor: 16 text colour swatches, 8 background swatches,
// and a sample in the chosen colours
#define IDC_TEXTCOLOR0  1100    // to 1115
#define IDC_BACKCOLOR0  1120    // to 1127
#define IDC_COLORSAMPLE 1130

// The Offsets dialog of pictures: X, Y and how they are used
#define IDC_OFFSETX          41200
#define IDC_OFFSETY          41201
#define IDC_OFFSETABSOLUTE   41202
#define IDC_OFFSETRELATIVE   41203
#define IDC_OFFSETMONSTER    41204
#define IDC_OFFSETPROJECTILE 41205
#define IDC_OFFSETWEAPON     41206
