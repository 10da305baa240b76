// A picture of the standard controls together, composed from the windows' images the way a desktop
// shows them, written to /tmp/controls.png for people to look at.
#include <pm/pmentry.h>

#include <array>
#include <cstdio>
#include <string>

#include "frame_fixture.h"

namespace frametest {
namespace {

// Never called: its address gives PmRegisterResources a location inside this test's module.
void AnchorOfTheTestModule() {}

// ---- Pixel art ---------------------------------------------------------------------------------

// The system menu's picture: a raised grey square with a summation sign.
std::vector<std::string> SystemMenuArt() {
  const char* sigma[] = {"11111111111", "11........1", ".11........", "..11.......",
                         "...11......", "....11.....", "....11.....", "...11......",
                         "..11.......", ".11........", "11........1", "11111111111"};
  // Each string is a row of pixels from the top, one character to a pixel.
  std::vector<std::string> rows(20, std::string(20, '7'));
  for (int i = 0; i < 20; ++i) {
    // The two edges share corners with the other two. The last pass, i = 19, writes 'F' over the
    // top right and bottom left corners, and '8' stays in the bottom right one.
    rows[0][i] = rows[i][0] = 'F';
    rows[19][i] = rows[i][19] = '8';
  }
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 11; ++x) {
      // The sign is 11 by 12 and lands on columns 5 to 15 and rows 4 to 15. Its dots are skipped,
      // so the grey shows through.
      if (sigma[y][x] == '1') rows[4 + y][5 + x] = '1';
    }
  }
  return rows;
}

// A clipboard with a green arrow leaving it.
std::vector<std::string> PasteIconArt() {
  std::vector<std::string> rows(32, std::string(32, '.'));
  // Both ends are included and nothing is clipped, so coordinates must stay within 0 to 31. Later
  // fills cover earlier ones, which makes the order of the calls below the stacking order of the
  // parts.
  auto fill = [&](int x0, int y0, int x1, int y1, char c) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) rows[y][x] = c;
    }
  };
  fill(4, 3, 23, 30, '6');                                   // the board
  fill(7, 7, 20, 27, 'F');                                   // the paper
  fill(10, 1, 17, 5, '8');                                   // the clip
  for (int y = 10; y <= 24; y += 3) fill(9, y, 18, y, '8');  // lines of text
  fill(18, 15, 25, 18, 'A');                                 // the arrow's shaft
  // The arrow's head is five columns, each two pixels shorter than the one before: rows 12 to 21
  // in column 26, down to rows 16 and 17 in column 30.
  for (int i = 0; i < 5; ++i) fill(26 + i, 12 + i, 26 + i, 21 - i, 'A');
  return rows;
}

ResMenuItem Item(const char* text, ULONG id, ULONG style, ULONG attributes = 0,
                 std::vector<ResMenuItem> submenu = {}) {
  ResMenuItem item;
  item.text = text;
  item.id = id;
  item.style = style;
  item.attributes = attributes;
  item.submenu = std::move(submenu);
  return item;
}

HMODULE ShotResources() {
  // Static because its address is handed to the registration, and the windows load from these
  // resources after this function has returned.
  static PmResources res;
  constexpr ULONG kSys = MIS_TEXT | MIS_SYSCOMMAND;
  ResMenuItem open = Item("~Open", 100, MIS_TEXT | MIS_SUBMENU, 0,
                          {Item("~Program", 101, MIS_TEXT, MIA_CHECKED), Item("~Document", 102, MIS_TEXT)});
  // The text "#100" names the bitmap with id 100 below. The "Open" item also has the id 100, but
  // as a menu item, and the test selects it by that number.
  ResMenuItem window = Item("#100", SC_SYSMENU, MIS_BITMAP | MIS_SUBMENU, 0,
                            {Item("~Restore\tAlt+F5", SC_RESTORE, kSys), Item("~Move\tAlt+F7", SC_MOVE, kSys),
                             Item("Mi~nimize\tAlt+F9", SC_MINIMIZE, kSys), Item("", 0, MIS_SEPARATOR), open,
                             Item("~Copy result\tCtrl+C", 109, MIS_TEXT), Item("", 0, MIS_SEPARATOR),
                             Item("~Close\tAlt+F4", SC_CLOSE, kSys)});
  res.menus = {ResMenu{10, {window}}};
  res.bitmaps = {ResPixelArt{100, 0, 0, SystemMenuArt()}};
  // Pointer 10 shares its id with the menu and is the one the frame's FCF_ICON asks for; pointer
  // 12 is loaded for the "Paste" button.
  res.pointers = {ResPixelArt{10, 0, 0, PasteIconArt()}, ResPixelArt{12, 16, 16, PasteIconArt()}};
  return PmRegisterResources("screenshot", &res, reinterpret_cast<const void*>(&AnchorOfTheTestModule));
}

MRESULT ShotClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  RECTL r;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
  // The update rectangle from WinBeginPaint is replaced by the whole window. Drawing is still
  // clipped to the part that needs painting.
  WinQueryWindowRect(hwnd, &r);
  WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND);
  WinEndPaint(hps);
  return MRFROMLONG(0);
}

// ---- A PNG of the desktop ----------------------------------------------------------------------

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // The subtraction gives a mask of all ones when the lowest bit is set and zero otherwise, so
    // the polynomial is applied without a branch. The result is the running value; Chunk does the
    // final inversion.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  // PNG stores numbers with the highest byte first: 0x12345678 goes out as 12 34 56 78.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  // The length counts the data alone, while the checksum also covers the four letters of the type.
  // An empty chunk such as IEND therefore has length 0 but still a checksum over its type.
  Put32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// RGB rows from the top, stored uncompressed in the zlib stream.
bool WritePng(const char* path, LONG width, LONG height, const std::vector<uint32_t>& rgb) {
  std::vector<uint8_t> raw;
  for (LONG y = 0; y < height; ++y) {
    // Every PNG row begins with a filter byte; 0 means the pixels follow unchanged.
    raw.push_back(0);
    for (LONG x = 0; x < width; ++x) {
      uint32_t p = rgb[static_cast<size_t>(y) * width + x];
      raw.insert(raw.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
  }
  // The zlib header, followed by stored blocks and then the Adler-32 checksum of the unpacked
  // bytes.
  std::vector<uint8_t> z{0x78, 0x01};
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    // Reducing both sums at every byte keeps them below 65521, so they fit in 16 bits each when
    // they are packed together at the end.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // A stored block holds at most 65535 bytes. The test's picture has 420 rows of 1 + 540 * 3
  // bytes, 680820 in all, which makes ten full blocks and a last one of 25470. The test for pos ==
  // 0 gives empty input its one final block.
  for (size_t pos = 0; pos < raw.size() || pos == 0; pos += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    // The first byte marks the last block. The length and its complement follow, low byte first,
    // unlike the numbers of PNG itself.
    z.push_back(pos + n >= raw.size() ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
  }
  Put32(z, (b << 16) | a);
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(width));
  Put32(header, static_cast<uint32_t>(height));
  // Eight bits per channel, colour type 2 for RGB, then the standard compression and filter
  // methods and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  FILE* f = fopen(path, "wb");
  if (!f) return false;
  bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
  // The file is closed even after a short write, and a failing close counts as failure too, since
  // buffered data may be written only then.
  return fclose(f) == 0 && ok;
}

// The visible top-level windows, bottom to top, painted over the desktop's colour within `area`.
std::vector<uint32_t> ComposeDesktop(const RECTL& area) {
  LONG width = area.xRight - area.xLeft, height = area.yTop - area.yBottom;
  std::vector<uint32_t> rgb(static_cast<size_t>(width) * height,
                            WinQuerySysColor(HWND_DESKTOP, SYSCLR_BACKGROUND, 0) & 0xFFFFFF);
  // Going from the bottom window upwards lets each window overwrite those beneath it, which
  // settles overlaps without any clipping between windows.
  for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_BOTTOM); w; w = WinQueryWindow(w, QW_PREV)) {
    if (!WinIsWindowVisible(w)) continue;
    SWP swp;
    WinQueryWindowPos(w, &swp);
    for (LONG y = 0; y < swp.cy; ++y) {
      // Windows count y from the bottom, the picture counts rows from the top. With the area's top
      // at 570, the frame's highest line at y 549 goes to row 570 - 1 - 549 = 20.
      LONG row = area.yTop - 1 - (swp.y + y);
      if (row < 0 || row >= height) continue;
      for (LONG x = 0; x < swp.cx; ++x) {
        LONG col = swp.x + x - area.xLeft;
        // Parts of a window that lie outside the area are dropped pixel by pixel.
        if (col >= 0 && col < width) rgb[static_cast<size_t>(row) * width + col] = PmTestPixel(w, x, y);
      }
    }
  }
  return rgb;
}

using FrameScreenshotTest = FrameTest;

TEST_F(FrameScreenshotTest, ControlsTogether) {
  HMODULE hmod = ShotResources();
  ASSERT_TRUE(WinRegisterClass(hab, "ShotClient", ShotClientProc, CS_SIZEREDRAW, 4));
  FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_ICON, hmod, 10};
  // Created hidden and without a size. The client and the system menu are added first, so the
  // sizing further down formats all of them at once.
  HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Standard controls", 0, 100, 300, 0, 0, NULLHANDLE,
                               HWND_TOP, 0, &fcd, nullptr);
  HWND shotClient = WinCreateWindow(frame, "ShotClient", "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                                    HWND_TOP, FID_CLIENT, nullptr, nullptr);
  HWND sysMenu = WinLoadMenu(frame, hmod, 10);
  // The loaded menu becomes the frame's system menu through its style and its id. Both must be set
  // before the frame is sized, because formatting finds its controls by id.
  WinSetWindowBits(sysMenu, QWL_STYLE, MS_TITLEBUTTON, MS_TITLEBUTTON);
  WinSetWindowUShort(sysMenu, QWS_ID, FID_SYSMENU);

  // Every control is a visible child of the client and is owned by it, so positions are counted
  // from the client's lower left corner.
  auto make = [&](PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id,
                  PVOID data = nullptr) {
    return WinCreateWindow(shotClient, cls, text, WS_VISIBLE | style, x, y, cx, cy, shotClient, HWND_TOP, id,
                           data, nullptr);
  };
  make(WC_STATIC, "~Expression:", SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC, 14, 176, 200, 18, 10);
  HWND entry = make(WC_ENTRYFIELD, "12*(3+4)-5", ES_MARGIN | ES_AUTOSCROLL, 17, 153, 254, 18, 1);
  BTNCDATA icon{sizeof(BTNCDATA), 0, 0, WinLoadPointer(HWND_DESKTOP, hmod, 12)};
  make(WC_BUTTON, "Paste", BS_PUSHBUTTON | BS_ICON | BS_NOPOINTERFOCUS, 290, 142, 40, 40, 2, &icon);
  make(WC_STATIC, "Options", SS_GROUPBOX, 14, 46, 200, 90, 11);
  BTNCDATA checked{sizeof(BTNCDATA), 1, 0, NULLHANDLE};
  make(WC_BUTTON, "~Sound", BS_AUTOCHECKBOX, 26, 92, 170, 18, 12, &checked);
  make(WC_BUTTON, "~Auto minimize", BS_AUTOCHECKBOX, 26, 66, 170, 18, 13);
  make(WC_STATIC, "Results keep the decimal places chosen in the settings.",
       SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK, 226, 60, 110, 70, 14);
  make(WC_BUTTON, "~OK", BS_PUSHBUTTON | BS_DEFAULT, 14, 8, 80, 28, 15);
  make(WC_BUTTON, "Cancel", BS_PUSHBUTTON, 104, 8, 80, 28, 16);
  HWND disabled = make(WC_BUTTON, "~Help", BS_PUSHBUTTON | BS_HELP, 194, 8, 80, 28, 17);
  WinEnableWindow(disabled, FALSE);

  WinSetWindowPos(frame, HWND_TOP, 100, 300, 360, 250, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ZORDER);
  WinSetActiveWindow(HWND_DESKTOP, frame);
  WinSetFocus(HWND_DESKTOP, entry);
  // Characters 3 up to 8 of "12*(3+4)-5" are "(3+4)", which puts a selection into the picture.
  WinSendMsg(entry, EM_SETSEL, MPFROM2SHORT(3, 8), MPVOID);
  PmTestPumpMessages();

  // The context menu: a copy of the system menu's submenu, popped up with its cascade open.
  HWND copy = WinLoadMenu(HWND_DESKTOP, hmod, 10);
  MENUITEM item{};
  // The popup is the submenu window of the copy's one item, so its handle has to be asked for
  // first.
  ASSERT_TRUE(LONGFROMMR(WinSendMsg(copy, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item))));
  HWND popup = item.hwndSubMenu;
  ASSERT_TRUE(WinPopupMenu(HWND_DESKTOP, shotClient, popup, 330, 250, 0, PU_KEYBOARD | PU_MOUSEBUTTON1));
  PmTestPumpMessages();
  // Selecting "Open" highlights it, and the Right key then opens its submenu.
  WinSendMsg(popup, MM_SELECTITEM, MPFROM2SHORT(100, FALSE), MPVOID);
  PmTestKey(VK_RIGHT, 0);
  PmTestPumpMessages();
  MENUITEM open{};
  WinSendMsg(popup, MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&open));
  EXPECT_TRUE(WinIsWindowVisible(popup));
  EXPECT_TRUE(WinIsWindowVisible(open.hwndSubMenu));
  // The entry field must keep its selection while the menu is up.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(entry, EM_QUERYSEL, MPVOID, MPVOID)), MAKEULONG(3, 8));

  // The area is 540 by 420 and leaves 20 pixels to the left of the frame and above it.
  RECTL area{80, 150, 620, 570};
  EXPECT_TRUE(WritePng("/tmp/controls.png", area.xRight - area.xLeft, area.yTop - area.yBottom,
                       ComposeDesktop(area)));
  // Menu mode ends only after the picture is composed, as the menus have to be visible in it.
  WinSendMsg(popup, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
}

}  // namespace
}  // namespace frametest
