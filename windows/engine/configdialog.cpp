#include "windows/engine/configdialog.h"

#include "windows/common/console.h"
#include "windows/engine/dib.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tlm::win {

namespace {

constexpr wchar_t kDialogClass[] = L"TessaloomConfig";
constexpr int kMargin = 12;
constexpr int kLineHeight = 20;
constexpr int kButtonW = 80;
constexpr int kButtonH = 26;

// Lives on the stack of runConfigDialog, so the window must not outlast that call.
struct TDialogState {
    bool done = false;
};

// A copy of the picture as a bitmap of its own: a picture control shows a
// bitmap that no memory DC holds.
HBITMAP copyBitmap(const TDib& picture)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width();
    // A negative height makes the rows top-down, so row y here is row y of the source.
    info.bmiHeader.biHeight = -picture.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!copy || !bits)
        return nullptr;
    // GDI may still hold queued drawing for the source; it has to finish before the pixels are
    // read directly.
    GdiFlush();
    // At 32 bits a row needs no padding, so the width in pixels is also the step from row to row.
    // The caller owns the returned bitmap.
    for (int y = 0; y < picture.height(); ++y)
        CopyMemory(static_cast<uint32_t*>(bits) + size_t(y) * size_t(picture.width()),
                   picture.row(y), size_t(picture.width()) * sizeof(uint32_t));
    return copy;
}

LRESULT CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Null for messages that arrive before WM_NCCREATE has stored the pointer, hence the check in
    // WM_DESTROY.
    auto* state = reinterpret_cast<TDialogState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
        // Goes on to DefWindowProcW, whose result lets the creation continue; returning 0 here
        // would cancel it.
        break;
    case WM_COMMAND:
        // IDCANCEL has no button of its own: it is what IsDialogMessageW sends for Esc.
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)
            DestroyWindow(hwnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Ends the loop by a flag instead of PostQuitMessage, so no WM_QUIT is left in the
        // thread's queue for a later loop.
        if (state)
            state->done = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Called for each child window; TRUE continues the enumeration, so the OK button is passed over
// and the rest still follow.
BOOL CALLBACK printStatic(HWND child, LPARAM)
{
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") != 0)
        return TRUE;
    // The static type is a number in the low style bits, not a flag, so it is masked out and
    // compared whole.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
        BITMAP shown = {};
        const auto image = HGDIOBJ(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
        if (image && GetObjectW(image, sizeof shown, &shown))
            writeOut(L"bitmap " + std::to_wstring(shown.bmWidth) + L"x" +
                     std::to_wstring(std::abs(shown.bmHeight)));
        return TRUE;
    }
    const int n = GetWindowTextLengthW(child);
    // GetWindowTextW writes a terminator, which needs one character more than the text; the resize
    // below drops it again.
    std::wstring text(size_t(n) + 1, L'\0');
    GetWindowTextW(child, &text[0], n + 1);
    text.resize(size_t(n));
    writeOut(text);
    return TRUE;
}

} // namespace

int runConfigDialog(const std::vector<std::wstring>& texts, const TDib* bitmap, HWND parent,
                    bool print)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.lpfnWndProc = dialogProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = kDialogClass;
    RegisterClassW(&wc);

    // Without a picture, five texts give a client area of 344 by 162: 320 + 2 * 12 wide, and 12 +
    // 5 * 20 + 12 + 26 + 12 high. A picture adds its height and one margin, and widens the window
    // when it is wider than 320.
    const int pictureH = bitmap ? bitmap->height() + kMargin : 0;
    const int textW = std::max(320, bitmap ? bitmap->width() : 0);
    const int clientW = textW + 2 * kMargin;
    const int clientH =
        kMargin + pictureH + int(texts.size()) * kLineHeight + kMargin + kButtonH + kMargin;
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
    RECT r = {0, 0, clientW, clientH};
    // Grows the client size by the frame and caption. Left and top become negative, so the window
    // size is taken from the differences.
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    // A handle from the command line may name a window that is gone; the dialog then opens without
    // an owner instead of failing.
    if (parent && !IsWindow(parent))
        parent = nullptr;
    TDialogState state;
    const HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, kDialogClass, L"Config", style,
                                        CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                        r.bottom - r.top, parent, nullptr, instance, &state);
    if (!dialog) {
        tell(L"tessaloom-engine", L"cannot open the configuration dialog", true);
        return 1;
    }
    const HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    // The "Config" bitmap at its own size above the texts.
    HBITMAP picture = bitmap ? copyBitmap(*bitmap) : nullptr;
    if (picture) {
        const HWND control = CreateWindowExW(
            0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, kMargin, kMargin,
            bitmap->width(), bitmap->height(), dialog, nullptr, instance, nullptr);
        SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(picture));
    }
    // Starts below the picture's reserved space, even if copying the picture failed, so the layout
    // still matches clientH.
    int y = kMargin + pictureH;
    for (const std::wstring& line : texts) {
        // SS_NOPREFIX: an "&" in a text is shown as it is.
        const HWND label =
            CreateWindowExW(0, L"STATIC", line.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                            kMargin, y, textW, kLineHeight, dialog, nullptr, instance, nullptr);
        SendMessageW(label, WM_SETFONT, WPARAM(font), FALSE);
        y += kLineHeight;
    }
    const HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                                    clientW - kMargin - kButtonW, y + kMargin, kButtonW, kButtonH,
                                    dialog, HMENU(IDOK), instance, nullptr);
    SendMessageW(ok, WM_SETFONT, WPARAM(font), FALSE);
    // The window has not been shown yet. The texts are read back from the controls, so the output
    // is what they really hold.
    if (print) {
        EnumChildWindows(dialog, printStatic, 0);
        DestroyWindow(dialog);
        if (picture)
            DeleteObject(picture);
        return 0;
    }
    // Disabling the owner is what makes the dialog modal, as no system dialog function does it
    // here.
    if (parent)
        EnableWindow(parent, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(ok);
    MSG msg;
    // The flag is tested before waiting again: once the window is destroyed, GetMessageW could
    // block with nothing left to wake it.
    while (!state.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Turns keys such as Enter and Esc into WM_COMMAND; messages it has handled must not be
        // dispatched a second time.
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (parent) {
        EnableWindow(parent, TRUE);
        SetForegroundWindow(parent);
    }
    // The control only borrows the bitmap, so it is deleted after the window that shows it is
    // gone.
    if (picture)
        DeleteObject(picture);
    return 0;
}

} // namespace tlm::win
