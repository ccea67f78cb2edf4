// The common font dialog: a modal dialog of our own template over the installed font families
// (the GDI enumeration, which asks fontconfig), with the hook seeing every message first.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/commdlg.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace {

// Runs the common font dialog: ChooseFontW checks the request, shows the template modally and
// turns its result into a BOOL and a per-thread error code. Its state lives on the stack of
// ChooseFontW and reaches the dialog procedure through the window's user data. Initialize fills
// the lists in dependency order, since the styles depend on the chosen face and the sample on
// face, style and size. Later selection changes repeat only the dependent steps, and Confirm
// copies the choice into the caller's structures.
thread_local DWORD font_dialog_error = 0;
// Shared by all threads, unlike the error above; the next ChooseFontW call takes it and sets it
// back to 0.
DWORD next_failure = 0;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// CBS_SIMPLE keeps the list permanently open, which is why these boxes are 76 units high.
// CBS_HASSTRINGS makes the box keep the texts, which SelectedText reads back.
constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_SIMPLE | CBS_HASSTRINGS;
constexpr int kSampleGroup = 1073;  // grp2
// In points and ascending order, which decides ties when Initialize looks for the nearest size.
constexpr std::array<int, 16> kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Positions are in dialog units. The sample lies inside its group box: 13 to 223 across and 109 to
// 147 down, within 7 to 229 and 99 to 151.
const DialogItemTemplate kItems[] = {
    {WC_STATIC, 1088, u"&Font:", kChild, 7, 7, 98, 9},
    {WC_COMBOBOX, kFontFaceList, nullptr, kList | CBS_SORT, 7, 17, 98, 76},
    {WC_STATIC, 1089, u"Font st&yle:", kChild, 112, 7, 74, 9},
    {WC_COMBOBOX, kFontStyleList, nullptr, kList, 112, 17, 74, 76},
    {WC_STATIC, 1090, u"&Size:", kChild, 193, 7, 36, 9},
    {WC_COMBOBOX, kFontSizeList, nullptr, kList, 193, 17, 36, 76},
    {WC_BUTTON, IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 238, 17, 50, 14},
    {WC_BUTTON, IDCANCEL, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 238, 35, 50, 14},
    {WC_BUTTON, kSampleGroup, u"Sample", kChild | BS_GROUPBOX, 7, 99, 222, 52},
    {WC_STATIC, kFontSample, u"AaBbYyZz", kChild | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 13, 109, 210, 38},
    {WC_STATIC, 1094, u"Sc&ript:", kChild, 7, 157, 98, 9},
    {WC_COMBOBOX, kFontScriptList, nullptr, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 7, 167, 98, 40},
};
// Handed to the dialog manager by pointer, so it needs no registration; the id is what a test's
// script matches.
const DialogTemplate kFontDialog{platform::kFontDialogId, u"Font", u"", 9,
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0,
                                 296, 186, kItems};

// What the dialog works on, and the sample's font it owns.
struct FontDialogState {
  // The caller's structure, borrowed while the modal dialog runs.
  CHOOSEFONTW* choose = nullptr;
  HFONT sample_font = nullptr;
  // Set when the enumeration gave no face, so that ChooseFontW can tell this end of the dialog
  // from other failures.
  bool no_fonts = false;
};

// Null until WM_INITDIALOG has stored the pointer, so code reached by earlier messages has to
// check it.
FontDialogState* StateOf(HWND dialog) { return reinterpret_cast<FontDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Empty when nothing is selected or the length cannot be read. The buffer has one character more
// than the length because CB_GETLBTEXT also writes the terminator, which is then cut off.
std::u16string SelectedText(HWND dialog, int list) {
  const LRESULT index = SendDlgItemMessageW(dialog, list, CB_GETCURSEL, 0, 0);
  const LRESULT length = index < 0 ? -1 : SendDlgItemMessageW(dialog, list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(dialog, list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Returns -1 for no selection. The values stored in these lists are zero or more, so callers can
// tell the two apart by the sign.
LPARAM SelectedData(HWND dialog, int list) {
  const LRESULT index = SendDlgItemMessageW(dialog, list, CB_GETCURSEL, 0, 0);
  return index < 0 ? -1 : SendDlgItemMessageW(dialog, list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// The face list sorts itself, so the entry may land anywhere; the data must go to the index that
// CB_ADDSTRING returned, not to the end of the list.
int AddEntry(HWND dialog, int list, const std::u16string& text, LPARAM data) {
  const auto index = static_cast<int>(SendDlgItemMessageW(dialog, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
  if (index >= 0) SendDlgItemMessageW(dialog, list, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

bool Offered(DWORD flags, const LOGFONTW& font, const TEXTMETRICW& metrics, DWORD type) {
  if ((flags & (CF_TTONLY | CF_SCALABLEONLY)) && !(type & TRUETYPE_FONTTYPE)) return false;
  if ((flags & CF_SCALABLEONLY) && (type & RASTER_FONTTYPE)) return false;
  // Despite its name, TMPF_FIXED_PITCH is set for fonts of variable pitch, so a set bit rejects
  // the font here.
  if ((flags & CF_FIXEDPITCHONLY) && (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH)) return false;
  // GDI marks the vertical variants of a face with a leading '@'.
  return !((flags & CF_NOVERTFONTS) && font.lfFaceName[0] == u'@');
}

struct FaceCollect {
  HWND dialog;
  DWORD flags;
};
// The enumeration can report one family several times, for instance once per character set, so a
// face already in the list is skipped. Returning 1 keeps the enumeration going, also after a font
// that is not offered.
int AddFace(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM context) {
  const auto* collect = reinterpret_cast<const FaceCollect*>(context);
  if (!font || !metrics || !Offered(collect->flags, *font, *metrics, type)) return 1;
  const std::u16string face(font->lfFaceName);
  if (SendDlgItemMessageW(collect->dialog, kFontFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(face.c_str())) < 0)
    AddEntry(collect->dialog, kFontFaceList, face, 0);
  return 1;
}

// A style of a face: one per weight and slant, the shortest (then first) name of those alike.
struct Style {
  std::u16string name;
  LONG weight;
  bool italic;
};
int AddStyle(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
  auto* styles = reinterpret_cast<std::vector<Style>*>(context);
  // GDI passes the larger structure behind the LOGFONTW pointer; its style name is needed here.
  const auto* entry = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  Style style{entry->elfStyle, font->lfWeight, font->lfItalic != 0};
  for (Style& known : *styles)
    if (known.weight == style.weight && known.italic == style.italic) {
      // Pairs compare by length first and by spelling second: of "Oblique" and "Italic" with the
      // same weight and slant, the 6-letter "Italic" is kept.
      if (std::pair(style.name.size(), style.name) < std::pair(known.name.size(), known.name)) known = style;
      return 1;
    }
  styles->push_back(style);
  return 1;
}

// Packs a style into an entry's data, the weight in the low 16 bits and the slant in the bit
// above: 700 italic is 0x102BC. WeightOf and ItalicOf take it apart, so the three must change
// together.
LPARAM StyleData(LONG weight, bool italic) { return static_cast<LPARAM>(weight) | (italic ? 0x10000 : 0); }
LONG WeightOf(LPARAM data) { return static_cast<LONG>(data & 0xFFFF); }
bool ItalicOf(LPARAM data) { return (data & 0x10000) != 0; }

// Fills the styles of the chosen face and chooses the one nearest the weight and slant given.
void FillStyles(HWND dialog, LONG weight, bool italic) {
  SendDlgItemMessageW(dialog, kFontStyleList, CB_RESETCONTENT, 0, 0);
  const std::u16string face = SelectedText(dialog, kFontFaceList);
  std::vector<Style> styles;
  if (!face.empty()) {
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesW(screen, face.c_str(), AddStyle, reinterpret_cast<LPARAM>(&styles));
    ReleaseDC(nullptr, screen);
  }
  // Lightest first, and upright before italic at the same weight because false sorts before true.
  // The style list does not sort itself, so it shows this order.
  std::stable_sort(styles.begin(), styles.end(),
                   [](const Style& a, const Style& b) { return std::pair(a.weight, a.italic) < std::pair(b.weight, b.italic); });
  int best = -1;
  long best_distance = 0;
  for (const Style& style : styles) {
    const int index = AddEntry(dialog, kFontStyleList, style.name, StyleData(style.weight, style.italic));
    // A wrong slant costs 1000, more than the usual weights from 100 to 900 can differ. Asked for
    // 700 italic, a 400 italic at distance 300 wins over a 700 upright at 1000. On equal distance
    // the earlier, lighter style stays.
    const long distance = std::labs(style.weight - weight) + (style.italic != italic ? 1000 : 0);
    if (index >= 0 && (best < 0 || distance < best_distance)) {
      best = index;
      best_distance = distance;
    }
  }
  SendDlgItemMessageW(dialog, kFontStyleList, CB_SETCURSEL, static_cast<WPARAM>(std::max(best, 0)), 0);
}

// Falls back to 12 points when no size is selected, the same default Initialize uses without a
// given height.
int ChosenPoints(HWND dialog) {
  const LPARAM data = SelectedData(dialog, kFontSizeList);
  return data > 0 ? static_cast<int>(data) : 12;
}

LOGFONTW ChosenFont(HWND dialog) {
  const FontDialogState* state = StateOf(dialog);
  LOGFONTW font{};
  // The dialog keeps the character set the caller passed in.
  if (state && state->choose->lpLogFont) font.lfCharSet = state->choose->lpLogFont->lfCharSet;
  // A negative height asks GDI for the character height without internal leading. At 96 DPI 12
  // points give -16 and 10 points -13; Initialize turns 13 back into 9.75 and so into 10.
  font.lfHeight = -static_cast<LONG>(std::lround(ChosenPoints(dialog) * 96.0 / 72.0));
  const LPARAM style = SelectedData(dialog, kFontStyleList);
  font.lfWeight = style >= 0 ? WeightOf(style) : FW_NORMAL;
  font.lfItalic = style >= 0 && ItalicOf(style) ? 1 : 0;
  const std::u16string face = SelectedText(dialog, kFontFaceList);
  // One place is left for the terminator, which the zeroed structure already holds.
  std::copy_n(face.c_str(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
  return font;
}

// Runs after each change of face, style or size and builds the sample's font anew from the lists.
void ShowSample(HWND dialog) {
  FontDialogState* state = StateOf(dialog);
  if (!state) return;
  LOGFONTW font = ChosenFont(dialog);
  const HFONT made = CreateFontIndirectW(&font);
  SendDlgItemMessageW(dialog, kFontSample, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
  // The old font is deleted only after the control has been given the new one, so the control
  // never holds a deleted font. The last one is left for ChooseFontW to delete.
  if (state->sample_font) DeleteObject(state->sample_font);
  state->sample_font = made;
}

void Initialize(HWND dialog, CHOOSEFONTW* choose) {
  const LOGFONTW* start = (choose->Flags & CF_INITTOLOGFONTSTRUCT) ? choose->lpLogFont : nullptr;
  FaceCollect collect{dialog, choose->Flags};
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &all, AddFace, reinterpret_cast<LPARAM>(&collect), 0);
  ReleaseDC(nullptr, screen);
  // Without a single face there is nothing to choose: the flag is set and the dialog ended before
  // the remaining lists are filled.
  if (SendDlgItemMessageW(dialog, kFontFaceList, CB_GETCOUNT, 0, 0) <= 0) {
    StateOf(dialog)->no_fonts = true;
    EndDialog(dialog, 0);
    return;
  }
  LRESULT face = start ? SendDlgItemMessageW(dialog, kFontFaceList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(start->lfFaceName))
                       : -1;
  SendDlgItemMessageW(dialog, kFontFaceList, CB_SETCURSEL, static_cast<WPARAM>(face < 0 ? 0 : face), 0);
  FillStyles(dialog, start && start->lfWeight ? start->lfWeight : FW_NORMAL, start && start->lfItalic);
  // Sizes in points; the height given at 96 DPI picks the nearest.
  const int points = start && start->lfHeight ? static_cast<int>(std::lround(std::labs(start->lfHeight) * 72.0 / 96.0)) : 12;
  int chosen = 0;
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    const std::string digits = std::to_string(kSizes[i]);
    AddEntry(dialog, kFontSizeList, std::u16string(digits.begin(), digits.end()), kSizes[i]);
    // The strict comparison leaves the smaller size on a tie: 13 points are as far from 12 as from
    // 14 and choose 12.
    if (std::abs(kSizes[i] - points) < std::abs(kSizes[static_cast<std::size_t>(chosen)] - points)) chosen = static_cast<int>(i);
  }
  SendDlgItemMessageW(dialog, kFontSizeList, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  AddEntry(dialog, kFontScriptList, u"Western", ANSI_CHARSET);
  SendDlgItemMessageW(dialog, kFontScriptList, CB_SETCURSEL, 0, 0);
  // Comes last because the sample reads the selections made above.
  ShowSample(dialog);
}

// The only place that writes to the caller's structures, so Cancel leaves them as they were.
void Confirm(HWND dialog) {
  FontDialogState* state = StateOf(dialog);
  CHOOSEFONTW* choose = state->choose;
  const LOGFONTW font = ChosenFont(dialog);
  if (choose->lpLogFont) *choose->lpLogFont = font;
  // Counted in tenths of a point: 12 points are stored as 120.
  choose->iPointSize = ChosenPoints(dialog) * 10;
  choose->nFontType = static_cast<WORD>((font.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                        (font.lfItalic ? ITALIC_FONTTYPE : 0) | SCREEN_FONTTYPE);
  if ((choose->Flags & CF_USESTYLE) && choose->lpszStyle) {
    const std::u16string style = SelectedText(dialog, kFontStyleList);
    std::copy_n(style.c_str(), std::min<std::size_t>(style.size(), LF_FACESIZE - 1) + 1, choose->lpszStyle);
  }
  EndDialog(dialog, IDOK);
}

INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<FontDialogState*>(lParam);
    // Must come before Initialize, which finds the state through StateOf.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    Initialize(dialog, state->choose);
    // The dialog has already been ended here, so the hook is not told of its start.
    if (state->no_fonts) return TRUE;
    // The hook gets WM_INITDIALOG after the lists are filled, so it can change them, with the
    // caller's structure as lParam. Its answer becomes the procedure's own.
    if (state->choose->Flags & CF_ENABLEHOOK)
      return static_cast<INT_PTR>(state->choose->lpfnHook(dialog, WM_INITDIALOG, wParam, reinterpret_cast<LPARAM>(state->choose)));
    return TRUE;
  }
  FontDialogState* state = StateOf(dialog);
  if (!state) return FALSE;
  // After the start, a nonzero answer from the hook means it dealt with the message, and nothing
  // below runs, not even for OK or Cancel.
  if ((state->choose->Flags & CF_ENABLEHOOK) && state->choose->lpfnHook(dialog, message, wParam, lParam)) return TRUE;
  if (message != WM_COMMAND) return FALSE;
  const int control = LOWORD(wParam);
  const WORD code = HIWORD(wParam);
  if (control == IDOK && code == BN_CLICKED) Confirm(dialog);
  else if (control == IDCANCEL) EndDialog(dialog, IDCANCEL);
  else if (code == CBN_SELCHANGE && control == kFontFaceList) {
    // Read before FillStyles empties the list, so that a new face keeps the weight and slant
    // chosen so far, or the nearest it has.
    const LPARAM style = SelectedData(dialog, kFontStyleList);
    FillStyles(dialog, style >= 0 ? WeightOf(style) : FW_NORMAL, style >= 0 && ItalicOf(style));
    ShowSample(dialog);
  } else if (code == CBN_SELCHANGE && (control == kFontStyleList || control == kFontSizeList)) {
    ShowSample(dialog);
  }
  return TRUE;
}

}  // namespace

BOOL ChooseFontW(CHOOSEFONTW* choose) {
  // Cleared first, so that after a success or a cancel CommDlgExtendedError returns 0 and not the
  // code of an earlier call.
  font_dialog_error = 0;
  if (const DWORD forced = std::exchange(next_failure, 0); forced != 0) {
    font_dialog_error = forced;
    return FALSE;
  }
  if (!choose || choose->lStructSize != sizeof(CHOOSEFONTW)) {
    font_dialog_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!choose->lpLogFont) {
    font_dialog_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if ((choose->Flags & CF_ENABLEHOOK) && !choose->lpfnHook) {
    font_dialog_error = CDERR_NOHOOK;
    return FALSE;
  }
  // May live on the stack because the modal call below returns only after the dialog has ended.
  FontDialogState state{choose, nullptr, false};
  const INT_PTR result =
      DialogBoxIndirectParamW(nullptr, &kFontDialog, choose->hwndOwner, FontDialogProc, reinterpret_cast<LPARAM>(&state));
  // The sample control is done with the font by now, whichever way the dialog ended.
  if (state.sample_font) DeleteObject(state.sample_font);
  if (result == IDOK) return TRUE;
  // Tested before the general case because Initialize ends the dialog with 0, which would
  // otherwise count as a dialog failure. IDCANCEL sets no code, which is how a caller tells a
  // cancel from an error.
  if (state.no_fonts) font_dialog_error = CFERR_NOFONTS;
  else if (result != IDCANCEL) font_dialog_error = CDERR_DIALOGFAILURE;
  return FALSE;
}

DWORD CommDlgExtendedError() { return font_dialog_error; }

namespace platform::test {
// The forced failure comes before the argument checks and no dialog is shown; passing 0 withdraws
// it.
void FailNextFontDialog(DWORD error) { next_failure = error; }
}  // namespace platform::test
