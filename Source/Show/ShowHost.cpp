/*
 * Keeps the process-wide IShowHost that ShowHost() returns. Until a host is installed, and after
 * one is removed, a built-in silent host serves calls: it returns setting defaults and ignores
 * everything else.
 */
#include "Show/ShowHost.h"

namespace {

class TSilentHost : public IShowHost {
public:
    std::string ReadSetting(const TTextSetting& setting) override { return setting.def; }
    void WriteSetting(const TTextSetting&, const std::string&) override {}
    void StatusMessage(const std::string&, int) override {}
    void HelpTopic(int) override {}
};

TSilentHost silent;
IShowHost* current = &silent;

}  // namespace

IShowHost& ShowHost() { return *current; }

IShowHost* SetShowHost(IShowHost* host) {
    // The silent host is reported as nullptr, so passing the returned value back restores the same
    // state.
    IShowHost* before = current == &silent ? nullptr : current;
    current = host ? host : &silent;
    return before;
}
