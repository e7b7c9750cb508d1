#include "support/TestSupport.h"

#include <windows.h>

#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

ScriptedBoxes& Boxes() {
    static ScriptedBoxes boxes;
    return boxes;
}

std::vector<std::string>& BarrierExceptions() {
    static std::vector<std::string> list;
    return list;
}

void InstallTestServices() {
    SetMessageBoxService([](const TMessageBoxRequest& r) {
        Boxes().shown.push_back(r);
        if (Boxes().answers.empty()) return IDOK;
        int a = Boxes().answers.front();
        Boxes().answers.pop_front();
        return a;
    });
    SetBeepService([](unsigned) {});
    SetBarrierHandler([](std::exception_ptr e) {
        ExceptionInfo info = DescribeException(e);
        BarrierExceptions().push_back(info.className + ": " + info.message);
    });
}
