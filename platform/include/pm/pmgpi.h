// Graphics services: presentation spaces, colours, mixes, line types, lines, boxes, text and fonts.
//
// Coordinates are pixels of the window that the presentation space belongs to: origin at its
// lower-left corner, x to the right, y upwards.
// - GpiLine, GpiPolyLine and GpiBox cover their end points: a box from (x0, y0) to (x1, y1)
//   covers both corner pixels, so it is x1 - x0 + 1 pixels wide. Lines and boxes are drawn
//   without anti-aliasing: a line is one pixel wide and every pixel it touches is painted once.
// - A RECTL (WinFillRect, WinDrawText) covers xLeft..xRight-1 and yBottom..yTop-1.
// - Text is UTF-8; character counts passed to the Gpi text calls are counts of bytes.
// - Fonts are named "size.Face name" ("10.Helv", "16.Times New Roman Bold Italic"): the size is in
//   points and the display has 96 pixels per inch, so a 10-point font has an em of 13 pixels.
#pragma once

#include <pm/pmdef.h>

// ---- Results ---------------------------------------------------------------------------------
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_HITS 2L
#define GPI_ALTERROR (-1L)

// ---- Colour tables ----------------------------------------------------------------------------
#define LCOL_RESET 0x0001UL
#define LCOL_REALIZABLE 0x0002UL
#define LCOL_PURECOLOR 0x0004UL

#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L
#define LCOLF_PALETTE 4L

// Colour indices. In RGB mode (GpiCreateLogColorTable with LCOLF_RGB) non-negative values are
// 0xRRGGBB colours, and the negative indices below keep their meaning.
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// System colours: usable wherever a colour index is, in both colour modes.
#define SYSCLR_DISABLEDTEXT (-51L)
#define SYSCLR_SHADOWHILITEBGND (-50L)
#define SYSCLR_SHADOWHILITEFGND (-49L)
#define SYSCLR_SHADOWTEXT (-48L)
#define SYSCLR_ENTRYFIELD (-47L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_PAGEBACKGROUND (-43L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPHILITE (-10L)
#define SYSCLR_FIRST SYSCLR_DISABLEDTEXT
#define SYSCLR_LAST SYSCLR_HELPHILITE

// ---- Mixes ---------------------------------------------------------------------------------------
// Foreground mixes combine the colour (source) with the pixel already there (destination).
#define FM_ERROR (-1L)
#define FM_DEFAULT 0L
#define FM_OR 1L
#define FM_OVERPAINT 2L
#define FM_XOR 4L
#define FM_LEAVEALONE 5L
#define FM_AND 6L
#define FM_SUBTRACT 7L
#define FM_MASKSRCNOT 8L
#define FM_ZERO 9L
#define FM_NOTMERGESRC 10L
#define FM_NOTXORSRC 11L
#define FM_INVERT 12L
#define FM_MERGESRCNOT 13L
#define FM_NOTCOPYSRC 14L
#define FM_MERGENOTSRC 15L
#define FM_NOTMASKSRC 16L
#define FM_ONE 17L

// Background mixes: what happens to the background of text (its text box).
#define BM_ERROR (-1L)
#define BM_DEFAULT 0L
#define BM_OR 1L
#define BM_OVERPAINT 2L
#define BM_XOR 4L
#define BM_LEAVEALONE 5L

// ---- Line types --------------------------------------------------------------------------------
// LINETYPE_DOT and LINETYPE_ALTERNATE light every other pixel, starting with the first. The pattern
// runs on across connected lines and restarts at every GpiMove and at every box.
#define LINETYPE_ERROR (-1L)
#define LINETYPE_DEFAULT 0L
#define LINETYPE_DOT 1L
#define LINETYPE_SHORTDASH 2L
#define LINETYPE_DASHDOT 3L
#define LINETYPE_DOUBLEDOT 4L
#define LINETYPE_LONGDASH 5L
#define LINETYPE_DASHDOUBLEDOT 6L
#define LINETYPE_SOLID 7L
#define LINETYPE_INVISIBLE 8L
#define LINETYPE_ALTERNATE 9L

// ---- Boxes -------------------------------------------------------------------------------------------
#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L

// ---- Text boxes ----------------------------------------------------------------------------------
// GpiQueryTextBox answers these five points relative to the start of the text on its baseline.
#define TXTBOX_TOPLEFT 0
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5

// ---- Font metrics ---------------------------------------------------------------------------------
#define FACESIZE 32

#define FM_TYPE_FIXED 0x0001
#define FM_DEFN_OUTLINE 0x0001
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020

typedef struct _PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
  BYTE fbPassedISO;
  BYTE fbFailedISO;
} PANOSE, *PPANOSE;

// Metrics in pixels. lMaxBaselineExt = lMaxAscender + lMaxDescender is the line height;
// szFacename is the installed face that the font name was matched to.
typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  PANOSE panose;
} FONTMETRICS, *PFONTMETRICS;

// ---- Drawing text in a rectangle (WinDrawText) -------------------------------------------------
#ifndef DT_LEFT
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000
#endif

// ---- Colours and mixes ------------------------------------------------------------------------------
// LCOL_RESET with LCOLF_RGB switches to RGB mode, with LCOLF_DEFAULT back to colour indices.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable);
// The 0xRRGGBB value that a colour (index or RGB, as the presentation space's mode says) paints with.
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetMix(HPS hps, LONG lMixMode);
LONG GpiQueryMix(HPS hps);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);
BOOL GpiSetLineType(HPS hps, LONG lLineType);
LONG GpiQueryLineType(HPS hps);

// ---- Current position, lines and boxes ----------------------------------------------------------
BOOL GpiMove(HPS hps, const POINTL* pptlPoint);
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
// Draws from the current position to the point, which becomes the current position.
LONG GpiLine(HPS hps, const POINTL* pptlEndPoint);
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints);
// A box between the current position and the opposite corner; lHRound and lVRound are the full
// width and height of the ellipse that rounds each corner (0 for square corners). The current
// position does not move.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound);

// ---- Text ----------------------------------------------------------------------------------------------
// Draws lCount bytes of UTF-8 with the baseline at the point (or at the current position);
// the current position moves to the end of the text.
LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString);
LONG GpiCharString(HPS hps, LONG lCount, PCSZ pchString);
// Fills lCount2 (at most TXTBOX_COUNT) points of the text box of lCount1 bytes of text.
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCSZ pchString, LONG lCount2, PPOINTL aptlPoints);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
