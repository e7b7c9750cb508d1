// Writes the help pages the build makes (the contents, and the keyboard shortcuts from the main
// window's command table) into the program's help folder, and fails when a topic the program asks
// for has no page. Run by the build under Wine.
// Usage: MakeHelpPages <folder of the written pages> <help folder beside the program>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "App/HelpPages.h"

namespace {

bool WritePage(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::cerr << "[help] can not write " << path.string() << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::cerr << "usage: MakeHelpPages <written pages> <help folder>\n";
        return 2;
    }
    const std::filesystem::path written = argv[1], folder = argv[2];
    std::error_code error;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(written, error))
        if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    if (error) {
        std::cerr << "[help] can not list " << written.string() << ": " << error.message() << "\n";
        return 1;
    }
    bool ok = true;
    for (const std::string& name : GeneratedHelpPageNames())
        if (names.count(name)) {
            std::cerr << "[help] " << name << " is written by the build; it has no place among the written pages\n";
            ok = false;
        }
    for (int topic : TopicsWithoutPage(HelpTopics(), names)) {
        std::cerr << "[help] the program asks for help topic " << topic << ", which has no page "
                  << HelpPageName(topic) << "\n";
        ok = false;
    }
    if (!ok) return 1;
    const std::vector<TBrowserCommandKeys> commands = BrowserCommandKeys();
    if (!WritePage(folder / HelpPageName(kHelpIndex), ContentsPage(HelpTopics())) ||
        !WritePage(folder / HelpPageName(kKeyboardShortcutsTopic), KeyboardShortcutsPage(commands)))
        return 1;
    std::cout << "[help] " << HelpTopics().size() << " topics, each with its page; keyboard shortcuts of "
              << commands.size() << " commands\n";
    return 0;
}
