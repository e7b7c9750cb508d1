#include "App/HelpPages.h"

#include "Platform/MenuShortCuts.h"

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The frame every page shares with the written ones: the title, the style sheet and the way back
// to the contents.
std::string PageStart(const std::string& title, bool linkToContents) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Glimmora Help: " +
                       Escaped(title) + "</title>\n<link rel=\"stylesheet\" href=\"help.css\">\n</head>\n<body>\n";
    if (linkToContents) page += "<p class=\"nav\"><a href=\"index.html\">Contents</a></p>\n";
    return page + "<h1>" + Escaped(title) + "</h1>\n";
}

const char* const kPageEnd = "</body>\n</html>\n";

}  // namespace

std::string HelpKeyText(const TBrowserCommandKey& key) {
    std::string text = ShortCutToText(key.shortCut);
    if (key.anyModifiers) text += " (also with Shift, Ctrl or Alt)";
    return text;
}

std::string KeyboardShortcutsPage(const std::vector<TBrowserCommandKeys>& commands) {
    std::string page = PageStart("Keyboard Shortcuts", true);
    page +=
        "<p>The keys of the browser window. The menus show each item's key beside it. The slide show has keys of "
        "its own, shown in its menus.</p>\n<table>\n<tr><th>Command</th><th>Keys</th></tr>\n";
    for (const TBrowserCommandKeys& command : commands) {
        std::string keys;
        for (const TBrowserCommandKey& key : command.keys) keys += (keys.empty() ? "" : ", ") + Escaped(HelpKeyText(key));
        page += "<tr><td>" + Escaped(command.name) + "</td><td>" + keys + "</td></tr>\n";
    }
    return page + "</table>\n" + kPageEnd;
}

std::string ContentsPage(const std::vector<THelpTopic>& topics) {
    std::string page = PageStart("Contents", false);
    page += "<p>Glimmora browses, shows, sorts and edits pictures on disks and on stealth drives. Choose a topic:</p>\n<ul>\n";
    for (const THelpTopic& topic : topics)
        page += "<li><a href=\"" + HelpPageName(topic.number) + "\">" + Escaped(topic.title) + "</a></li>\n";
    return page + "</ul>\n" + kPageEnd;
}

std::set<std::string> GeneratedHelpPageNames() {
    return {HelpPageName(kHelpIndex), HelpPageName(kKeyboardShortcutsTopic)};
}

std::vector<int> TopicsWithoutPage(const std::vector<THelpTopic>& topics, const std::set<std::string>& written) {
    const std::set<std::string> generated = GeneratedHelpPageNames();
    std::vector<int> missing;
    auto check = [&](int topic) {
        const std::string name = HelpPageName(topic);
        if (!written.count(name) && !generated.count(name)) missing.push_back(topic);
    };
    check(kHelpIndex);
    for (const THelpTopic& topic : topics) check(topic.number);
    return missing;
}
