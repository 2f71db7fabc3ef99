#include "windows/engine/configdialog.h"

#include "windows/common/console.h"
#include "windows/engine/dib.h"

#include <algorithm>

namespace tlm::win {

namespace {

constexpr wchar_t kDialogClass[] = L"TessaloomConfig";
constexpr int kMargin = 12;
constexpr int kLineHeight = 20;
constexpr int kButtonW = 80;
constexpr int kButtonH = 26;

struct TDialogState {
    const TDib* bitmap = nullptr;
    bool done = false;
};

LRESULT CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* state = reinterpret_cast<TDialogState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams));
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(hwnd, &ps);
        if (state && state->bitmap)
            BitBlt(dc, kMargin, kMargin, state->bitmap->width(), state->bitmap->height(),
                   state->bitmap->dc(), 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)
            DestroyWindow(hwnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (state)
            state->done = true;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

BOOL CALLBACK printStatic(HWND child, LPARAM)
{
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") != 0)
        return TRUE;
    const int n = GetWindowTextLengthW(child);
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

    const int pictureH = bitmap ? bitmap->height() + kMargin : 0;
    const int textW = std::max(320, bitmap ? bitmap->width() : 0);
    const int clientW = textW + 2 * kMargin;
    const int clientH =
        kMargin + pictureH + int(texts.size()) * kLineHeight + kMargin + kButtonH + kMargin;
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_POPUP;
    RECT r = {0, 0, clientW, clientH};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    if (parent && !IsWindow(parent))
        parent = nullptr;
    TDialogState state;
    state.bitmap = bitmap;
    const HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, kDialogClass, L"Config", style,
                                        CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                        r.bottom - r.top, parent, nullptr, instance, &state);
    if (!dialog) {
        tell(L"tessaloom-engine", L"cannot open the configuration dialog", true);
        return 1;
    }
    const HFONT font = HFONT(GetStockObject(DEFAULT_GUI_FONT));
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
    if (print) {
        EnumChildWindows(dialog, printStatic, 0);
        DestroyWindow(dialog);
        return 0;
    }
    if (parent)
        EnableWindow(parent, FALSE);
    ShowWindow(dialog, SW_SHOW);
    SetFocus(ok);
    MSG msg;
    while (!state.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (parent) {
        EnableWindow(parent, TRUE);
        SetForegroundWindow(parent);
    }
    return 0;
}

} // namespace tlm::win
