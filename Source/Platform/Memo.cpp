#include "Platform/StdCtrls.h"

TMemo::TMemo(TComponent* owner) : TEdit(owner) {
    width_ = 185;
    height_ = 89;
    SetAutoSelect(false);
}

void TMemo::CreateParams(TCreateParams& p) {
    TEdit::CreateParams(p);
    p.style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;
    if (wordWrap_) p.style &= ~ES_AUTOHSCROLL;
    if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) p.style |= WS_VSCROLL;
    if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) p.style |= WS_HSCROLL;
}

void TMemo::WndProc(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        TEdit::WndProc(m);
        // Enter is a new line; Tab too when asked. Escape is the form's (its Cancel button).
        m.Result |= DLGC_WANTALLKEYS;
        auto* msg = reinterpret_cast<const MSG*>(m.LParam);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            m.Result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
            return;
        }
        if (!wantTabs_) {
            m.Result &= ~DLGC_WANTTAB;
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) m.Result &= ~DLGC_WANTMESSAGE;
        }
        return;
    }
    TEdit::WndProc(m);
}

void TMemo::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    RecreateWnd();
}

void TMemo::SetScrollBars(TScrollStyle s) {
    if (s == scrollBars_) return;
    scrollBars_ = s;
    RecreateWnd();
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> lines;
    std::string text = Text();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    SetText(text);
}

void TMemo::AddLine(const std::string& line) {
    std::vector<std::string> lines = Lines();
    lines.push_back(line);
    SetLines(lines);
}
