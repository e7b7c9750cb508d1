// The help pages the build writes beside the written ones: the keyboard shortcuts, from the main
// window's command table, and the contents, from the topic list; and the check that every topic
// the program asks for has a page.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "App/BrowserCommandKeys.h"
#include "App/HelpService.h"

// The text of one key as the menus show it ("Ctrl+P", "F1"), and how the others held with it count.
std::string HelpKeyText(const TBrowserCommandKey& key);
std::string KeyboardShortcutsPage(const std::vector<TBrowserCommandKeys>& commands);
std::string ContentsPage(const std::vector<THelpTopic>& topics);
// The pages the build writes, by name.
std::set<std::string> GeneratedHelpPageNames();
// The topics (and the contents and index, as kHelpIndex) whose page is neither among the written
// pages, given by name, nor one the build writes.
std::vector<int> TopicsWithoutPage(const std::vector<THelpTopic>& topics, const std::set<std::string>& written);
